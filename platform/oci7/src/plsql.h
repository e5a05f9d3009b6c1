// The PL/SQL the server understands: CREATE [OR REPLACE] PROCEDURE / FUNCTION (header and the
// body subset that runs, see ociapr.h) and the statements of anonymous blocks that call them.
// Parsing only; procedures.h stores them and procedure_call.h runs them.
#ifndef OCI7_PLSQL_H
#define OCI7_PLSQL_H

#include <string>
#include <vector>

#include "errors.h"
#include "tokenizer.h"

namespace oci7 {

// Parameter modes as odessp reports them.
enum class ParameterMode { In = 0, Out = 1, InOut = 2 };

// A parameter's or return value's type, with what odessp reports of it.
struct PlsqlType {
    int code = 0;  // 1, 2, 8, 11, 12, 23, 24, 96, 102 (cursor variable), 106
    int length = 0;
    int precision = 0;
    int scale = 0;
};

struct ProcedureParameter {
    std::string name;
    ParameterMode mode = ParameterMode::In;
    PlsqlType type;
    std::string defaultValue;  // an SQL expression; "" for none
};

// One statement of a body. Parameters in `sql` are the placeholders parameterPlaceholder(i).
struct BodyStep {
    enum Kind { Null, Open, Assign, Return, SelectInto, Sql, RaiseError } kind = Null;
    std::vector<int> targets;  // Open: the cursor; Assign: the parameter; SelectInto: the parameters
    std::string sql;           // Open: the query; Assign, Return: SELECT expr FROM DUAL;
                               // SelectInto: the query without INTO; Sql: the statement;
                               // RaiseError: SELECT number, message FROM DUAL
};

struct ProcedureDefinition {
    std::string owner;  // as written, "" when not given
    std::string name;
    bool isFunction = false;
    bool replace = false;
    std::vector<ProcedureParameter> parameters;
    PlsqlType returnType;
    std::string source;  // from PROCEDURE / FUNCTION to the end, as written
    // Whether the body is of the subset that runs (else the object is stored as invalid), and why not.
    bool runnable = false;
    std::string problem;
    std::vector<BodyStep> steps;
};

// The placeholder that stands for parameter `index` in a body step's SQL.
std::string parameterPlaceholder(size_t index);

// Reads CREATE [OR REPLACE] PROCEDURE / FUNCTION. Fails (900-range errors) only when no kind and
// name can be read; a header or body out of what runs leaves `runnable` false.
Failure parseProcedure(const std::string& sql, ProcedureDefinition& out);

// A call in an anonymous block: [:ret :=] [owner.]name [(arguments)].
struct CallArgument {
    std::string formal;       // NAME => ...; "" for a positional argument
    std::string placeholder;  // the actual when it is one placeholder (":001")
    std::string expression;   // the actual as SQL otherwise
};

struct ProcedureCall {
    std::string returnPlaceholder;  // "" for a procedure call
    std::string owner;
    std::string name;
    std::vector<CallArgument> arguments;
};

// Whether the tokens of one block statement are a call, and which.
bool parseCall(const std::vector<Token>& statement, const std::string& source, ProcedureCall& out);

}  // namespace oci7

#endif

// Stored procedures as the server keeps them: the text of CREATE PROCEDURE in syscomments (one
// group, ";n", a set of rows), the procedure in sysobjects (type 'P', shared by its groups) and
// its parameters in syscolumns ("@name", number the group, status 0x40 for OUTPUT). The text is
// read again for each call.
//
// The subset of Transact-SQL a body runs (anything else is refused when the procedure is made):
//   SELECT ... and other SQL statements (INSERT, UPDATE, DELETE, transactions), with the
//     parameters and variables as values: a SELECT gives its rows as a result set; the others
//     give no result;
//   SELECT @v = expression [, @w = ...] [FROM ...]: each row assigns, the last one stays;
//   SET @v = expression;
//   DECLARE @v type [, @w type]: variables, NULL at first;
//   RETURN [expression]: the status (0 when none), and the end of the body;
//   RAISERROR number ['text' | @v] [, arguments]: an error message (severity 16; %1!, %2!, ...
//     take the arguments); the body goes on;
//   PRINT 'text' | @v [, arguments]: an informational message (number 0, severity 10).
// Statements end at ';' or where the next one begins (a line of its own is not needed).
// An error ends its statement and the body goes on, as in a batch.
#ifndef CTLIB_SERVER_PROCEDURE_H
#define CTLIB_SERVER_PROCEDURE_H

#include <sqlite3.h>

#include <string>
#include <vector>

#include "server/sql_value.h"
#include "server/tokenizer.h"
#include "server/translator.h"
#include "server/types.h"

namespace ctlib {

struct ProcedureParameter {
  std::string name;  // with its '@'
  TypeDecl type;
  bool output = false;
  bool hasDefault = false;
  SqlValue defaultValue;
};

struct BodyStatement {
  std::vector<Token> tokens;
  int line = 1;
};

struct Procedure {
  std::string name;
  std::string owner;  // as the CREATE named it; empty for the creator
  int group = 1;
  std::vector<ProcedureParameter> parameters;
  std::vector<BodyStatement> body;
};

// Reads "CREATE PROC[EDURE] [owner.]name[;n] [(]@p type [= default] [OUTPUT|OUT], ...[)]
// [WITH RECOMPILE] AS body"; false with the compile error.
bool parseProcedure(const std::string& text, Procedure& out, CompileError& error);

// "[database.][owner.]name[;group]" (an empty owner as in "d..p").
struct ProcedureName {
  std::string database;
  std::string owner;
  std::string name;
  int group = 1;
};
bool parseProcedureName(const std::string& text, ProcedureName& out);

// Records a procedure (one group) in a schema's catalog, owned by uid; false with the server's
// message number and text (2714 when the group or another object of the name exists).
bool recordProcedure(sqlite3* db, const std::string& schema, const Procedure& procedure, long uid,
                     const std::string& text, CS_INT& number, std::string& message);

// A procedure in a schema: by owner (uid; -1 for any) and group, its id and the text of the group.
bool procedureText(sqlite3* db, const std::string& schema, const std::string& name, long uid, int group, long& id,
                   std::string& text);

}  // namespace ctlib

#endif

// What the shared stored-procedure scenarios need of a server: the procedures they call, written
// in the server's own SQL, and what calling them gives there.
//
// The two libraries' procedures differ, and the differences live here, not in the scenarios:
// - Oracle: PL/SQL procedures and functions, called by name in an anonymous block. The server
//   describes every parameter with its direction; a procedure's result sets are its cursor-variable
//   parameters, which take no value; a function's value is the return value; an argument left out
//   takes the parameter's default.
// - Sybase: procedures called as RPCs, every argument slot sent (a slot without a value as NULL).
//   The catalog gives no directions, so the caller gives them; the result sets are the procedure's
//   selects; the return value is the procedure's return status; parameter names begin with '@',
//   and a procedure may be one of a ';n' group.
#ifndef SSJSDB_TESTS_PROCEDURE_KIT_H
#define SSJSDB_TESTS_PROCEDURE_KIT_H

#include <string>
#include <vector>

#include "JXDBValue.h"
#include "access_backend.h"

struct ProcedureKit {
    // A parameter type of the server and two values of it; the application variables of the
    // scenarios are of the values' kind.
    struct Kind {
        std::string typeName;
        JXDBValue first;
        JXDBValue second;
    };
    std::vector<Kind> kinds;

    // The statements that make the scenarios' procedures. The tables they use are of the
    // scenarios' shape (ID, NAME, BORN; see scenario_session.h) and made by the scenarios.
    // <name>(A IN <type>, B OUT <type>, C IN OUT <type>): B takes C's value, then C takes A's.
    std::string (*swapProcedure)(const std::string& name, const std::string& type);
    // TWICE(X IN integer): its return value is 2 * X.
    std::string twice;
    // TWO_SETS(N IN integer): two result sets of table T, each in ID order: ID and NAME of the rows
    // with ID <= N, then ID and BORN of the others.
    std::string twoSets;
    // DEFAULTS(A IN integer = 1, B IN integer = 2, C OUT integer): C takes A * 10 + B.
    std::string defaults;
    // Whether an argument left out takes its parameter's default (else it is NULL).
    bool leftOutTakesDefault = true;
    // LOGGED(A IN integer): inserts a row with ID A into table CALLS.
    std::string logged;
    // Statements after which BROKEN is a procedure that exists but cannot run, and the vendor
    // error of calling it; the vendor error of calling a procedure that does not exist.
    std::vector<std::string> broken;
    long brokenError = 0;
    long unknownError = 0;

    // The name the server's description gives parameter `name`.
    std::string (*parameterName)(const std::string& name);
    // Whether the server's description gives the parameters' directions.
    bool describesDirections = true;
    // The text the server keeps of the procedure made by the statement `create`.
    std::string (*sourceText)(const std::string& create);
};

// The fixture of the procedure scenarios, instantiated like the others; a backend without
// procedures (no kit) skips them.
class ProcedureScenario : public ReadScenario {
protected:
    void SetUp() override
    {
        if (!GetParam().procedures)
            GTEST_SKIP() << GetParam().name << " offers no stored procedures yet";
        ReadScenario::SetUp();
    }
    const ProcedureKit& kit() const { return *GetParam().procedures; }
};

#endif

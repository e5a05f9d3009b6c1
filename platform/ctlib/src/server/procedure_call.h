// One call of a stored procedure (an RPC): the procedure found by its name (in the current
// database, by owner and then dbo; sp_ names also in sybsystemprocs), its parameters matched by
// name (or by position) with their defaults, its body run (procedure.h) or its C++ (native), and
// its results in the server's order:
//   for each SELECT of the body: CS_ROW_RESULT, the rows, CS_CMD_DONE; nothing for the others;
//   CS_PARAM_RESULT: one row of the output parameters passed with CS_RETURN (when there are);
//   CS_STATUS_RESULT: one row, the return status (the two in either order: ctlib_test.h);
//   CS_CMD_DONE.
// A procedure that is not there (2812), a parameter it does not have (8145), one it needs and
// was not given (201), or a value that does not convert (257, 249, 3606) gives its message,
// CS_CMD_FAIL and CS_CMD_DONE, and nothing runs. A procedure of another database runs there
// (when no transaction is open); sp_ procedures of sybsystemprocs run in the caller's.
#ifndef CTLIB_SERVER_PROCEDURE_CALL_H
#define CTLIB_SERVER_PROCEDURE_CALL_H

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ctlib_test.h"
#include "server/procedure.h"
#include "server/result_queue.h"
#include "server/session.h"

namespace ctlib {

struct RpcArgument {
  std::string name;  // with its '@'; empty: by position
  SqlValue value;    // NULL for an indicator of -1
  bool returned = false;  // CS_RETURN: an output parameter's value comes back
};

// Whether a procedure's body is the subset procedure.h gives, every statement of it compiling;
// false with the compile error.
bool checkProcedureBody(Session& session, const Procedure& procedure, CompileError& error);

class ProcedureCall : public ResultQueue {
 public:
  ProcedureCall(Session& session, const std::string& name, const std::vector<RpcArgument>& arguments);
  ~ProcedureCall() override;

 protected:
  void runAhead() override;
  bool moreToRun() const override { return !finished_; }
  void stop() override;
  void rowsFinished(CS_INT rowsType, CS_INT count, bool failed) override;

 private:
  bool find(const ProcedureName& name);
  bool bindArguments(const std::vector<RpcArgument>& arguments);
  void runNative(const ctlibtest::NativeProcedure& body);
  void run(const BodyStatement& statement);
  // Runs "SELECT ..." (tokens) with the variables; its rows as values; false after its messages.
  bool evaluate(std::vector<Token> select, int line, std::vector<std::vector<SqlValue>>& rows);
  bool assign(const std::vector<Token>& t, size_t from, int line);
  void message(CS_INT number, CS_INT severity, const std::string& text, int line);
  void messages(std::vector<ServerMessage>& list);
  // "%1!", "%2!": the arguments after the text of RAISERROR and PRINT.
  bool formatted(const std::vector<Token>& t, size_t from, int line, std::string& text);
  // The output parameters and the status, in the server's order.
  void buildLast();
  void fail(CS_INT number, const std::string& text);
  void leaveDatabase();

  Procedure procedure_;
  std::string procedureName_;
  Session::Variables variables_;  // names and types
  NamedValues values_;            // "@a" -> value
  std::vector<bool> returned_;    // per parameter: passed with CS_RETURN
  size_t next_ = 0;
  bool returnedStatus_ = false;
  CS_INT status_ = 0;
  bool finished_ = false;
  std::string previousDatabase_;  // to go back to after a procedure of another database
  // A native procedure's result sets and messages, handed out in turn.
  struct NativeStep {
    std::vector<ServerMessage> messages;
    std::unique_ptr<ResultSet> rows;
  };
  std::deque<NativeStep> nativeSteps_;
  bool lastBuilt_ = false;
  std::deque<std::pair<CS_INT, std::unique_ptr<ResultSet>>> last_;
};

}  // namespace ctlib

#endif

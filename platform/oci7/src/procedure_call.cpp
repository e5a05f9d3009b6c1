/*
 * Carries out one call of a PL/SQL procedure or function in four steps: look it up, pair the
 * actual arguments with its parameters, run the body, write the results back. A step starts only
 * when the one before gave no failure, so a failing body leaves the caller's scalar variables
 * untouched. Parameter values sit in one array indexed by parameter: arguments fill it, body steps
 * read and overwrite it, and the write-back reads it last. Expressions and queries run as SQL on
 * cursors of the session, which get the current array again before each execution.
 */
#include "procedure_call.h"

#include <ocidfn.h>

#include <cstdio>

#include "cursor.h"
#include "number_text.h"
#include "procedures.h"
#include "session.h"

namespace oci7 {

namespace {

// An error of PL/SQL: 6550 with the PLS error on the line of the block that calls.
Failure plsError(int pls, const std::string& text) {
    char number[16];
    // Pads to five digits: 201 becomes PLS-00201, which with its terminator takes 10 of the 16
    // bytes.
    std::snprintf(number, sizeof number, "PLS-%05d", pls);
    Failure f{6550, std::string(number) + ": " + text};
    f.message = "ORA-06550: line 2, column 1:\n" + std::string(number) + ": " + text;
    return f;
}

// Puts the declared type of a parameter or function result into the form that writeBound takes.
OracleType oracleType(const PlsqlType& t) {
    OracleType r;
    r.code = t.code;
    r.length = t.length;
    r.precision = t.precision;
    r.scale = t.scale;
    return r;
}

// The parameters of a native procedure as those of a stored one.
std::vector<ProcedureParameter> parametersOf(const Procedure& p) {
    if (!p.native) return p.definition.parameters;
    std::vector<ProcedureParameter> out;
    for (const oci7test::NativeParameter& n : p.native->parameters) {
        ProcedureParameter q;
        q.name = n.name;
        // The cast relies on native modes having the same numbers as ParameterMode. The default
        // value stays empty, so matchArguments accepts no native call that leaves an argument out.
        q.mode = static_cast<ParameterMode>(n.mode);
        q.type = PlsqlType{n.type, n.length, n.precision, n.scale};
        out.push_back(q);
    }
    return out;
}

// Serves a single call. It keeps references to the session, block and call, so it must not outlive
// them; runProcedureCall uses it as a temporary.
class Call {
public:
    Call(Session& session, const Cursor& block, const ProcedureCall& call) : s_(session), block_(block), call_(call) {}

    // The order matters: matchArguments needs the parameter list made by find, and both kinds of
    // body need the arrays sized by matchArguments.
    Failure run() {
        if (Failure f = find()) return f;
        if (Failure f = matchArguments()) return f;
        if (Failure f = procedure_.native ? runNative() : runBody()) return f;
        return writeResults();
    }

private:
    Failure find() {
        const std::string& owner = call_.owner.empty() ? s_.user() : call_.owner;
        // The session's own schema is SQLite's "main"; another owner's is asked from the session.
        // An empty answer ends the search before findProcedure, so it hides native procedures of
        // that owner too.
        std::string schema = owner == s_.user() ? "main" : s_.schemaOf(owner);
        const std::string shown = call_.owner.empty() ? call_.name : call_.owner + "." + call_.name;
        if (schema.empty() || !findProcedure(s_.db(), s_.serverDirectory(), schema, owner, call_.name, procedure_))
            return plsError(201, "identifier '" + shown + "' must be declared");
        // Validity is tested before the kind, so an invalid function called as a procedure reports
        // 905, not 221.
        if (!procedure_.valid) return plsError(905, "object " + owner + "." + call_.name + " is invalid");
        if (procedure_.isFunction && call_.returnPlaceholder.empty())
            return plsError(221, "'" + call_.name + "' is not a procedure or is undefined");
        if (!procedure_.isFunction && !call_.returnPlaceholder.empty())
            return plsError(222, "no function with name '" + call_.name + "' exists in this scope");
        parameters_ = parametersOf(procedure_);
        return {};
    }

    Failure wrongArguments() const { return plsError(306, "wrong number or types of arguments in call to '" + call_.name + "'"); }

    Failure matchArguments() {
        // For each parameter, the index of the argument given for it, or -1. With parameters A, B,
        // C and the call (1, C => 3), it ends as 0, -1, 1, and B then needs a default.
        std::vector<int> actual(parameters_.size(), -1);
        size_t next = 0;
        bool named = false;
        for (size_t a = 0; a < call_.arguments.size(); ++a) {
            const CallArgument& arg = call_.arguments[a];
            size_t index = next;
            if (arg.formal.empty()) {
                // Once a named argument has been seen, a positional one is an error, as its place
                // would be ambiguous.
                if (named) return wrongArguments();
                ++next;
            } else {
                named = true;
                for (index = 0; index < parameters_.size() && parameters_[index].name != arg.formal; ++index) {
                }
            }
            // Catches three mistakes at once: too many positional arguments, an unknown name (the
            // search loop ends at the size), and a parameter given twice, as in (1, A => 2) when A
            // comes first.
            if (index >= parameters_.size() || actual[index] >= 0) return wrongArguments();
            actual[index] = static_cast<int>(a);
        }
        values_.assign(parameters_.size(), nullptr);
        placeholders_.assign(parameters_.size(), std::string());
        areas_.assign(parameters_.size(), nullptr);
        for (size_t i = 0; i < parameters_.size(); ++i) {
            const ProcedureParameter& p = parameters_[i];
            if (actual[i] < 0) {
                // Only an IN parameter with a default may be left out. The default is evaluated
                // with the values gathered so far, where later parameters are still null.
                if (p.mode != ParameterMode::In || p.defaultValue.empty()) return wrongArguments();
                if (Failure f = evaluate("SELECT " + p.defaultValue + " FROM DUAL", values_[i])) return f;
                continue;
            }
            const CallArgument& arg = call_.arguments[static_cast<size_t>(actual[i])];
            // OUT and IN OUT need a bound variable, since writeResults stores into the placeholder
            // kept just below.
            if (p.mode != ParameterMode::In && arg.placeholder.empty())
                return plsError(363, "expression '" + arg.expression + "' cannot be used as an assignment target");
            placeholders_[i] = arg.placeholder;
            // Cursor parameters are handled before the OUT test because they need the caller's
            // cursor area in every mode, not a value. An expression, or a placeholder with no
            // cursor bound, is a wrong argument.
            if (p.type.code == CURSOR_TYPE) {
                areas_[i] = arg.placeholder.empty() ? nullptr : block_.boundCursorArea(arg.placeholder);
                if (!areas_[i]) return wrongArguments();
                continue;
            }
            // An OUT parameter starts as null whatever the caller's variable holds, so the body
            // cannot see the old content.
            if (p.mode == ParameterMode::Out) continue;
            Failure f = arg.placeholder.empty() ? evaluate("SELECT " + arg.expression + " FROM DUAL", values_[i])
                                                : block_.readBound(arg.placeholder, values_[i]);
            if (f) return f;
            if (p.type.code == NUMBER_TYPE) values_[i] = asNumber(values_[i]);
        }
        return {};
    }

    // A NUMBER given as a binary float is the number it holds, as the server writes numbers
    // (42, not 42.0).
    ValuePtr asNumber(const ValuePtr& v) {
        // Null, integer and text values pass through unchanged; a float is replaced by its
        // formatted text.
        if (!v || sqlite3_value_type(v.get()) != SQLITE_FLOAT) return v;
        return valueOf(formatDouble(sqlite3_value_double(v.get())), PlsqlType{});
    }

    // The first row of a query over the parameters' values.
    Failure query(const std::string& sql, std::vector<ValuePtr>& row, bool& got, bool& more) {
        Cursor scratch(&s_);
        if (Failure f = scratch.parse(sql, false)) return f;
        scratch.setParameterValues(values_);
        if (Failure f = scratch.execute()) return f;
        if (Failure f = scratch.fetchValues(row, got)) return f;
        more = false;
        if (!got) return {};
        // A second fetch tells whether the query has more than one row. SELECT INTO needs this to
        // report too many rows, while evaluate ignores it.
        std::vector<ValuePtr> second;
        return scratch.fetchValues(second, more);
    }

    Failure evaluate(const std::string& sql, ValuePtr& out) {
        std::vector<ValuePtr> row;
        bool got = false;
        bool more = false;
        if (Failure f = query(sql, row, got, more)) return f;
        // Takes the first column of the first row; a query without rows gives null, not an error.
        out = got && !row.empty() ? row[0] : nullptr;
        return {};
    }

    // Opens the cursor variable bound for parameter i on a query.
    Failure open(size_t i, const std::string& sql) {
        // The caller's own cursor area is used, not a scratch cursor, so that the program can
        // fetch from it after the block ends.
        Cda_Def* area = areas_[i];
        Cursor* c = s_.openCursor(area);
        Failure f = c->parse(sql, false);
        if (!f) {
            c->setParameterValues(values_);
            f = c->execute();
        }
        // The area gets its function code and return code on failure as well, because the program
        // looks there for the cursor's state.
        area->ft = static_cast<ub2>(c->functionCode());
        area->rc = static_cast<ub2>(f.code);
        return f;
    }

    // Runs the steps in order. Targets are parameter indexes into the value array, so each
    // assignment is visible to the SQL of the steps after it.
    Failure runBody() {
        for (const BodyStep& step : procedure_.definition.steps) {
            switch (step.kind) {
                case BodyStep::Null:
                    break;
                case BodyStep::Open:
                    if (Failure f = open(static_cast<size_t>(step.targets[0]), step.sql)) return f;
                    break;
                case BodyStep::Assign: {
                    ValuePtr v;
                    if (Failure f = evaluate(step.sql, v)) return f;
                    values_[static_cast<size_t>(step.targets[0])] = v;
                    break;
                }
                case BodyStep::Return:
                    // RETURN ends the body at once, even with steps left; without an expression
                    // the return value stays null.
                    if (!step.sql.empty())
                        if (Failure f = evaluate(step.sql, returnValue_)) return f;
                    return {};
                case BodyStep::SelectInto: {
                    std::vector<ValuePtr> row;
                    bool got = false;
                    bool more = false;
                    if (Failure f = query(step.sql, row, got, more)) return f;
                    // All three checks come before the assignment, so a failing SELECT INTO
                    // changes no target.
                    if (!got) return {OCI7_NO_DATA_FOUND, "SELECT INTO found no row"};
                    if (more) return {OCI7_EXACT_FETCH_TOO_MANY, "SELECT INTO found more than one row"};
                    if (row.size() != step.targets.size()) return {OCI7_INVALID_SQL, "SELECT INTO of the wrong number of values"};
                    for (size_t k = 0; k < row.size(); ++k) values_[static_cast<size_t>(step.targets[k])] = row[k];
                    break;
                }
                case BodyStep::Sql: {
                    Cursor statement(&s_);
                    if (Failure f = statement.parse(step.sql, false)) return f;
                    statement.setParameterValues(values_);
                    if (Failure f = statement.execute()) return f;
                    break;
                }
                case BodyStep::RaiseError: {
                    std::vector<ValuePtr> row;
                    bool got = false;
                    bool more = false;
                    if (Failure f = query(step.sql, row, got, more)) return f;
                    if (row.size() != 2) return wrongArguments();
                    // The query yields the error number and the text. The number is negated:
                    // -20001 becomes 20001. A null number becomes 0, which raised rejects.
                    int number = row[0] ? -sqlite3_value_int(row[0].get()) : 0;
                    const unsigned char* text = row[1] ? sqlite3_value_text(row[1].get()) : nullptr;
                    return raised(number, text ? reinterpret_cast<const char*>(text) : "");
                }
            }
        }
        return {};
    }

    static Failure raised(int number, const std::string& text) {
        // User errors must lie from 20000 to 20999; any other number gives error 21000 instead.
        // For 20001 and the text "no stock", the message is "ORA-20001: no stock".
        if (number < 20000 || number > 20999) return {21000, "error number argument to raise_application_error is out of range"};
        char head[16];
        std::snprintf(head, sizeof head, "ORA-%05d: ", number);
        Failure f{number, text};
        f.message = head + text;
        return f;
    }

    // A value as native procedures see it, and back.
    static std::optional<std::string> textOf(const ValuePtr& v) {
        if (!v) return std::nullopt;
        // The pointer must be fetched before the byte count below: sqlite3_value_text may convert
        // a number to text, and the count has to be that of the converted form. SQLite returns a
        // null pointer for an empty blob, which becomes an empty string.
        const void* p = sqlite3_value_type(v.get()) == SQLITE_BLOB ? sqlite3_value_blob(v.get())
                                                                    : static_cast<const void*>(sqlite3_value_text(v.get()));
        return std::string(p ? static_cast<const char*>(p) : "", static_cast<size_t>(sqlite3_value_bytes(v.get())));
    }

    ValuePtr valueOf(const std::optional<std::string>& text, const PlsqlType& type) {
        if (!text) return nullptr;
        sqlite3_stmt* stmt = nullptr;
        ValuePtr v;
        // SQLite has no public call that builds a value from plain bytes, so the text is bound to
        // a one-column query and read back as its result. RAW types bind as blobs to keep them out
        // of text handling.
        if (sqlite3_prepare_v2(s_.db(), "SELECT ?1", -1, &stmt, nullptr) == SQLITE_OK) {
            bool raw = type.code == RAW_TYPE || type.code == LONGRAW_TYPE;
            if (raw) sqlite3_bind_blob(stmt, 1, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
            else sqlite3_bind_text(stmt, 1, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
            // The column's value belongs to the statement, so it must be copied before
            // sqlite3_finalize.
            if (sqlite3_step(stmt) == SQLITE_ROW) v = copyValue(sqlite3_column_value(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return v;
    }

    Failure runNative() {
        oci7test::NativeCall call;
        // OUT and cursor parameters go in as nullopt, since matchArguments left them null.
        for (const ValuePtr& v : values_) call.values.push_back(textOf(v));
        call.cursorQueries.assign(parameters_.size(), std::string());
        procedure_.native->body(call);
        // A reported error returns before anything from the native body is taken over.
        if (call.errorCode) return raised(call.errorCode, call.errorMessage);
        // OUT values are stored before the cursors are opened, so a cursor's query can refer to
        // them. Both sizes bound the loops because the body can resize these vectors.
        for (size_t i = 0; i < parameters_.size() && i < call.values.size(); ++i)
            if (parameters_[i].mode != ParameterMode::In) values_[i] = valueOf(call.values[i], parameters_[i].type);
        for (size_t i = 0; i < parameters_.size() && i < call.cursorQueries.size(); ++i)
            if (areas_[i] && !call.cursorQueries[i].empty())
                if (Failure f = open(i, call.cursorQueries[i])) return f;
        if (procedure_.isFunction) {
            const oci7test::NativeParameter& r = procedure_.native->returns;
            returnValue_ = valueOf(call.returnValue, PlsqlType{r.type, r.length, r.precision, r.scale});
        }
        return {};
    }

    Failure writeResults() {
        for (size_t i = 0; i < parameters_.size(); ++i) {
            const ProcedureParameter& p = parameters_[i];
            // IN parameters have no way back, and cursor variables were already set up by open.
            if (p.mode == ParameterMode::In || p.type.code == CURSOR_TYPE) continue;
            // Writing stops at the first failure; variables written before it keep their new
            // values.
            if (Failure f = block_.writeBound(placeholders_[i], values_[i].get(), oracleType(p.type))) return f;
        }
        if (!procedure_.isFunction) return {};
        PlsqlType type = procedure_.native ? PlsqlType{procedure_.native->returns.type, procedure_.native->returns.length,
                                                       procedure_.native->returns.precision, procedure_.native->returns.scale}
                                           : procedure_.definition.returnType;
        return block_.writeBound(call_.returnPlaceholder, returnValue_.get(), oracleType(type));
    }

    Session& s_;
    const Cursor& block_;
    const ProcedureCall& call_;
    Procedure procedure_;
    std::vector<ProcedureParameter> parameters_;
    // Indexed by parameter, like the two arrays below. A null pointer stands for SQL NULL.
    std::vector<ValuePtr> values_;
    std::vector<std::string> placeholders_;
    // Not owned: these point to the cursor areas bound to the block, and are null for parameters
    // that are not cursors.
    std::vector<Cda_Def*> areas_;
    ValuePtr returnValue_;
};

}  // namespace

Failure runProcedureCall(Session& session, const Cursor& block, const ProcedureCall& call) {
    return Call(session, block, call).run();
}

}  // namespace oci7

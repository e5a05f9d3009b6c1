/*
 * Stores, finds, describes and drops procedures, which come from two places: a process-wide map of
 * native ones and the OCI7$ tables of a schema. Storing replaces the source and argument rows of a
 * name, then records the object; finding rebuilds the same description and parses the joined
 * source again. A lookup tries the native map first, so a native procedure hides a stored one of
 * the same owner and name. Arguments travel as one flat list whose order matters, with levels
 * showing which rows belong to a cursor's record. The mutex guards the map alone, not the
 * database.
 */
#include "procedures.h"

#include <ocidfn.h>

#include <map>
#include <mutex>
#include <tuple>

#include "dictionary.h"
#include "server_storage.h"
#include "tokenizer.h"

namespace oci7 {

namespace {

// Quotes both parts, so table("main", "OCI7$SOURCE") gives "main"."OCI7$SOURCE" and a schema name
// that is an SQL keyword still parses.
std::string table(const std::string& schema, const char* name) { return "\"" + schema + "\".\"" + name + "\""; }

// Keyed by server directory, owner and name, so servers in one process keep their procedures
// apart. The shared pointers let a call in progress keep its procedure after the entry is replaced
// or cleared.
struct NativeRegistry {
    std::mutex mutex;
    std::map<std::tuple<std::string, std::string, std::string>, std::shared_ptr<const oci7test::NativeProcedure>> byName;
};

NativeRegistry& natives() {
    // Never deleted, so destructors of other static objects can still use it at exit. C++ makes
    // the first initialization safe between threads.
    static NativeRegistry* r = new NativeRegistry();  // lives to the end of the process
    return *r;
}

// Leaves the defaulted flag alone; describedArguments sets it afterwards for parameters with a
// default.
DescribedArgument argumentOf(int position, int level, const std::string& name, const PlsqlType& type, int mode) {
    DescribedArgument a;
    a.position = position;
    a.level = level;
    a.name = name;
    a.type = type.code;
    a.mode = mode;
    a.length = type.length;
    a.precision = type.precision;
    a.scale = type.scale;
    return a;
}

PlsqlType typeOf(int code, int length, int precision, int scale) { return PlsqlType{code, length, precision, scale}; }

// A cursor variable's rows: the record, then its fields.
void appendRecord(std::vector<DescribedArgument>& out, int position, const DescribedColumns& columns) {
    // Parameters that are no cursors come with an empty list and add no record row.
    if (columns.empty()) return;
    out.push_back(argumentOf(position, 1, "", typeOf(kRecordType, 0, 0, 0), 1));
    // Loops over copies, so position and level can be overwritten without touching the caller's
    // columns. A cursor at position 2 with two columns gives four rows in all, each at position 2,
    // with levels 0, 1, 2, 2.
    for (DescribedArgument c : columns) {
        c.position = position;
        c.level = 2;
        out.push_back(c);
    }
}

std::vector<DescribedArgument> nativeArguments(const oci7test::NativeProcedure& p) {
    std::vector<DescribedArgument> out;
    if (p.isFunction) {
        const oci7test::NativeParameter& r = p.returns;
        // A function's result comes first, at position 0 and without a name, so the parameters
        // count from 1 in functions and procedures alike.
        out.push_back(argumentOf(0, 0, "", typeOf(r.type, r.length, r.precision, r.scale), 1));
    }
    int position = 0;
    for (const oci7test::NativeParameter& n : p.parameters) {
        out.push_back(argumentOf(++position, 0, n.name, typeOf(n.type, n.length, n.precision, n.scale), n.mode));
        DescribedColumns columns;
        for (const oci7test::NativeColumn& c : n.cursorColumns)
            columns.push_back(argumentOf(position, 2, c.name, typeOf(c.type, c.length, c.precision, c.scale), 1));
        appendRecord(out, position, columns);
    }
    return out;
}

}  // namespace

void registerNative(const std::string& serverDir, const oci7test::NativeProcedure& p) {
    NativeRegistry& r = natives();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Keeps its own copy of the procedure. Registering the same key again replaces the entry.
    r.byName[{serverDir, p.owner, p.name}] = std::make_shared<const oci7test::NativeProcedure>(p);
}

void clearNatives() {
    NativeRegistry& r = natives();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Procedures already handed out by findProcedure live on until their last holder lets go.
    r.byName.clear();
}

// The column lists go by parameter index and may be fewer than the parameters; those beyond the
// end get no record. The order of the result is the order storeProcedure saves.
std::vector<DescribedArgument> describedArguments(const ProcedureDefinition& d,
                                                  const std::vector<DescribedColumns>& cursorColumns) {
    std::vector<DescribedArgument> out;
    if (d.isFunction) out.push_back(argumentOf(0, 0, "", d.returnType, 1));
    for (size_t i = 0; i < d.parameters.size(); ++i) {
        const ProcedureParameter& p = d.parameters[i];
        int position = static_cast<int>(i) + 1;
        DescribedArgument a = argumentOf(position, 0, p.name, p.type, static_cast<int>(p.mode));
        a.defaulted = !p.defaultValue.empty();
        out.push_back(a);
        if (i < cursorColumns.size()) appendRecord(out, position, cursorColumns[i]);
    }
    return out;
}

Failure storeProcedure(sqlite3* db, const std::string& schema, const ProcedureDefinition& d, long long id, bool valid,
                       const std::vector<DescribedArgument>& arguments) {
    const std::string name = sqlLiteral(d.name);
    const char* type = d.isFunction ? "FUNCTION" : "PROCEDURE";
    // Old rows are removed by name alone, whatever their kind, so the new text never mixes with
    // lines of a longer earlier version.
    if (Failure f = execute(db, "DELETE FROM " + table(schema, "OCI7$SOURCE") + " WHERE NAME = " + name +
                                    "; DELETE FROM " + table(schema, "OCI7$ARGUMENTS") + " WHERE OBJECT_NAME = " + name))
        return f;
    sqlite3_stmt* line = nullptr;
    sqlite3_stmt* argument = nullptr;
    Failure f;
    // If the first prepare fails, the second is not tried. Both handles start as null, which
    // sqlite3_finalize accepts, so the cleanup below serves every path.
    if (sqlite3_prepare_v2(db, ("INSERT INTO " + table(schema, "OCI7$SOURCE") + " VALUES (?1, ?2, ?3, ?4)").c_str(), -1,
                           &line, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           ("INSERT INTO " + table(schema, "OCI7$ARGUMENTS") +
                            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, NULL)")
                               .c_str(),
                           -1, &argument, nullptr) != SQLITE_OK)
        f = lastFailure(db);
    // One row per line, each with its line feed, so that the rows joined give the text back.
    size_t start = 0;
    // Lines count from 1. The text "a\nb" gives the rows "a\n" and "b"; a text that ends in a line
    // feed adds no empty row after it.
    for (int number = 1; !f && start < d.source.size(); ++number) {
        size_t end = d.source.find('\n', start);
        end = end == std::string::npos ? d.source.size() : end + 1;
        sqlite3_bind_text(line, 1, d.name.c_str(), -1, SQLITE_TRANSIENT);
        // SQLITE_STATIC is enough here because the type is a string literal; the other texts are
        // copied by SQLite.
        sqlite3_bind_text(line, 2, type, -1, SQLITE_STATIC);
        sqlite3_bind_int(line, 3, number);
        sqlite3_bind_text(line, 4, d.source.data() + start, static_cast<int>(end - start), SQLITE_TRANSIENT);
        if (sqlite3_step(line) != SQLITE_DONE) f = lastFailure(db);
        // A statement must be reset before it can be bound again. The old bindings stay, but each
        // round overwrites them all. The failure is read before the reset.
        sqlite3_reset(line);
        start = end;
    }
    for (size_t i = 0; !f && i < arguments.size(); ++i) {
        const DescribedArgument& a = arguments[i];
        sqlite3_bind_text(argument, 1, d.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(argument, 2, a.position);
        // The list index is saved because positions repeat for a cursor's record and fields;
        // findProcedure sorts by SEQUENCE to restore the order.
        sqlite3_bind_int(argument, 3, static_cast<int>(i));
        sqlite3_bind_int(argument, 4, a.level);
        sqlite3_bind_text(argument, 5, a.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(argument, 6, a.type);
        sqlite3_bind_int(argument, 7, a.mode);
        sqlite3_bind_int(argument, 8, a.length);
        sqlite3_bind_int(argument, 9, a.precision);
        sqlite3_bind_int(argument, 10, a.scale);
        sqlite3_bind_int(argument, 11, a.defaulted ? 1 : 0);
        if (sqlite3_step(argument) != SQLITE_DONE) f = lastFailure(db);
        sqlite3_reset(argument);
    }
    sqlite3_finalize(line);
    sqlite3_finalize(argument);
    if (f) return f;
    // Recorded last, so the object is entered only once its source and argument rows are in place.
    return recordObject(db, schema, d.name, type, id, valid ? "VALID" : "INVALID", "");
}

// Gives an empty string when the name is neither, which callers take as not found.
std::string procedureKind(sqlite3* db, const std::string& schema, const std::string& name) {
    if (objectId(db, schema, name, "PROCEDURE")) return "PROCEDURE";
    if (objectId(db, schema, name, "FUNCTION")) return "FUNCTION";
    return std::string();
}

Failure dropProcedure(sqlite3* db, const std::string& schema, const std::string& name, bool isFunction) {
    const char* type = isFunction ? "FUNCTION" : "PROCEDURE";
    // The kind has to match too: dropping a function as a procedure gives 4043, just like an
    // unknown name.
    if (procedureKind(db, schema, name) != type) return {4043, "object " + name + " does not exist"};
    const std::string n = sqlLiteral(name);
    if (Failure f = execute(db, "DELETE FROM " + table(schema, "OCI7$SOURCE") + " WHERE NAME = " + n +
                                    "; DELETE FROM " + table(schema, "OCI7$ARGUMENTS") + " WHERE OBJECT_NAME = " + n))
        return f;
    return forgetObject(db, schema, name, type);
}

bool findProcedure(sqlite3* db, const std::string& serverDir, const std::string& schema, const std::string& owner,
                   const std::string& name, Procedure& out) {
    // Starts from an empty result, so a reused object keeps nothing from an earlier lookup.
    out = Procedure();
    out.owner = owner;
    out.name = name;
    {
        NativeRegistry& r = natives();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.byName.find({serverDir, owner, name});
        // Copying the shared pointer keeps the procedure alive after the lock is released, so the
        // work below needs no lock.
        if (it != r.byName.end()) out.native = it->second;
    }
    // A native procedure is always valid and needs no table. Its definition stays empty, so
    // callers must test the native pointer before using that.
    if (out.native) {
        out.isFunction = out.native->isFunction;
        out.valid = true;
        out.arguments = nativeArguments(*out.native);
        return true;
    }
    std::string kind = procedureKind(db, schema, name);
    if (kind.empty()) return false;
    out.isFunction = kind == "FUNCTION";
    sqlite3_stmt* stmt = nullptr;
    std::string sql = "SELECT STATUS FROM " + table(schema, "OCI7$OBJECTS") + " WHERE OBJECT_NAME = ?1 AND OBJECT_TYPE = ?2";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, kind.c_str(), -1, SQLITE_TRANSIENT);
        // Without a status row the procedure counts as invalid.
        out.valid = sqlite3_step(stmt) == SQLITE_ROW &&
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "VALID";
    }
    sqlite3_finalize(stmt);
    sql = "SELECT POSITION, DATA_LEVEL, ARGUMENT_NAME, DATA_TYPE, IN_OUT, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, "
          "DEFAULTED FROM " + table(schema, "OCI7$ARGUMENTS") + " WHERE OBJECT_NAME = ?1 ORDER BY SEQUENCE";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            DescribedArgument a;
            a.position = sqlite3_column_int(stmt, 0);
            a.level = sqlite3_column_int(stmt, 1);
            const unsigned char* argumentName = sqlite3_column_text(stmt, 2);
            // A NULL name must be caught here, as a std::string cannot be built from a null
            // pointer.
            a.name = argumentName ? reinterpret_cast<const char*>(argumentName) : "";
            a.type = sqlite3_column_int(stmt, 3);
            a.mode = sqlite3_column_int(stmt, 4);
            a.length = sqlite3_column_int(stmt, 5);
            a.precision = sqlite3_column_int(stmt, 6);
            a.scale = sqlite3_column_int(stmt, 7);
            a.defaulted = sqlite3_column_int(stmt, 8) != 0;
            out.arguments.push_back(a);
        }
    }
    sqlite3_finalize(stmt);
    // The body runs from the text as stored.
    std::string source;
    sql = "SELECT TEXT FROM " + table(schema, "OCI7$SOURCE") + " WHERE NAME = ?1 ORDER BY LINE";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            source.append(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    // The text is stored without its CREATE, which the parser needs in front. An invalid procedure
    // is not parsed at all; one that fails to parse or cannot be run becomes invalid.
    if (out.valid && (parseProcedure("CREATE " + source, out.definition) || !out.definition.runnable)) out.valid = false;
    // True means that the procedure exists, not that it can run: the caller reports 905 for an
    // invalid one and 201 for a missing one.
    return true;
}

}  // namespace oci7

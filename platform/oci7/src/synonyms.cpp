/*
 * Makes, drops and looks up synonyms, which are rows rather than SQLite objects. A private one
 * takes two records in its schema, the definition and the object entry, written through the
 * session's connection; a public one is a single row of the server database. The SQL goes through
 * one helper that binds its values as text, so just the schema name, which SQLite cannot bind, is
 * written into the statement. Creating checks the name before it writes, and a lookup copies out
 * the stored target without asking whether that object exists.
 */
#include "synonyms.h"

#include "date_codec.h"
#include "dictionary.h"
#include "server_storage.h"
#include "tokenizer.h"

namespace oci7 {

namespace {

// Doubles no quotes, so the name must hold none; a quoted name from the tokenizer ends at its
// first quote and meets this.
std::string quote(const std::string& name) { return "\"" + name + "\""; }

// Runs a statement of text parameters ?1, ?2, ...; `row` tells whether it gave a row.
Failure run(sqlite3* db, const std::string& sql, const std::vector<std::string>& args, bool* row = nullptr,
            std::vector<std::string>* columns = nullptr) {
    // One step is enough here: it completes a write, or brings the first row of a query, and
    // further rows are not read.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return lastFailure(db);
    for (size_t i = 0; i < args.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i) + 1, args[i].data(), static_cast<int>(args[i].size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(stmt);
    // The failure is taken before sqlite3_finalize, while the connection still reports the error
    // of the step.
    Failure f = rc == SQLITE_ROW || rc == SQLITE_DONE ? Failure{} : lastFailure(db);
    if (row) *row = rc == SQLITE_ROW;
    if (columns && rc == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char* text = sqlite3_column_text(stmt, i);
            // A NULL column becomes an empty string, so `columns` keeps one entry for each column
            // of the row.
            columns->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    sqlite3_finalize(stmt);
    return f;
}

}  // namespace

Failure createSynonym(sqlite3* db, sqlite3* serverDb, const std::string& owner, const SynonymDefinition& d) {
    std::string targetOwner = d.targetOwner.empty() ? owner : d.targetOwner;
    bool taken = false;
    if (d.isPublic) {
        if (Failure f = run(serverDb, "SELECT 1 FROM PUBLIC_SYNONYMS WHERE SYNONYM_NAME = ?1", {d.name}, &taken)) return f;
        if (taken && !d.replace) return {OCI7_NAME_IN_USE, "public synonym " + d.name + " exists"};
        long long id = 0;
        if (Failure f = allocateObjectId(serverDb, id)) return f;
        return run(serverDb, "INSERT OR REPLACE INTO PUBLIC_SYNONYMS VALUES (?1, ?2, ?3, ?4, ?5)",
                   {d.name, targetOwner, d.targetName, std::to_string(id), formatStoredDate(currentDate())});
    }
    const std::string s = quote(d.schema);
    if (Failure f = run(db, "SELECT 1 FROM " + s + ".sqlite_master WHERE name = ?1 AND type IN ('table', 'view')", {d.name}, &taken))
        return f;
    std::vector<std::string> kind;
    bool named = false;
    if (Failure f = run(db, "SELECT OBJECT_TYPE FROM " + s +
                                ".\"OCI7$OBJECTS\" WHERE OBJECT_NAME = ?1 AND OBJECT_TYPE IN ('SYNONYM', 'PROCEDURE', 'FUNCTION')",
                        {d.name}, &named, &kind))
        return f;
    // `named` means a row came back, so kind[0] exists; the && keeps an empty `kind` from being
    // read.
    bool synonym = named && kind[0] == "SYNONYM";
    if (taken || (named && !(synonym && d.replace))) return {OCI7_NAME_IN_USE, "name " + d.name + " is used"};
    // A replaced synonym keeps its object number; 0 stands for none yet, and then a new one is
    // allocated.
    long long id = synonym ? objectId(db, d.schema, d.name, "SYNONYM") : 0;
    if (!id)
        if (Failure f = allocateObjectId(serverDb, id)) return f;
    if (Failure f = run(db, "INSERT OR REPLACE INTO " + s + ".\"OCI7$SYNONYMS\" VALUES (?1, ?2, ?3)",
                        {d.name, targetOwner, d.targetName}))
        return f;
    return recordObject(db, d.schema, d.name, "SYNONYM", id, "VALID", "");
}

Failure dropSynonym(sqlite3* db, sqlite3* serverDb, const SynonymDefinition& d) {
    if (d.isPublic) {
        if (Failure f = run(serverDb, "DELETE FROM PUBLIC_SYNONYMS WHERE SYNONYM_NAME = ?1", {d.name})) return f;
        if (sqlite3_changes(serverDb) == 0) return {1432, "no public synonym " + d.name};
        return {};
    }
    if (Failure f = run(db, "DELETE FROM " + quote(d.schema) + ".\"OCI7$SYNONYMS\" WHERE SYNONYM_NAME = ?1", {d.name})) return f;
    // The DELETE succeeds on no rows too, so the count of changed rows is what tells a missing
    // synonym.
    if (sqlite3_changes(db) == 0) return {1434, "no private synonym " + d.name};
    return forgetObject(db, d.schema, d.name, "SYNONYM");
}

bool synonymTarget(sqlite3* db, sqlite3* serverDb, const std::string& schema, const std::string& name,
                   std::string& targetOwner, std::string& targetName) {
    std::vector<std::string> row;
    bool found = false;
    if (!schema.empty())
        run(db, "SELECT TABLE_OWNER, TABLE_NAME FROM " + quote(schema) + ".\"OCI7$SYNONYMS\" WHERE SYNONYM_NAME = ?1", {name},
            &found, &row);
    else
        run(serverDb, "SELECT TABLE_OWNER, TABLE_NAME FROM PUBLIC_SYNONYMS WHERE SYNONYM_NAME = ?1", {name}, &found, &row);
    // The result of run is not looked at: a query that fails leaves `found` false and reads as no
    // synonym.
    if (!found || row.size() != 2) return false;
    targetOwner = row[0];
    targetName = row[1];
    return true;
}

}  // namespace oci7

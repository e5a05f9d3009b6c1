/*
 * Keeps logon accounts as rows of name and salted crypt hash in the server's SQLite database, with
 * one schema file per user. Names pass through the same upper-casing and identifier check when an
 * account is made and when it is checked, so both sides look up the same key. Creation hashes
 * under a fresh salt, makes the schema file and then writes the row; a logon reads the row back,
 * hashes the given password under the stored setting and compares the two texts.
 */
#include "users.h"

#include <crypt.h>
#include <ocidfn.h>
#include <sqlite3.h>

#include <cctype>
#include <memory>

#include "dictionary.h"
#include "server_storage.h"

namespace oci7 {

namespace {

// Names become file names and schema names, so only plain identifiers are users.
bool validUserName(const std::string& name) {
    // The empty test must come first, as name[0] is read after it. The casts matter because
    // isalpha and isalnum are undefined for negative char values.
    if (name.empty() || name.size() > 30 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != '#') return false;
    }
    return true;
}

// The setting is either a fresh salt or a complete stored hash: crypt reads method and salt from
// its front, so the right password reproduces the stored text exactly.
bool hashPassword(const std::string& password, const char* setting, std::string& out) {
    // make_unique zeroes the structure, which crypt_r needs before its first use, and keeps this
    // large object off the stack.
    auto data = std::make_unique<crypt_data>();
    const char* hash = crypt_r(password.c_str(), setting, data.get());
    // crypt reports failure by null or by a text starting with '*', which must not be stored as a
    // hash.
    if (!hash || hash[0] == '*') return false;
    out = hash;
    return true;
}

bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differences are gathered over the whole length instead of stopping at the first, so the time
    // taken does not tell how much matched. 'a' against 'c' leaves 0x02 in diff, and later equal
    // bytes cannot clear it.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

std::string normalUserName(const std::string& name) {
    std::string r = name;
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

Failure createUser(const std::string& serverDir, const std::string& userName, const std::string& password) {
    std::string user = normalUserName(userName);
    if (!validUserName(user)) return {922, "bad user name"};
    if (password.empty()) return {OCI7_NULL_PASSWORD, "empty password"};
    // The hash reads the password up to a NUL byte.
    if (password.find('\0') != std::string::npos) return {OCI7_INVALID_PASSWORD, "password holding a NUL byte"};
    if (!serverExists(serverDir)) return {OCI7_IO_ERROR, "no server at " + serverDir};
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // With no random bytes passed in, the library draws the salt itself, so equal passwords get
    // different hashes.
    if (!crypt_gensalt_rn("$6$", 0, nullptr, 0, salt, sizeof salt)) return {OCI7_INTERNAL_ERROR, "no salt"};
    std::string hash;
    if (!hashPassword(password, salt, hash)) return {OCI7_INTERNAL_ERROR, "cannot hash"};

    sqlite3* schema = nullptr;
    if (Failure f = openDatabase(schemaPath(serverDir, user), true, &schema)) return f;
    // The schema comes before the USERS row: if this step fails, no new account or password is
    // recorded.
    Failure typeTable = installSchemaDictionary(schema, "main");
    sqlite3_close(schema);
    if (typeTable) return typeTable;

    sqlite3* db = nullptr;
    if (Failure f = openDatabase(serverDatabasePath(serverDir), false, &db)) return f;
    sqlite3_stmt* stmt = nullptr;
    Failure f;
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO USERS (NAME, HASH) VALUES (?1, ?2)", -1, &stmt, nullptr) !=
        SQLITE_OK) {
        f = lastFailure(db);
    } else {
        sqlite3_bind_text(stmt, 1, user.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, hash.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE) f = lastFailure(db);
    }
    // By now f holds the error, which is read from the connection. The statement goes before the
    // connection, since sqlite3_close refuses while one is open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return f;
}

Failure verifyUser(const std::string& serverDir, const std::string& userName, const std::string& password) {
    if (!serverExists(serverDir)) return {OCI7_UNKNOWN_SERVICE, "no server at " + serverDir};
    if (password.empty()) return {OCI7_NULL_PASSWORD, "empty password"};
    std::string user = normalUserName(userName);
    if (!validUserName(user)) return {OCI7_INVALID_LOGON, "bad user name"};
    // No stored password holds one; cut at it, the text could match a shorter one.
    if (password.find('\0') != std::string::npos) return {OCI7_INVALID_LOGON, "password holding a NUL byte"};
    sqlite3* db = nullptr;
    if (Failure f = openDatabase(serverDatabasePath(serverDir), false, &db)) return f;
    // Freed however the look-up ends, also when it runs out of memory.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> ownedDb(db, sqlite3_close);
    sqlite3_stmt* stmt = nullptr;
    std::string stored;
    bool found = false;
    Failure f;
    int prepared = sqlite3_prepare_v2(db, "SELECT HASH FROM USERS WHERE NAME = ?1", -1, &stmt, nullptr);
    // Declared after ownedDb, so it is destroyed first on an early exit.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> ownedStmt(stmt, sqlite3_finalize);
    if (prepared != SQLITE_OK) {
        f = lastFailure(db);
    } else {
        sqlite3_bind_text(stmt, 1, user.c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            found = true;
            stored = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        } else if (rc != SQLITE_DONE) {
            f = lastFailure(db);
        }
    }
    // Both are released before the deliberately slow hash, so the database is not kept open during
    // it.
    ownedStmt.reset();
    ownedDb.reset();
    // A failed look-up is reported as itself, not as a denied logon.
    if (f) return f;
    std::string computed;
    // An unknown user costs a hash too, so the two cases look alike from outside.
    bool ok = hashPassword(password, found ? stored.c_str() : "$6$oci7unknownuser$", computed) && found &&
              sameText(computed, stored);
    if (!ok) return {OCI7_INVALID_LOGON, "logon denied for " + user};
    return {};
}

std::vector<std::string> listUsers(const std::string& serverDir) {
    std::vector<std::string> users;
    sqlite3* db = nullptr;
    // An unopened database gives an empty list, so callers cannot tell it from a server without
    // users.
    if (openDatabase(serverDatabasePath(serverDir), false, &db)) return users;
    // Freed however the list ends, also when it runs out of memory.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> ownedDb(db, sqlite3_close);
    sqlite3_stmt* stmt = nullptr;
    int prepared = sqlite3_prepare_v2(db, "SELECT NAME FROM USERS ORDER BY NAME", -1, &stmt, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> ownedStmt(stmt, sqlite3_finalize);
    if (prepared == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) users.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    return users;
}

}  // namespace oci7

// A session's compiled INSERT, UPDATE and DELETE statements, by their text with the literals
// taken out: a statement written again with other values (as programs write rows one by one)
// is neither translated nor compiled again; its literals are bound to its parameters @L1, @L2, ...
#ifndef OCI7_STATEMENT_CACHE_H
#define OCI7_STATEMENT_CACHE_H

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tokenizer.h"
#include "translator.h"

namespace oci7 {

// A literal taken out of a statement, bound in its place.
struct BoundLiteral {
    bool isText = false;
    std::string value;
    bool operator==(const BoundLiteral& other) const { return isText == other.isText && value == other.value; }
};

// Whether a statement can be kept compiled, with its key and its literals: INSERT, UPDATE and
// DELETE without queries, casts or ROWID.
bool cacheKey(const std::vector<Token>& tokens, std::string& key, std::vector<BoundLiteral>& literals);

// A statement's shape, found without tokenizing it: its text with every literal that cacheKey
// takes out replaced by a mark, and those literals in order. Texts of one shape differ only in
// those literals, so they have one key. False for a text the quick scan does not read (comments,
// an unterminated literal or quoted name, the mark's byte): it takes the tokenizer's way.
bool literalShape(const std::string& sql, std::string& shape, std::vector<BoundLiteral>& literals);

// Binds a literal to parameter `index` of a statement as the server reads that literal; a text is
// bound in place, so it must stay until the statement is reset and its bindings cleared.
void bindLiteral(sqlite3_stmt* stmt, int index, const BoundLiteral& literal);

// What a statement of an INSERT needs to keep its row numbers new (cursor.cpp).
struct RowMark {
    std::string schema;
    int prepares = -1;  // the compilations of the statement when the schema was resolved
    sqlite3_stmt* query = nullptr;
    // The mark read, good for the rest of the transaction it was read in while the session
    // deletes nothing: nobody else writes the table meanwhile.
    long long high = 0;
    unsigned long transaction = 0;
    unsigned long deletes = 0;
    bool known = false;
    ~RowMark() { sqlite3_finalize(query); }
    void reset() {
        sqlite3_finalize(query);
        query = nullptr;
        schema.clear();
        prepares = -1;
        known = false;
    }
};

// What an INSERT written with a table's recorded types needs to see that another process's DDL
// changed them: the query of the schema version of their file, checked once per transaction.
struct TypesMark {
    sqlite3_stmt* query = nullptr;
    unsigned long transaction = 0;
    bool checked = false;
    ~TypesMark() { sqlite3_finalize(query); }
    void reset() {
        sqlite3_finalize(query);
        query = nullptr;
        checked = false;
    }
};

// A compiled statement with its translation. Shared: a cursor keeps what it uses.
struct CompiledStatement {
    Translation translation;
    sqlite3_stmt* stmt = nullptr;
    RowMark mark;
    TypesMark types;
    ~CompiledStatement() { sqlite3_finalize(stmt); }
};

// What the tokens of a shape's texts tell: the key, and the function code.
struct StatementShape {
    std::string key;
    int functionCode = 0;
};

class StatementCache {
public:
    std::shared_ptr<CompiledStatement> find(const std::string& key) const;
    void add(const std::string& key, std::shared_ptr<CompiledStatement> statement);
    // DDL may change what any statement means; what a shape's tokens tell stays.
    void clear() { entries_.clear(); }

    // A shape whose key was found from its tokens before; null when none was.
    const StatementShape* findShape(const std::string& shape) const;
    void addShape(const std::string& shape, StatementShape known);

private:
    std::unordered_map<std::string, std::shared_ptr<CompiledStatement>> entries_;
    std::unordered_map<std::string, StatementShape> shapes_;
};

}  // namespace oci7

#endif

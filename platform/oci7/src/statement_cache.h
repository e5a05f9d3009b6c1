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
};

// Whether a statement can be kept compiled, with its key and its literals: INSERT, UPDATE and
// DELETE without queries, casts or ROWID.
bool cacheKey(const std::vector<Token>& tokens, std::string& key, std::vector<BoundLiteral>& literals);

// Binds a literal to parameter `index` of a statement as the server reads that literal.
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
};

// A compiled statement with its translation. Shared: a cursor keeps what it uses.
struct CompiledStatement {
    Translation translation;
    sqlite3_stmt* stmt = nullptr;
    RowMark mark;
    ~CompiledStatement() { sqlite3_finalize(stmt); }
};

class StatementCache {
public:
    std::shared_ptr<CompiledStatement> find(const std::string& key) const;
    void add(const std::string& key, std::shared_ptr<CompiledStatement> statement);
    // DDL may change what any statement means.
    void clear() { entries_.clear(); }

private:
    std::unordered_map<std::string, std::shared_ptr<CompiledStatement>> entries_;
};

}  // namespace oci7

#endif

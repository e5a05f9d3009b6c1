// One cursor data area's statement: parse, describe, define, bind, execute, fetch into the
// caller's arrays, LONG pieces.
#ifndef OCI7_CURSOR_H
#define OCI7_CURSOR_H

#include <ocidfn.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "errors.h"
#include "oracle_types.h"
#include "statement_cache.h"
#include "translator.h"

namespace oci7 {

class Session;

// A value held by the library (an argument or result of a procedure); null stands for NULL.
using ValuePtr = std::shared_ptr<sqlite3_value>;
ValuePtr copyValue(sqlite3_value* value);

struct ColumnInfo {
    std::string name;
    OracleType type;
};

class Cursor {
public:
    explicit Cursor(Session* session);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    Session* session() const { return session_; }
    // The handle number of the cursor's data area.
    ub4 handle = 0;
    int functionCode() const { return functionCode_; }
    unsigned long rowsProcessed() const { return rpc_; }

    Failure parse(const std::string& sql, bool deferred);
    Failure execute();
    // Fetches up to n rows into elements 0..n-1 of the defines; `delivered` rows came.
    Failure fetch(unsigned n, unsigned& delivered);
    Failure executeAndFetch(unsigned n, bool cancel, bool exact, unsigned& delivered);
    Failure describe(int position, const ColumnInfo*& out);
    Failure define(int position, ub1* buf, sword bufl, sword ftype, sb2* indp, ub2* rlen, ub2* rcode);
    Failure bind(int number, const std::string& name, ub1* progv, sword progvl, sword ftype, sb2* indp, ub2* alen);
    Failure readLong(int position, ub1* buf, sb4 bufl, ub4* retl, sb4 offset);
    void cancel();
    // Ends an open query as DDL on its tables does: its next fetch fails. True when one was open.
    bool endQuery();
    // The row identity of the row last fetched (zeros where the query has none).
    void rowIdentity(ub1 out[16]) const;

    // For procedures: the values of the placeholders parameterPlaceholder(i) at each execution,
    // and one fetched row as values (`got` false at the end).
    void setParameterValues(std::vector<ValuePtr> values) { parameterValues_ = std::move(values); }
    Failure fetchValues(std::vector<ValuePtr>& row, bool& got);
    // A block's binds: the value bound to a placeholder (1008 when none is), a result written
    // into the variable bound to it as a value of `type` (6502 when the variable is too small),
    // and the cursor data area bound to it as a cursor variable (null when none is).
    Failure readBound(const std::string& placeholder, ValuePtr& out) const;
    Failure writeBound(const std::string& placeholder, sqlite3_value* value, const OracleType& type) const;
    Cda_Def* boundCursorArea(const std::string& placeholder) const;

private:
    struct Define {
        ub1* buf = nullptr;
        sword bufl = 0;
        sword ftype = 0;
        sb2* indp = nullptr;
        ub2* rlen = nullptr;
        ub2* rcode = nullptr;
        bool set = false;
    };
    struct Bind {
        int number = -1;  // obndrn's n, or the number of a ":digits" name
        std::string name;  // upper case, with ':'
        ub1* progv = nullptr;
        sword progvl = 0;
        sword ftype = 0;
        sb2* indp = nullptr;
        ub2* alen = nullptr;
    };
    enum class QueryState { NotExecuted, Open, Ended };

    void clear();
    Failure prepare();
    // Drops the compiled statement and translates the text again (its types changed meanwhile).
    Failure translateAgain();
    // Compiles the translated query or DML statement, translating it again for each synonym it
    // names.
    Failure compile(TranslationContext& context);
    Failure describeColumns();
    OracleType typeOfUnnamedColumn(size_t index) const;
    Failure bindAll();
    Failure executeQuery();
    Failure executeDml(bool translatedAgain = false);
    // An INSERT written with a table's recorded types: whether they were checked in the session's
    // transaction, and whether DDL of another process has changed them since (read once the
    // INSERT holds their file).
    bool columnTypesChecked() const;
    bool columnTypesChanged();
    Failure checkForUpdateColumns() const;
    // After an insert: rows that got the number of a row deleted earlier get new numbers.
    Failure renumberReusedRows();
    static Failure bindOne(sqlite3_stmt* stmt, int index, const Bind& b);
    Failure fillRow(unsigned row, bool& truncated);
    // Writes column `col` of the current row of `stmt` into element `row` of `d`, as a value of
    // type `ot`, the column `name`.
    static Failure storeColumn(sqlite3_stmt* stmt, int col, const OracleType& ot, const std::string& name, const Define& d,
                               unsigned row, bool& truncated);
    Failure runBlock();
    bool hasPlaceholder(const Bind& b) const;
    bool blockHasPlaceholder(const Bind& b) const;
    const Bind* findBind(const char* placeholder) const;

    Session* session_;
    std::string sql_;
    bool parsed_ = false;
    bool pending_ = false;  // deferred: translate and prepare at the first execute or describe
    // The statement's translation: the cursor's own, or that of the compiled statement it uses.
    Translation ownTranslation_;
    bool ownTranslationWritten_ = false;
    const Translation* translation_ = &ownTranslation_;
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<ColumnInfo> columns_;
    std::vector<Define> defines_;
    std::vector<Bind> binds_;
    std::vector<ValuePtr> parameterValues_;
    std::vector<std::string> longValues_;  // whole LONG / LONG RAW values of the row last fetched
    bool hasLongColumns_ = false;
    bool rowFetched_ = false;
    QueryState state_ = QueryState::NotExecuted;
    int functionCode_ = 0;
    unsigned long rpc_ = 0;

    // Row identities: the hidden column with the row number, the object number of its table (-1
    // not looked up yet, 0 none) and the last row's number.
    int rowNumberColumn_ = -1;
    long long rowObject_ = -1;
    sqlite3_int64 lastRow_ = 0;
    bool lastRowKnown_ = false;
    // The object number bound as @OCI7_OBJECT at this execution (0: none).
    long long statementObject_ = 0;
    // FOR UPDATE: the session's transaction the locks belong to.
    unsigned long lockTransaction_ = 0;
    // Inserts: the table written and the statement reading its deleted-row mark (the compiled
    // statement's own when it comes from the session's cache).
    RowMark ownMark_;
    TypesMark ownTypes_;
    // A statement kept by the session's cache, and the literals bound to its parameters.
    std::string cacheKey_;
    std::vector<BoundLiteral> literals_;
    // The text's shape, and the literals its tokens gave when the shape was not known yet.
    std::string shape_;
    std::vector<BoundLiteral> tokenLiterals_;
    std::shared_ptr<CompiledStatement> compiled_;
};

}  // namespace oci7

#endif

/*
 * Takes one SQL statement from text to results and converts values between SQLite and the
 * program's variables. parse keeps the text and may leave the work to prepare, which translates
 * and compiles it or takes a compiled statement from the session's cache; execute then acts by
 * statement kind, and fetch steps a query and writes its rows through fillRow and storeColumn.
 * stmt_ and translation_ refer either to the cursor's own objects or to those of compiled_, and
 * this decides who finalizes the statement. Binds and defines keep the program's pointers, so
 * variables are read at execute and written at fetch. A block runs its statements through inner
 * cursors that borrow the outer cursor's binds.
 */
#include "cursor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "catalog.h"
#include "catalog_views.h"
#include "date_codec.h"
#include "dictionary.h"
#include "number_text.h"
#include "procedure_call.h"
#include "rowid.h"
#include "server_storage.h"
#include "session.h"

namespace oci7 {

namespace {


// An empty string is no number, so a placeholder that is only its leading sign is not taken for a
// numbered one.
bool isDigits(const char* s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

bool isLongType(int code) { return code == LONG_TYPE || code == LONGRAW_TYPE; }

const char* kHexDigits = "0123456789ABCDEF";

// Placeholders of procedure parameters (parameterPlaceholder).
const char kParameterPrefix[] = ":OCI7_P";

// The number that the digits after a placeholder's prefix write (0 for none), read as atoi reads
// them without its locale: every literal of every row passes here.
size_t placeholderNumber(const char* digits) {
    size_t n = 0;
    // The loop stops once n reaches 100000000, so the result is at most 999999999 and cannot
    // overflow.
    for (; *digits >= '0' && *digits <= '9' && n < 100000000; ++digits) n = n * 10 + static_cast<size_t>(*digits - '0');
    return n;
}

}  // namespace

// A column's value lasts only until the next step or reset, so it is duplicated. SQL NULL becomes
// a null pointer, which callers treat as NULL.
ValuePtr copyValue(sqlite3_value* value) {
    if (!value || sqlite3_value_type(value) == SQLITE_NULL) return nullptr;
    return ValuePtr(sqlite3_value_dup(value), sqlite3_value_free);
}

Cursor::Cursor(Session* session) : session_(session) {}

Cursor::~Cursor() { clear(); }

// Brings the cursor back to the state before a parse, dropping binds, defines and any open query.
void Cursor::clear() {
    // A statement taken from or given to the cache belongs to compiled_, so it is finalized here
    // only when there is none. The test must come before compiled_ is reset.
    if (!compiled_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    compiled_.reset();
    cacheKey_.clear();  // the literals stay for the next parse to write over
    ownMark_.reset();
    ownTypes_.reset();
    rowNumberColumn_ = -1;
    rowObject_ = -1;
    lastRowKnown_ = false;
    statementObject_ = 0;
    columns_.clear();
    defines_.clear();
    binds_.clear();
    parameterValues_.clear();
    longValues_.clear();
    hasLongColumns_ = false;
    rowFetched_ = false;
    state_ = QueryState::NotExecuted;
    // A statement of the session's cache left the cursor's own translation as it was.
    if (ownTranslationWritten_) ownTranslation_ = Translation();
    ownTranslationWritten_ = false;
    translation_ = &ownTranslation_;
    rpc_ = 0;
}

// Clears the cursor first, so binds and defines have to follow the parse. With `deferred` the
// translation waits for the first call that needs it, and its failures are reported there.
Failure Cursor::parse(const std::string& sql, bool deferred) {
    clear();
    sql_ = sql;
    parsed_ = true;
    pending_ = true;
    StatementCache& cache = session_->statementCache();
    // A text of a shape met before needs no tokens: programs write rows one by one.
    bool shaped = literalShape(sql, shape_, literals_);
    if (const StatementShape* known = shaped ? cache.findShape(shape_) : nullptr) {
        cacheKey_ = known->key;
        functionCode_ = known->functionCode;
    } else {
        std::vector<Token> tokens;
        // tokenize returns a failure, so no failure means readable. Unreadable text is not refused
        // at this point; it goes on without a cache key.
        bool readable = !tokenize(sql, tokens);
        functionCode_ = readable ? functionCodeOf(tokens) : 0;
        if (readable && cacheKey(tokens, cacheKey_, tokenLiterals_)) {
            // The shape is remembered only when both ways of reading the text found the same
            // literals. Otherwise a later hit on the shape would bind values other than those the
            // tokens give.
            if (shaped && tokenLiterals_ == literals_) cache.addShape(shape_, StatementShape{cacheKey_, functionCode_});
            literals_.swap(tokenLiterals_);
        } else {
            cacheKey_.clear();
            literals_.clear();
        }
    }
    if (deferred) return {};
    return prepare();
}

namespace {

// The table a failed compilation did not find ("no such table: [schema.]name").
bool missingTable(const char* message, FromTable& out) {
    static const char kPrefix[] = "no such table: ";
    if (!message || std::strncmp(message, kPrefix, sizeof kPrefix - 1) != 0) return false;
    std::string name = message + sizeof kPrefix - 1;
    // "no such table: main.EMP" gives schema main and name EMP; without a dot the schema stays
    // empty.
    size_t dot = name.find('.');
    out = FromTable{dot == std::string::npos ? "" : name.substr(0, dot), dot == std::string::npos ? name : name.substr(dot + 1), ""};
    return !out.name.empty();
}

// A statement names at most this many synonyms.
const int kMaxSynonyms = 8;

}  // namespace

// Compiles the translated text, and on a missing table tries to replace the name through a
// synonym. The first round uses the translation that prepare made; later rounds translate again
// with the synonyms collected in `context`.
Failure Cursor::compile(TranslationContext& context) {
    sqlite3* db = session_->db();
    for (int synonyms = 0;; ++synonyms) {
        if (synonyms > 0)
            if (Failure f = translate(sql_, context, ownTranslation_)) return f;
        const std::string& sql = translation_->sql;
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) == SQLITE_OK) return {};
        Failure f = lastFailure(db);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        // A name that is no table may be a synonym: the statement is translated again with it.
        FromTable missing;
        FromTable target;
        Failure loop;
        // At most eight synonyms are followed; the failure after the eighth goes to the caller,
        // which bounds the loop.
        if (f.code == OCI7_NO_SUCH_TABLE && synonyms < kMaxSynonyms && missingTable(sqlite3_errmsg(db), missing) &&
            session_->resolveSynonym(missing, target, loop)) {
            context.synonyms.emplace_back(missing.schema + "." + missing.name, target);
            continue;
        }
        // A failure met while resolving the synonym says more than the missing table and is
        // returned in its place.
        if (loop) return loop;
        f.detail += " [" + sql + "]";
        return f;
    }
}

// Tries the session's cache first and translates only on a miss. Afterwards translation_ tells the
// statement kind that the other methods branch on.
Failure Cursor::prepare() {
    pending_ = false;
    TranslationContext context = session_->context();
    if (!cacheKey_.empty()) {
        // On a hit translation and statement are both borrowed from compiled_, whose shared
        // ownership keeps them alive for this cursor even after the cache is cleared.
        if ((compiled_ = session_->statementCache().find(cacheKey_))) {
            translation_ = &compiled_->translation;
            stmt_ = compiled_->stmt;
            functionCode_ = translation_->functionCode;
            return {};
        }
        // With a key, literals become parameters that bindAll fills from literals_, so one
        // compiled statement serves texts that differ only in their literals.
        context.bindLiterals = true;
    }
    ownTranslationWritten_ = true;
    // Read before translating: DDL that runs in the meantime leaves the stored count behind the
    // current one, and execute then translates again.
    const unsigned long ddlRuns = Session::ddlRuns();
    if (Failure f = translate(sql_, context, ownTranslation_)) return f;
    functionCode_ = translation_->functionCode;
    switch (translation_->kind) {
        case StatementKind::Query:
        case StatementKind::Dml: {
            if (Failure f = compile(context)) return f;
            // Counted before the first translation, as compile may translate again.
            ownTranslation_.ddlRuns = ddlRuns;
            // Only DML enters the cache. A query's statement stays with its cursor, which steps it
            // across several fetches.
            if (!cacheKey_.empty() && translation_->kind == StatementKind::Dml) {
                compiled_ = std::make_shared<CompiledStatement>();
                // Owned by the compiled statement at once: a copy that runs out of memory loses nothing.
                compiled_->stmt = stmt_;
                compiled_->translation = ownTranslation_;
                // From here on the shared copy is the one in use, matching what a later cache hit
                // will see.
                translation_ = &compiled_->translation;
                session_->statementCache().add(cacheKey_, compiled_);
            }
            if (translation_->kind == StatementKind::Query) {
                if (Failure f = checkForUpdateColumns()) return f;
                return describeColumns();
            }
            return {};
        }
        // DDL runs here, so with an undeferred parse it has taken effect before execute is called;
        // execute does nothing more for it.
        case StatementKind::Ddl:
            return session_->runDdl(*translation_);
        default:
            return {};
    }
}

// Uses the hint of the select item at the same position: a type the translator knew, or a column
// to look up. Where neither gives a type, the column is described as text of kExpressionTextSize.
OracleType Cursor::typeOfUnnamedColumn(size_t index) const {
    const std::vector<SelectItemHint>& items = translation_->items;
    if (index < items.size()) {
        const SelectItemHint& h = items[index];
        if (h.kind == SelectItemHint::Typed) return h.type;
        OracleType type;
        if (h.kind == SelectItemHint::ColumnRef &&
            columnRefType(session_->db(), session_->schemas(), translation_->fromTables, h, type))
            return type;
    }
    return varchar2Type(kExpressionTextSize);
}

Failure Cursor::describeColumns() {
    int count = sqlite3_column_count(stmt_);
    // The row number added by the translation is the last column. It is taken off the count so
    // that the program neither describes nor defines it, and its index is kept for fillRow.
    if (translation_->hiddenRowid && count > 0) rowNumberColumn_ = --count;
    columns_.assign(static_cast<size_t>(count), ColumnInfo());
    defines_.assign(static_cast<size_t>(count), Define());
    longValues_.assign(static_cast<size_t>(count), std::string());
    // Hints pair with columns by position, so they are of use only when there are as many of them
    // as columns.
    bool hintsUsable = translation_->items.size() == static_cast<size_t>(count);
    for (int i = 0; i < count; ++i) {
        ColumnInfo& c = columns_[static_cast<size_t>(i)];
        const char* name = sqlite3_column_name(stmt_, i);
        c.name = name ? name : "";
        if (!originColumnType(session_->db(), stmt_, i, c.type)) {
            // Without item hints (SELECT *), a view's expression column is found by its name.
            SelectItemHint byName;
            byName.kind = SelectItemHint::ColumnRef;
            byName.column = c.name;
            if (hintsUsable) c.type = typeOfUnnamedColumn(static_cast<size_t>(i));
            else if (!columnRefType(session_->db(), session_->schemas(), translation_->fromTables, byName, c.type))
                c.type = varchar2Type(kExpressionTextSize);
            // Without an origin column no NOT NULL rule is known, so the column is reported as
            // nullable.
            c.type.nullable = true;
        }
        if (isLongType(c.type.code)) hasLongColumns_ = true;
    }
    return {};
}

// Positions count from 1. A deferred statement is prepared here, and `out` points into columns_,
// so it is valid only until the next parse or preparation.
Failure Cursor::describe(int position, const ColumnInfo*& out) {
    if (!parsed_) return {OCI7_NO_STATEMENT_PARSED, "nothing parsed"};
    if (pending_)
        if (Failure f = prepare()) return f;
    if (translation_->kind != StatementKind::Query || position < 1 || static_cast<size_t>(position) > columns_.size())
        return {OCI7_NOT_IN_SELECT_LIST, "no select-list item " + std::to_string(position)};
    out = &columns_[static_cast<size_t>(position) - 1];
    return {};
}

// Gets its position check, and the preparation of a deferred statement, from describe. Only
// pointers are stored: the buffers must stay in place for as long as rows are fetched. A second
// define of a position replaces the first.
Failure Cursor::define(int position, ub1* buf, sword bufl, sword ftype, sb2* indp, ub2* rlen, ub2* rcode) {
    const ColumnInfo* column = nullptr;
    if (Failure f = describe(position, column)) return f;
    switch (ftype) {
        case SQLT_CHR: case SQLT_INT: case SQLT_FLT: case SQLT_STR: case SQLT_LNG:
        case SQLT_DAT: case SQLT_BIN: case SQLT_LBI: case SQLT_RID:
            break;
        default:
            return {OCI7_INVALID_DATATYPE, "external type " + std::to_string(ftype) + " cannot be defined"};
    }
    // A null buffer is accepted only with length 0.
    if (bufl < 0 || (!buf && bufl > 0)) return {OCI7_INVALID_DATATYPE, "bad define buffer"};
    Define& d = defines_[static_cast<size_t>(position) - 1];
    d = Define{buf, bufl, ftype, indp, rlen, rcode, true};
    return {};
}

// Compares numbered placeholders by value, so number 1 also matches :01. Parameters without a name
// are passed over.
bool Cursor::hasPlaceholder(const Bind& b) const {
    int count = stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0;
    for (int i = 1; i <= count; ++i) {
        const char* p = sqlite3_bind_parameter_name(stmt_, i);
        if (!p) continue;
        if (b.number >= 0 && isDigits(p + 1) && std::atoi(p + 1) == b.number) return true;
        if (b.number < 0 && b.name == p) return true;
    }
    return false;
}

// A block has no compiled statement of its own, so its placeholders come from the translation,
// matched by the same rules as in hasPlaceholder.
bool Cursor::blockHasPlaceholder(const Bind& b) const {
    for (const std::string& p : translation_->placeholders) {
        if (b.number >= 0 && isDigits(p.c_str() + 1) && std::atoi(p.c_str() + 1) == b.number) return true;
        if (b.number < 0 && b.name == p) return true;
    }
    return false;
}

const Cursor::Bind* Cursor::findBind(const char* placeholder) const {
    if (!placeholder) return nullptr;
    bool numeric = isDigits(placeholder + 1);
    int n = numeric ? std::atoi(placeholder + 1) : -1;
    const Bind* found = nullptr;
    for (const Bind& b : binds_) {
        // The search goes on to the end, so the latest bind of a placeholder wins and binding
        // again replaces the earlier variable.
        if ((numeric && b.number == n) || (!numeric && b.name == placeholder)) found = &b;
    }
    return found;
}

// Records where the variable is; its value is read at execute. While the statement is still
// pending its placeholders are unknown, and bindAll or runBlock makes the check later.
Failure Cursor::bind(int number, const std::string& name, ub1* progv, sword progvl, sword ftype, sb2* indp, ub2* alen) {
    if (!parsed_) return {OCI7_NO_STATEMENT_PARSED, "nothing parsed"};
    Bind b;
    b.name = name;
    if (number >= 0) b.number = number;
    else if (name.size() > 1 && isDigits(name.c_str() + 1)) b.number = std::atoi(name.c_str() + 1);
    b.progv = progv;
    b.progvl = progvl;
    b.ftype = ftype;
    b.indp = indp;
    b.alen = alen;
    if (!pending_ && stmt_ && !hasPlaceholder(b)) return {OCI7_ILLEGAL_VARIABLE, "no placeholder " + name};
    if (!pending_ && translation_->kind == StatementKind::Block && !blockHasPlaceholder(b))
        return {OCI7_ILLEGAL_VARIABLE, "no placeholder " + name};
    if (!pending_ && !stmt_ && translation_->kind != StatementKind::Block)
        return {OCI7_ILLEGAL_VARIABLE, "statement has no placeholders"};
    binds_.push_back(b);
    return {};
}

// Reads the variable as it is now and sets parameter `index` from it. Text and raw bytes are
// copied by SQLite, so the program may change its buffer afterwards.
Failure Cursor::bindOne(sqlite3_stmt* stmt, int index, const Bind& b) {
    // Indicator -1 makes the value NULL whatever the buffer holds.
    if ((b.indp && *b.indp == -1) || !b.progv) {
        sqlite3_bind_null(stmt, index);
        return {};
    }
    int length = b.progvl;
    const char* p = reinterpret_cast<const char*>(b.progv);
    // alen holds 16 bits: a LONG or LONG RAW value longer than that goes by progvl.
    bool longValue = b.ftype == SQLT_LNG || b.ftype == SQLT_LBI;
    bool lengthInAlen = b.alen && !(longValue && b.progvl > 0xFFFF);
    // The server keeps no empty strings or raw values: they are NULL.
    bool variableLength = b.ftype == SQLT_CHR || b.ftype == SQLT_LNG || b.ftype == SQLT_BIN || b.ftype == SQLT_LBI;
    if (variableLength && (lengthInAlen ? *b.alen : length) <= 0) {
        sqlite3_bind_null(stmt, index);
        return {};
    }
    // A terminated string whose first byte is zero is empty and so becomes NULL as well.
    if (b.ftype == SQLT_STR && (length == 0 || p[0] == 0)) {
        sqlite3_bind_null(stmt, index);
        return {};
    }
    switch (b.ftype) {
        case SQLT_CHR:
        case SQLT_LNG:
            if (lengthInAlen) length = *b.alen;
            if (length < 0) length = 0;
            sqlite3_bind_text(stmt, index, p, length, SQLITE_TRANSIENT);
            return {};
        case SQLT_STR: {
            // A negative length means the terminator alone ends the string. Otherwise strnlen
            // stops at the given length, so a buffer without a terminator is not read past its
            // end.
            size_t max = length < 0 ? std::strlen(p) : static_cast<size_t>(length);
            sqlite3_bind_text(stmt, index, p, static_cast<int>(strnlen(p, max)), SQLITE_TRANSIENT);
            return {};
        }
        case SQLT_BIN:
        case SQLT_LBI:
        case SQLT_RID:
            if (lengthInAlen) length = *b.alen;
            if (length < 0) length = 0;
            sqlite3_bind_blob(stmt, index, p, length, SQLITE_TRANSIENT);
            return {};
        // The integer's size comes from the bind length, and shorter ones are widened with their
        // sign. memcpy is used because the program's buffer need not be aligned.
        case SQLT_INT: {
            long long v = 0;
            if (length == 1) v = *reinterpret_cast<const signed char*>(p);
            else if (length == 2) { short s; std::memcpy(&s, p, 2); v = s; }
            else if (length == 4) { int i; std::memcpy(&i, p, 4); v = i; }
            else if (length == 8) std::memcpy(&v, p, 8);
            else return {OCI7_INVALID_DATATYPE, "integer bind of " + std::to_string(length) + " bytes"};
            sqlite3_bind_int64(stmt, index, v);
            return {};
        }
        case SQLT_FLT: {
            double v;
            if (length == 4) { float f; std::memcpy(&f, p, 4); v = f; }
            else if (length == 8) std::memcpy(&v, p, 8);
            else return {OCI7_INVALID_DATATYPE, "float bind of " + std::to_string(length) + " bytes"};
            sqlite3_bind_double(stmt, index, v);
            return {};
        }
        // Dates are kept as text, so the seven bytes are decoded and written in the stored form.
        // The local buffer ends with this block, which is why SQLite must copy it.
        case SQLT_DAT: {
            DateFields d;
            if (length < OCI7_DATE_SIZE || !decodeDate(reinterpret_cast<const unsigned char*>(p), d))
                return {1858, "bound DATE bytes are no date"};
            char text[kStoredDateSize];
            size_t n = formatStoredDateInto(d, text);
            sqlite3_bind_text(stmt, index, text, static_cast<int>(n), SQLITE_TRANSIENT);
            return {};
        }
        default:
            return {OCI7_INVALID_DATATYPE, "external type " + std::to_string(b.ftype) + " cannot be bound"};
    }
}

// Checks both directions: a bind without a placeholder fails, and so does a program placeholder
// without a bind. The translation's own parameters are recognized by name first and take their
// values from the cursor.
Failure Cursor::bindAll() {
    for (const Bind& b : binds_)
        if (!hasPlaceholder(b)) return {OCI7_ILLEGAL_VARIABLE, "no placeholder " + b.name};
    int count = sqlite3_bind_parameter_count(stmt_);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt_, i);
        if (name && std::strncmp(name, kLiteralParameterPrefix, sizeof kLiteralParameterPrefix - 1) == 0) {
            size_t index = placeholderNumber(name + sizeof kLiteralParameterPrefix - 1);
            // Literal numbers start at 1, so parameter number 3 takes literals_[2].
            if (index >= 1 && index <= literals_.size()) bindLiteral(stmt_, i, literals_[index - 1]);
            continue;
        }
        if (name && std::strcmp(name, kRowidObjectParameter) == 0) {
            if (statementObject_) sqlite3_bind_int64(stmt_, i, statementObject_);
            else sqlite3_bind_null(stmt_, i);
            continue;
        }
        if (name && std::strncmp(name, kParameterPrefix, sizeof kParameterPrefix - 1) == 0) {
            size_t index = placeholderNumber(name + sizeof kParameterPrefix - 1);
            // Procedure parameters count from 0, unlike literals. An index past the end and a null
            // pointer both bind NULL.
            ValuePtr v = index < parameterValues_.size() ? parameterValues_[index] : nullptr;
            if (v) sqlite3_bind_value(stmt_, i, v.get());
            else sqlite3_bind_null(stmt_, i);
            continue;
        }
        const Bind* b = name ? findBind(name) : nullptr;
        if (!b) return {OCI7_NOT_ALL_BOUND, std::string("placeholder ") + (name ? name : "?") + " not bound"};
        if (Failure f = bindOne(stmt_, i, *b)) return f;
    }
    return {};
}

// Checks the binds against the whole block before running anything, then runs the statements in
// order until one fails. A block that succeeds reports a row count of 1.
Failure Cursor::runBlock() {
    for (const Bind& b : binds_)
        if (!blockHasPlaceholder(b)) return {OCI7_ILLEGAL_VARIABLE, "no placeholder " + b.name};
    for (const BlockStatement& statement : translation_->block) {
        if (statement.isCall) {
            if (Failure f = runProcedureCall(*session_, *this, statement.call)) return f;
            continue;
        }
        // Parsed without deferral, so that the kind is known at once. DDL has already run by the
        // time parse returns, hence the test before execute below.
        Cursor inner(session_);
        if (Failure f = inner.parse(statement.sql, false)) return f;
        if (inner.translation_->kind == StatementKind::Block) return {OCI7_PLSQL_ERROR, "nested blocks are not supported"};
        if (inner.translation_->kind == StatementKind::Query) return {OCI7_PLSQL_ERROR, "a query in a block needs INTO"};
        // The block's variables bound to placeholders of the statement.
        for (const Bind& b : binds_)
            if (inner.hasPlaceholder(b)) inner.binds_.push_back(b);
        if (inner.translation_->kind != StatementKind::Ddl)
            if (Failure f = inner.execute()) return f;
    }
    rpc_ = 1;
    return {};
}

// Steps one row and copies its values so that they outlast the step. The end of the rows is no
// failure here: `got` stays false, whereas fetch reports OCI7_NO_DATA_FOUND.
Failure Cursor::fetchValues(std::vector<ValuePtr>& row, bool& got) {
    got = false;
    row.clear();
    if (translation_->kind != StatementKind::Query || state_ != QueryState::Open)
        return {OCI7_FETCH_OUT_OF_SEQUENCE, "no open query to fetch from"};
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) {
        state_ = QueryState::Ended;
        return {};
    }
    if (rc != SQLITE_ROW) {
        state_ = QueryState::Ended;
        return lastFailure(session_->db());
    }
    for (size_t c = 0; c < columns_.size(); ++c) row.push_back(copyValue(sqlite3_column_value(stmt_, static_cast<int>(c))));
    got = true;
    return {};
}

namespace {

// A statement of one value, so that a value and a variable meet through the conversions of binds
// and defines.
struct OneValue {
    sqlite3_stmt* stmt = nullptr;
    // A failed preparation leaves stmt null, which readBound and writeBound test before use.
    explicit OneValue(sqlite3* db) { sqlite3_prepare_v2(db, "SELECT ?1", -1, &stmt, nullptr); }
    ~OneValue() { sqlite3_finalize(stmt); }
    OneValue(const OneValue&) = delete;
    OneValue& operator=(const OneValue&) = delete;
};

}  // namespace

// Passes the variable through bindOne and reads the result back, so the value is the same one a
// statement would receive. A NULL comes back as a null pointer.
Failure Cursor::readBound(const std::string& placeholder, ValuePtr& out) const {
    const Bind* b = findBind(placeholder.c_str());
    if (!b) return {OCI7_NOT_ALL_BOUND, "placeholder " + placeholder + " not bound"};
    OneValue one(session_->db());
    if (!one.stmt) return lastFailure(session_->db());
    if (Failure f = bindOne(one.stmt, 1, *b)) return f;
    if (sqlite3_step(one.stmt) != SQLITE_ROW) return lastFailure(session_->db());
    out = copyValue(sqlite3_column_value(one.stmt, 0));
    return {};
}

Failure Cursor::writeBound(const std::string& placeholder, sqlite3_value* value, const OracleType& type) const {
    const Bind* b = findBind(placeholder.c_str());
    if (!b) return {OCI7_NOT_ALL_BOUND, "placeholder " + placeholder + " not bound"};
    OneValue one(session_->db());
    if (!one.stmt) return lastFailure(session_->db());
    // An unbound parameter yields NULL, so a null `value` reaches storeColumn as SQL NULL and sets
    // the variable's indicator.
    if (value) sqlite3_bind_value(one.stmt, 1, value);
    if (sqlite3_step(one.stmt) != SQLITE_ROW) return lastFailure(session_->db());
    // The bind's length field takes the place of the returned length, so the program finds the new
    // length where it gave the old one.
    Define d{b->progv, b->progvl, b->ftype, b->indp, b->alen, nullptr, true};
    // A result longer than its variable is an error, LONG ones too.
    OracleType t = type;
    // storeColumn does not report truncation for the LONG types, so they are presented as VARCHAR2
    // and RAW to have it noticed.
    if (t.code == LONG_TYPE) t.code = VARCHAR2_TYPE;
    if (t.code == LONGRAW_TYPE) t.code = RAW_TYPE;
    bool truncated = false;
    if (Failure f = storeColumn(one.stmt, 0, t, placeholder, d, 0, truncated)) return f;
    if (truncated) return {OCI7_VALUE_ERROR, "value of " + placeholder + " longer than its variable"};
    return {};
}

Cda_Def* Cursor::boundCursorArea(const std::string& placeholder) const {
    const Bind* b = findBind(placeholder.c_str());
    return b && b->ftype == SQLT_CUR ? reinterpret_cast<Cda_Def*>(b->progv) : nullptr;
}

// Drops the compiled form and prepares the same text anew. The binds and literals are kept, so the
// caller can run the statement again without the program binding it again.
Failure Cursor::translateAgain() {
    // Every statement the session keeps is as old as this one.
    session_->statementCache().clear();
    if (!compiled_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    compiled_.reset();
    ownMark_.reset();
    ownTypes_.reset();
    translation_ = &ownTranslation_;
    return prepare();
}

// Prepares a deferred statement, renews one translated with outdated column types, and then acts
// by kind. A query is only opened here; its first row is read by fetch.
Failure Cursor::execute() {
    if (!parsed_) return {OCI7_NO_STATEMENT_PARSED, "nothing parsed"};
    if (pending_)
        if (Failure f = prepare()) return f;
    // Catches DDL counted by Session::ddlRuns. Changes made by another process do not move that
    // count, and executeDml looks for them in the file itself.
    if (translation_->usesColumnTypes && translation_->ddlRuns != Session::ddlRuns())
        if (Failure f = translateAgain()) return f;
    sqlite3* db = session_->db();
    switch (translation_->kind) {
        case StatementKind::Query:
            return executeQuery();
        case StatementKind::Dml:
            return executeDml();
        case StatementKind::Commit:
            return session_->commit();
        case StatementKind::Rollback:
            // With no translated text the session ends the whole transaction; otherwise the text
            // is run as it stands.
            if (translation_->sql.empty()) return session_->rollback();
            return oci7::execute(db, translation_->sql);
        case StatementKind::Savepoint:
            // The transaction is opened first: SQLite would otherwise let the savepoint start one
            // itself, and releasing it would then commit.
            if (Failure f = session_->beginWork()) return f;
            return oci7::execute(db, translation_->sql);
        case StatementKind::LockTable: {
            // NOWAIT: a lock that another session holds is refused at once.
            if (translation_->nowait) session_->waitForLocks(false);
            Failure f = session_->beginWork();
            // Deletes no rows, but as a writing statement it makes SQLite take the write lock of
            // the table's file.
            if (!f) f = oci7::execute(db, "DELETE FROM " + translation_->lockTable + " WHERE 0");
            // Waiting is switched on again before the result is returned, so a refused lock does
            // not leave the session without it.
            if (translation_->nowait) session_->waitForLocks(true);
            return f ? f : session_->endStatement();
        }
        case StatementKind::Block:
            return runBlock();
        case StatementKind::Ddl:
        case StatementKind::NoOp:
            return {};
    }
    return {};
}

// Each column of FOR UPDATE OF must exist in at least one FROM table that its qualifier admits. A
// qualifier matches either the alias or the table name.
Failure Cursor::checkForUpdateColumns() const {
    for (const auto& [qualifier, column] : translation_->forUpdateColumns) {
        bool found = false;
        for (const FromTable& t : translation_->fromTables) {
            if (!qualifier.empty() && qualifier != t.alias && qualifier != t.name) continue;
            std::string schema = session_->tableSchema(t);
            // Only the return code matters, so no output is asked for.
            if (!schema.empty() && sqlite3_table_column_metadata(session_->db(), schema.c_str(), t.name.c_str(),
                                                                 column.c_str(), nullptr, nullptr, nullptr, nullptr,
                                                                 nullptr) == SQLITE_OK)
                found = true;
        }
        if (!found) return {OCI7_INVALID_COLUMN, "FOR UPDATE OF names no column " + column};
    }
    return {};
}

// Prepares a run without stepping. The reset comes first because SQLite refuses bindings on a
// statement that is under way, and the catalog tables are refilled before the first row is read
// from them.
Failure Cursor::executeQuery() {
    sqlite3_reset(stmt_);
    state_ = QueryState::NotExecuted;
    if (Failure f = session_->refreshCatalog(*translation_)) return f;
    if (translation_->forUpdate) {
        if (Failure f = session_->lockTables(translation_->fromTables, translation_->nowait)) return f;
        // fetch compares this number to notice that the transaction holding the locks has ended.
        lockTransaction_ = session_->transactionNumber();
    }
    // Must be set before bindAll, which binds it to the ROWID parameter.
    statementObject_ = translation_->usesRowidObject ? session_->tableObjectId(translation_->rowidTable) : 0;
    // In rowObject_ -1 means not looked up yet and 0 means no object, so the lookup is made once
    // per parse. Tables in temp get 0.
    if (rowNumberColumn_ >= 0 && rowObject_ < 0) {
        const char* database = sqlite3_column_database_name(stmt_, rowNumberColumn_);
        const char* table = sqlite3_column_table_name(stmt_, rowNumberColumn_);
        rowObject_ = database && table && std::strcmp(database, "temp") != 0
                         ? objectId(session_->db(), database, table, "TABLE")
                         : 0;
    }
    if (Failure f = bindAll()) return f;
    state_ = QueryState::Open;
    rowFetched_ = false;
    lastRowKnown_ = false;
    rpc_ = 0;
    return {};
}

// Binds, opens the transaction, runs the statement, and then checks column types and row numbers
// before the session ends the statement. `translatedAgain` marks the second run after a new
// translation; it skips the type check, so the method calls itself at most once.
Failure Cursor::executeDml(bool translatedAgain) {
    sqlite3* db = session_->db();
    sqlite3_reset(stmt_);
    statementObject_ = translation_->usesRowidObject ? session_->tableObjectId(translation_->rowidTable) : 0;
    if (Failure f = bindAll()) return f;
    if (Failure f = session_->refreshCatalog(*translation_)) return f;
    if (Failure f = session_->beginWork()) return f;
    Failure f;
    if (functionCode_ == OCI7_FT_DELETE) {
        // The raised count tells renumberReusedRows that its remembered highest number is out of
        // date. The marking statement runs before the step, while the rows are still in the table.
        session_->countDelete();
        std::string schema = session_->tableSchema(translation_->dmlTable);
        if (!schema.empty() && schema != "temp")
            f = oci7::execute(db, markDeletedRowsStatement(schema, translation_->dmlTable.name));
    }
    // An INSERT written with a table's recorded types, run first in this transaction: another
    // process's DDL may have changed them since. Its row is written under a savepoint, and the
    // file's schema version read once the write holds the file (reading it before would take a
    // snapshot that makes a waiting write fail): if it changed, the row goes and the statement is
    // translated again. Later runs in the transaction need no check, nobody else writes the file.
    const bool checkTypes = !f && !translatedAgain && translation_->usesColumnTypes && !columnTypesChecked();
    if (checkTypes) f = oci7::execute(db, "SAVEPOINT \"OCI7$TYPES\"");
    if (!f) {
        int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) f = lastFailure(db);
    }
    sqlite3_reset(stmt_);
    // The literals were bound in place: after a run, a statement of the session's cache keeps no
    // pointer to this cursor's text (every run binds all of them anew before it steps).
    if (!cacheKey_.empty()) sqlite3_clear_bindings(stmt_);
    // Saved before any other statement runs, as the UPDATE in renumberReusedRows would change
    // SQLite's count.
    rpc_ = f ? 0 : static_cast<unsigned long>(sqlite3_changes(db));
    // An error can make SQLite roll back the whole transaction. Autocommit is then on again and
    // the savepoint is gone, so there is nothing to release.
    if (checkTypes && (f.code == 0 || !sqlite3_get_autocommit(db))) {
        const bool changed = !f && columnTypesChanged();
        // ROLLBACK TO undoes the row but leaves the savepoint standing, so the RELEASE is needed
        // in either case.
        Failure undone = changed ? oci7::execute(db, "ROLLBACK TO \"OCI7$TYPES\"") : Failure{};
        Failure released = oci7::execute(db, "RELEASE \"OCI7$TYPES\"");
        if (!f) f = undone ? undone : released;
        if (!f && changed) {
            rpc_ = 0;
            f = translateAgain();
            if (!f) return executeDml(true);
        }
    }
    if (!f && functionCode_ == OCI7_FT_INSERT && rpc_ > 0) f = renumberReusedRows();
    if (f) {
        // With autocommit a failed statement's transaction is rolled back at once; without it the
        // transaction stays open with its earlier work.
        if (session_->autocommit()) session_->rollback();
        return f;
    }
    return session_->endStatement();
}

// The mark sits in the compiled statement when there is one, so a check made through one cursor
// counts for others that share the statement in the same transaction.
bool Cursor::columnTypesChecked() const {
    const TypesMark& mark = compiled_ ? compiled_->types : ownTypes_;
    return mark.checked && mark.transaction == session_->transactionNumber();
}

// Compares the file's schema version with the one noted at translation. A query that cannot be
// prepared counts as changed, which leads to a new translation. The prepared query stays in the
// mark for later transactions.
bool Cursor::columnTypesChanged() {
    TypesMark& mark = compiled_ ? compiled_->types : ownTypes_;
    const unsigned long transaction = session_->transactionNumber();
    const ColumnTypesSource& source = translation_->columnTypesSource;
    if (!mark.query) {
        const std::string sql = schemaVersionQuery(source.schema);
        if (sqlite3_prepare_v2(session_->db(), sql.c_str(), -1, &mark.query, nullptr) != SQLITE_OK) {
            mark.reset();
            return true;
        }
    }
    const long long version = sqlite3_step(mark.query) == SQLITE_ROW ? sqlite3_column_int64(mark.query, 0) : -1;
    // Without the reset the query would stay active on the connection after its one row.
    sqlite3_reset(mark.query);
    mark.checked = true;
    mark.transaction = transaction;
    return version != source.version;
}

// Moves freshly inserted rows above the highest number recorded for their table when SQLite has
// given them numbers that deleted rows once had.
Failure Cursor::renumberReusedRows() {
    sqlite3* db = session_->db();
    sqlite3_int64 last = sqlite3_last_insert_rowid(db);
    // Takes the new rows as consecutive: with the last at 8 and three inserted, the first is 6.
    sqlite3_int64 first = last - static_cast<sqlite3_int64>(rpc_) + 1;
    // The table's schema is resolved once per compilation of the statement.
    RowMark& mark = compiled_ ? compiled_->mark : ownMark_;
    // SQLite recompiles a statement by itself after a schema change and counts it here. A changed
    // count makes the table's schema and the mark query be worked out anew.
    int prepares = sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (prepares != mark.prepares) {
        mark.reset();
        mark.schema = session_->tableSchema(translation_->dmlTable);
        mark.prepares = prepares;
        if (!mark.schema.empty() && mark.schema != "temp") {
            std::string sql = deletedRowMarkQuery(mark.schema);
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &mark.query, nullptr) != SQLITE_OK) {
                sqlite3_finalize(mark.query);
                mark.query = nullptr;
            }
        }
    }
    if (!mark.query) return {};
    const std::string& name = translation_->dmlTable.name;
    // The remembered number holds only inside one transaction and while the session has counted no
    // further delete. In autocommit mode nothing keeps other writers out, so it is read each time.
    if (!mark.known || mark.transaction != session_->transactionNumber() || mark.deletes != session_->deletes() ||
        sqlite3_get_autocommit(db)) {
        sqlite3_bind_text(mark.query, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        mark.high = sqlite3_step(mark.query) == SQLITE_ROW ? sqlite3_column_int64(mark.query, 0) : 0;
        sqlite3_reset(mark.query);
        mark.transaction = session_->transactionNumber();
        mark.deletes = session_->deletes();
        mark.known = true;
    }
    sqlite3_int64 high = mark.high;
    if (first > high) return {};
    // New rows go above every number handed out before, so that no ROWID names a new row.
    sqlite3_int64 shift = std::max(high, last) - first + 1;
    // With a recorded high of 10 and new rows 6 to 8, the shift is 10 - 6 + 1 = 5 and they become
    // 11 to 13. The shift is never less than the number of new rows, so none lands on the old
    // number of another.
    return oci7::execute(db, "UPDATE \"" + mark.schema + "\".\"" + name + "\" SET rowid = rowid + " +
                                 std::to_string(shift) + " WHERE rowid >= " + std::to_string(first));
}

// Gives sixteen zero bytes when the query has no table object or no row number is known.
void Cursor::rowIdentity(ub1 out[16]) const {
    if (rowObject_ > 0 && lastRowKnown_) encodeRowId(RowId{static_cast<uint32_t>(rowObject_), lastRow_}, out);
    else std::memset(out, 0, kRowIdSize);
}

// Converts one column of the current row to the program's type and writes it to element `row` of
// the define's arrays. A cut value sets `truncated` and is no failure, so the caller can finish
// its rows before reporting it.
Failure Cursor::storeColumn(sqlite3_stmt* stmt, int col, const OracleType& ot, const std::string& name, const Define& d,
                            unsigned row, bool& truncated) {
    // The buffer is an array of bufl-sized elements: with 20 bytes each, row 3 starts at byte 60.
    ub1* dst = d.buf + static_cast<size_t>(row) * static_cast<size_t>(d.bufl);
    sb2* ind = d.indp ? d.indp + row : nullptr;
    ub2* rl = d.rlen ? d.rlen + row : nullptr;
    ub2* rcode = d.rcode ? d.rcode + row : nullptr;
    int type = sqlite3_column_type(stmt, col);
    if (rcode) *rcode = 0;
    if (type == SQLITE_NULL) {
        // A NULL can only be told through the indicator, so without one the fetch fails. With one,
        // the buffer itself is left as it was.
        if (!ind) return {OCI7_FETCHED_NULL, "NULL in column " + name + " without indicator"};
        *ind = -1;
        if (rl) *rl = 0;
        if (rcode) *rcode = OCI7_FETCHED_NULL;
        return {};
    }
    if (ind) *ind = 0;
    auto copyBytes = [&](const char* src, size_t n, size_t capacity, bool terminate, size_t padTo) {
        // Pads first and cuts afterwards: "AB" from a CHAR(5) into 3 bytes gives "AB" and one
        // blank, returned length 3 and indicator 5.
        size_t full = std::max(n, padTo);
        size_t copied = std::min(full, capacity);
        size_t fromSource = std::min(n, copied);
        if (fromSource) std::memcpy(dst, src, fromSource);
        if (copied > fromSource) std::memset(dst + fromSource, ' ', copied - fromSource);
        if (terminate) dst[copied] = 0;
        if (rl) *rl = static_cast<ub2>(copied);
        // A cut LONG is no truncation, since readLong can deliver the rest. A full length above
        // 32767 does not fit the indicator, which then gets -2.
        if (full > capacity && !isLongType(ot.code)) {
            truncated = true;
            if (ind) *ind = full > 32767 ? -2 : static_cast<sb2>(full);
            if (rcode) *rcode = OCI7_TRUNCATED;
        }
    };
    switch (d.ftype) {
        case SQLT_CHR:
        case SQLT_LNG:
        case SQLT_STR: {
            // One byte of a terminated string is kept for the zero, so a 10-byte buffer takes 9
            // characters.
            size_t capacity = d.ftype == SQLT_STR ? (d.bufl > 0 ? static_cast<size_t>(d.bufl) - 1 : 0)
                                                  : static_cast<size_t>(d.bufl);
            if (d.ftype == SQLT_STR && d.bufl == 0) return {OCI7_TRUNCATED, "no room for the terminator"};
            // CHAR text is filled with blanks to its declared length; other types are not padded.
            size_t pad = ot.code == CHAR_TYPE ? static_cast<size_t>(ot.length) : 0;
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                char text[kNumberTextSize];
                size_t n = type == SQLITE_INTEGER ? formatIntegerInto(sqlite3_column_int64(stmt, col), text)
                                                  : formatDoubleInto(sqlite3_column_double(stmt, col), text);
                copyBytes(text, n, capacity, d.ftype == SQLT_STR, 0);
            } else if (type == SQLITE_BLOB) {
                const unsigned char* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, col));
                size_t n = static_cast<size_t>(sqlite3_column_bytes(stmt, col));
                // Raw bytes read as text are written in hex, two digits a byte.
                size_t out = std::min(2 * n, capacity);
                // Even positions take the high half of a byte and odd ones the low half, so byte
                // 0x4F becomes 4 and F. An odd capacity ends in the middle of a byte.
                for (size_t i = 0; i < out; ++i) dst[i] = static_cast<ub1>(kHexDigits[(p[i / 2] >> (i % 2 ? 0 : 4)) & 15]);
                if (d.ftype == SQLT_STR) dst[out] = 0;
                if (rl) *rl = static_cast<ub2>(out);
                if (2 * n > capacity && !isLongType(ot.code)) {
                    truncated = true;
                    if (ind) *ind = 2 * n > 32767 ? -2 : static_cast<sb2>(2 * n);
                }
            } else {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
                copyBytes(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col)), capacity, d.ftype == SQLT_STR, pad);
            }
            break;
        }
        case SQLT_BIN:
        case SQLT_LBI: {
            const void* p = type == SQLITE_BLOB ? sqlite3_column_blob(stmt, col)
                                                : static_cast<const void*>(sqlite3_column_text(stmt, col));
            copyBytes(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt, col)),
                      static_cast<size_t>(d.bufl), false, 0);
            break;
        }
        case SQLT_INT:
        case SQLT_FLT: {
            double v = 0;
            long long iv = 0;
            bool integral = false;
            if (type == SQLITE_INTEGER) {
                iv = sqlite3_column_int64(stmt, col);
                v = static_cast<double>(iv);
                integral = true;
            } else if (type == SQLITE_FLOAT) {
                v = sqlite3_column_double(stmt, col);
            } else {
                // Exact numbers' text: integers rounded from every digit, not from a double.
                const char* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
                // The size is asked for after the bytes, as SQLite may convert the value when the
                // bytes are fetched.
                size_t n = static_cast<size_t>(sqlite3_column_bytes(stmt, col));
                decimaltext::Number exact;
                if (!decimaltext::parse(p ? p : "", n, exact))
                    return {OCI7_INVALID_NUMBER, "column " + name + " holds no number"};
                if (d.ftype == SQLT_FLT) {
                    v = decimaltext::toDouble(exact);
                } else {
                    // Rounding the decimal text keeps each digit: 9007199254740993 comes through
                    // whole, while a double would have to drop its last unit.
                    decimaltext::roundToScale(exact, 0);
                    int64_t whole = 0;
                    if (!decimaltext::toInt64(exact, whole))
                        return {OCI7_INTEGER_OVERFLOW, "value of " + name + " out of range"};
                    iv = whole;
                    integral = true;
                }
            }
            if (d.ftype == SQLT_FLT) {
                if (d.bufl == 4) { float f = static_cast<float>(v); std::memcpy(dst, &f, 4); }
                else if (d.bufl == 8) std::memcpy(dst, &v, 8);
                else return {OCI7_INVALID_DATATYPE, "float define of " + std::to_string(d.bufl) + " bytes"};
            } else {
                if (!integral) {
                    double r = std::round(v);
                    // The limits lie just inside the 64-bit range, so the cast below is defined.
                    // Written as a negation, the test also refuses NaN.
                    if (!(r >= -9.2e18 && r <= 9.2e18)) return {OCI7_INTEGER_OVERFLOW, "value out of range"};
                    iv = static_cast<long long>(r);
                }
                long long lo, hi;
                switch (d.bufl) {
                    case 1: lo = -128; hi = 127; break;
                    case 2: lo = -32768; hi = 32767; break;
                    case 4: lo = -2147483648LL; hi = 2147483647LL; break;
                    case 8: lo = LLONG_MIN; hi = LLONG_MAX; break;
                    default: return {OCI7_INVALID_DATATYPE, "integer define of " + std::to_string(d.bufl) + " bytes"};
                }
                // Refused before anything is copied: 300 does not fit a one-byte variable, and the
                // buffer keeps its old content.
                if (iv < lo || iv > hi)
                    return {OCI7_INTEGER_OVERFLOW, "value of " + name + " does not fit " + std::to_string(d.bufl) + " bytes"};
                if (d.bufl == 1) { signed char x = static_cast<signed char>(iv); std::memcpy(dst, &x, 1); }
                else if (d.bufl == 2) { short x = static_cast<short>(iv); std::memcpy(dst, &x, 2); }
                else if (d.bufl == 4) { int x = static_cast<int>(iv); std::memcpy(dst, &x, 4); }
                else std::memcpy(dst, &iv, 8);
            }
            if (rl) *rl = static_cast<ub2>(d.bufl);
            break;
        }
        // Row identities travel as text inside SQLite and are encoded into the 16-byte form only
        // here.
        case SQLT_RID: {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            RowId id;
            if (!parseRowIdText(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col)), id))
                return {1410, "column " + name + " holds no ROWID"};
            if (d.bufl < static_cast<sword>(kRowIdSize)) return {OCI7_TRUNCATED, "ROWID define shorter than 16 bytes"};
            encodeRowId(id, dst);
            if (rl) *rl = kRowIdSize;
            break;
        }
        // The counterpart of the DATE case in bindOne: stored text is parsed and written as seven
        // bytes.
        case SQLT_DAT: {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            DateFields date;
            if (!p || !parseStoredDate(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col)), date))
                return {OCI7_DATE_FORMAT_MISMATCH, "column " + name + " holds no date"};
            if (d.bufl < OCI7_DATE_SIZE) return {OCI7_TRUNCATED, "DATE define shorter than 7 bytes"};
            encodeDate(date, dst);
            if (rl) *rl = OCI7_DATE_SIZE;
            break;
        }
        default:
            return {OCI7_INVALID_DATATYPE, "bad define type"};
    }
    return {};
}

// Notes the row's number, keeps the LONG values and then fills the defined buffers. `row` is the
// place in the program's arrays, not a position in the result.
Failure Cursor::fillRow(unsigned row, bool& truncated) {
    if (rowNumberColumn_ >= 0) {
        // Taken before the columns are converted, so rowIdentity knows the row even when one of
        // them fails.
        lastRowKnown_ = sqlite3_column_type(stmt_, rowNumberColumn_) == SQLITE_INTEGER;
        lastRow_ = sqlite3_column_int64(stmt_, rowNumberColumn_);
    }
    for (size_t c = 0; c < columns_.size(); ++c) {
        const Define& d = defines_[c];
        int col = static_cast<int>(c);
        if (hasLongColumns_ && isLongType(columns_[c].type.code)) {
            const void* bytes = sqlite3_column_type(stmt_, col) == SQLITE_BLOB ? sqlite3_column_blob(stmt_, col)
                                                                               : static_cast<const void*>(sqlite3_column_text(stmt_, col));
            int n = sqlite3_column_bytes(stmt_, col);
            // The whole value is kept, defined or not, so that readLong can hand out pieces after
            // the statement has moved on.
            longValues_[c].assign(bytes ? static_cast<const char*>(bytes) : "", bytes ? static_cast<size_t>(n) : 0);
        }
        if (!d.set) continue;
        if (Failure f = storeColumn(stmt_, col, columns_[c].type, columns_[c].name, d, row, truncated)) return f;
    }
    return {};
}

// Delivers up to n rows into the arrays from element 0. With 4 rows left and n at 10, it sets
// `delivered` to 4 and returns OCI7_NO_DATA_FOUND as well, so callers must look at both.
Failure Cursor::fetch(unsigned n, unsigned& delivered) {
    delivered = 0;
    if (!parsed_) return {OCI7_NO_STATEMENT_PARSED, "nothing parsed"};
    if (pending_ || translation_->kind != StatementKind::Query || state_ != QueryState::Open)
        return {OCI7_FETCH_OUT_OF_SEQUENCE, "no open query to fetch from"};
    // The locks of FOR UPDATE end with their transaction, and so does the query.
    if (translation_->forUpdate && session_->transactionNumber() != lockTransaction_) {
        state_ = QueryState::Ended;
        return {OCI7_FETCH_OUT_OF_SEQUENCE, "FOR UPDATE query after the end of its transaction"};
    }
    bool truncated = false;
    Failure f;
    while (delivered < n) {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) {
            state_ = QueryState::Ended;
            f = {OCI7_NO_DATA_FOUND, "end of fetch"};
            break;
        }
        if (rc != SQLITE_ROW) {
            state_ = QueryState::Ended;
            f = lastFailure(session_->db());
            break;
        }
        rowFetched_ = true;
        // A row that fails conversion is not counted, but the query has moved past it and stays
        // open.
        if ((f = fillRow(delivered, truncated))) break;
        ++delivered;
    }
    // The count runs over the whole query: fetches of 10 and 4 rows leave 14.
    rpc_ += delivered;
    // Truncation is reported only when nothing else is; reaching the end of the rows takes
    // precedence.
    if (!f && truncated) f = {OCI7_TRUNCATED, "fetched value truncated"};
    return f;
}

// Runs a query and fetches in one call. With `cancel` or `exact` the query is closed afterwards,
// whatever the fetch returned.
Failure Cursor::executeAndFetch(unsigned n, bool cancel, bool exact, unsigned& delivered) {
    delivered = 0;
    if (!parsed_) return {OCI7_NO_STATEMENT_PARSED, "nothing parsed"};
    if (pending_)
        if (Failure f = prepare()) return f;
    if (translation_->kind != StatementKind::Query) return {OCI7_FETCH_OUT_OF_SEQUENCE, "not a query"};
    if (Failure f = execute()) return f;
    Failure f = fetch(n, delivered);
    // One more step after n delivered rows tells whether there are too many. The extra row is not
    // stored, and the query is cancelled right after.
    if (!f && exact && sqlite3_step(stmt_) == SQLITE_ROW) f = {OCI7_EXACT_FETCH_TOO_MANY, "more rows than asked"};
    if (cancel || exact) this->cancel();
    return f;
}

// Reads from the copy made by fillRow, so pieces of the last fetched row can be asked for in any
// order and repeatedly.
Failure Cursor::readLong(int position, ub1* buf, sb4 bufl, ub4* retl, sb4 offset) {
    // Set first, so that a failing call leaves a length of 0.
    if (retl) *retl = 0;
    if (!parsed_) return {OCI7_NO_STATEMENT_PARSED, "nothing parsed"};
    if (translation_->kind != StatementKind::Query || position < 1 || static_cast<size_t>(position) > columns_.size())
        return {OCI7_NOT_IN_SELECT_LIST, "no select-list item " + std::to_string(position)};
    if (!rowFetched_) return {OCI7_FETCH_OUT_OF_SEQUENCE, "no row fetched"};
    if (!isLongType(columns_[static_cast<size_t>(position) - 1].type.code))
        return {OCI7_NOT_IN_SELECT_LIST, "item is no LONG"};
    const std::string& value = longValues_[static_cast<size_t>(position) - 1];
    if (offset < 0 || bufl < 0 || (!buf && bufl > 0)) return {OCI7_INVALID_DATATYPE, "bad piece buffer"};
    size_t start = static_cast<size_t>(offset);
    // An offset at or past the end gives 0 bytes and no failure. For a value of 10 bytes, offset 8
    // with room for 5 copies 2.
    size_t n = start >= value.size() ? 0 : std::min(value.size() - start, static_cast<size_t>(bufl));
    if (n) std::memcpy(buf, value.data() + start, n);
    if (retl) *retl = static_cast<ub4>(n);
    return {};
}

// Closes a query that is still open and tells whether there was one. Further fetches are then out
// of sequence until the next execute.
bool Cursor::endQuery() {
    if (state_ != QueryState::Open) return false;
    sqlite3_reset(stmt_);
    state_ = QueryState::Ended;
    return true;
}

// The reset ends SQLite's reading but keeps the statement, binds and defines, so the cursor can be
// executed again without a new parse.
void Cursor::cancel() {
    if (stmt_) sqlite3_reset(stmt_);
    state_ = QueryState::NotExecuted;
}

}  // namespace oci7

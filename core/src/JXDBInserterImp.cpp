/*
 * Builds and runs an insert statement for one table, fed either by a selector or by values added
 * one at a time. Entries pair column names with values, and position_ marks the entry the next
 * value goes to. asString writes the selector's text when one is bound, otherwise the entries that
 * have a value, and execute sends that text to the connection's database. Clearing the values
 * keeps the entries, so the same object can write row after row.
 */
#include "JXDBInserterImp.h"

#include <memory>

#include "JXDBDatabase.h"
#include "JXDBResult.h"
#include "JXDBResultImp.h"
#include "JXDBSqlName.h"
#include "JXDBStatusRecord.h"
#include "JXMessage.h"

namespace {

typedef JXDBPhraseBook Book;

// Room reserved for a statement: its words and names, and each value.
const size_t kStatementRoom = 128;
// A guess that only saves reallocations: three values reserve 128 + 3 * 48 = 272 characters, and
// longer text still fits because the string grows.
const size_t kValueRoom = 48;

// On false, `sql` holds a half-written list and must be dropped; `status` is handed to the name
// writer to take the reason.
bool appendNames(JXCString& sql, const std::vector<const JXDBInserterEntry*>& entries, const Book& book,
                 JXDBStatus& status)
{
    sql.append(book[Book::Space]).append(book[Book::ListOpen]);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i)
            sql.append(book[Book::Comma]).append(book[Book::Space]);
        if (!jxdbAppendSqlName(sql, entries[i]->name(), JXDBSimpleName, status))
            return false;
    }
    sql.append(book[Book::ListClose]);
    return true;
}

} // namespace

// database_ is read from table_, not from the parameter, so table_ has to be declared before it in
// the class. The entries come from the table's own schema, and hasSchema_ stays 0 because the
// caller named no columns.
JXDBInserterImp::JXDBInserterImp(const JXDBTable& table) : table_(table), database_(table_.database()), hasSchema_(0), position_(0)
{
    startEntries(table_.schema());
}

// No entries are started: the selector supplies the row values, and without a caller's schema no
// column list is written.
JXDBInserterImp::JXDBInserterImp(const JXDBTable& table, const JXDBSelector& selector)
    : table_(table), database_(table_.database()), selector_(selector), hasSchema_(0), position_(0)
{
}

JXDBInserterImp::JXDBInserterImp(const JXDBTable& table, const JXDBCompoundSelector& selector)
    : table_(table), database_(table_.database()), selector_(selector), hasSchema_(0), position_(0)
{
}

JXDBInserterImp::JXDBInserterImp(const JXDBTable& table, const JXDBSchema& columns)
    : table_(table), database_(table_.database()), hasSchema_(1), position_(0)
{
    startEntries(columns);
}

JXDBInserterImp::JXDBInserterImp(const JXDBTable& table, const JXDBSelector& selector, const JXDBSchema& columns)
    : table_(table), database_(table_.database()), selector_(selector), hasSchema_(1), position_(0)
{
    startEntries(columns);
}

JXDBInserterImp::JXDBInserterImp(const JXDBTable& table, const JXDBCompoundSelector& selector,
                                 const JXDBSchema& columns)
    : table_(table), database_(table_.database()), selector_(selector), hasSchema_(1), position_(0)
{
    startEntries(columns);
}

// The list holds bare pointers, so the entries have to be destroyed along with it.
JXDBInserterImp::~JXDBInserterImp()
{
    entries_.clearAndDestroy();
}

void JXDBInserterImp::startEntries(const JXDBSchema& columns)
{
    // Called from the constructors, whose failure runs no destructor.
    try {
        for (unsigned i = 0; i < columns.entries(); ++i)
            appendEntry(columns[i].name());
    } catch (...) {
        entries_.clearAndDestroy();
        throw;
    }
}

void JXDBInserterImp::appendEntry(const JXCString& name)
{
    // Owned by the list once it holds it; until then by this scope, should the list not grow.
    std::unique_ptr<JXDBInserterEntry> entry(new JXDBInserterEntry(name));
    // The order matters: releasing before the append would leak the entry if the append threw.
    entries_.append(entry.get());
    entry.release();
}

JXCString JXDBInserterImp::asString() const
{
    // The cast lets a const call record a refused name or value in this inserter's own status.
    // execute passes a copy of the status instead.
    return asString(table_.database().phraseBook(), const_cast<JXDBInserterImp*>(this));
}

JXCString JXDBInserterImp::asString(const JXDBPhraseBook& book, JXDBStatus* status) const
{
    // Rows are written one by one: one allocation for the entries, one for the statement.
    std::vector<const JXDBInserterEntry*> all;
    all.reserve(entries_.entries());
    std::vector<const JXDBInserterEntry*> given;
    given.reserve(entries_.entries());
    for (JXCollectable* item : entries_) {
        const JXDBInserterEntry* entry = static_cast<const JXDBInserterEntry*>(item);
        all.push_back(entry);
        // Entries without a value are left out of the statement. With columns a, b, c and values
        // for a and c, `all` holds three entries and `given` holds a and c.
        if (entry->hasValue())
            given.push_back(entry);
    }

    // A name that cannot be written is recorded in `status` (when given) and nothing is written.
    JXDBStatus names;
    auto refused = [&]() {
        if (status)
            jxdbRecordError(*status, names);
        return JXCString();
    };
    JXCString sql;
    sql.reserve(kStatementRoom + given.size() * kValueRoom);
    // A bound selector wins: values that were added are not written.
    if (selector_.isBound()) {
        sql.append(book[Book::Insert]).append(book[Book::Space]);
        if (!jxdbAppendSqlName(sql, table_.name(), JXDBQualifiedName, names))
            return refused();
        // Uses `all`, not `given`, because the values come from the select and the entries need
        // none of their own. The names appear only when the caller passed a schema.
        if (hasSchema_ && !appendNames(sql, all, book, names))
            return refused();
        JXCString select = selector_.asString(book);
        // Read after the selector has been rendered, so that an error recorded while rendering is
        // seen too.
        JXDBStatus selectStatus = selector_.status();
        if (!selectStatus.isValid()) {
            if (status)
                jxdbRecordError(*status, selectStatus);
            return JXCString();
        }
        sql.append(book[Book::Space]).append(select);
        return sql;
    }

    if (!writeValuesHead(sql, given, book, names))
        return refused();
    for (unsigned position = 0; position < given.size(); ++position) {
        if (position)
            sql.append(book[Book::Comma]).append(book[Book::Space]);
        // A null string is the failure signal here, so an override of valueExpansion must not
        // return one for a value it can write.
        JXCString text = valueExpansion(given[position]->value(), position);
        if (text.isNull()) {
            // Only a value without an SQL literal expands to nothing.
            if (status)
                status->setError(TypeConversion, 0,
                                 JXMessage(JXDB_TYPECONVERSION, "SQL literal",
                                           JXDBValue::typeName(given[position]->value().type())),
                                 0, 0);
            return JXCString();
        }
        sql.append(text);
    }
    sql.append(book[Book::ListClose]);
    return sql;
}

// Writes everything up to the opening bracket of the values, and keeps that text for the next row.
// Returns false when a name is refused, leaving the kept text as it was.
bool JXDBInserterImp::writeValuesHead(JXCString& sql, const std::vector<const JXDBInserterEntry*>& given,
                                      const JXDBPhraseBook& book, JXDBStatus& names) const
{
    // The kept text is reused only for the same phrase book object, compared by address, and the
    // same names in the same order. Nullness is compared as well as the text, because a null name
    // drops the whole column list below.
    bool same = valuesHeadBook_ == &book && valuesHeadNames_.size() == given.size();
    for (size_t i = 0; same && i < given.size(); ++i)
        same = given[i]->name() == valuesHeadNames_[i] && given[i]->name().isNull() == valuesHeadNames_[i].isNull();
    if (same) {
        sql = valuesHead_;
        return true;
    }
    sql.append(book[Book::Insert]).append(book[Book::Space]);
    if (!jxdbAppendSqlName(sql, table_.name(), JXDBQualifiedName, names))
        return false;
    // One null name among the given entries, or no given entries, leaves out the column list; the
    // values then stand without names.
    bool named = !given.empty();
    for (const JXDBInserterEntry* entry : given)
        named = named && !entry->name().isNull();
    if (named && !appendNames(sql, given, book, names))
        return false;
    sql.append(book[Book::Space]).append(book[Book::Values]).append(book[Book::Space]).append(book[Book::ListOpen]);
    // Unset first and set again last: should a copy below throw, the half-filled names match no
    // book and the next call writes the head afresh.
    valuesHeadBook_ = nullptr;
    valuesHead_ = sql;
    valuesHeadNames_.clear();
    for (const JXDBInserterEntry* entry : given)
        valuesHeadNames_.push_back(entry->name());
    valuesHeadBook_ = &book;
    return true;
}

// The unused argument is the value's place among the given values, counted from 0, which an
// override can use.
JXCString JXDBInserterImp::valueExpansion(const JXDBValue& value, unsigned) const
{
    return value.asString(database_.phraseBook());
}

JXDBTable JXDBInserterImp::table() const { return table_; }
JXDBStatus JXDBInserterImp::status() const { return *this; }
JXDBSelectorBase JXDBInserterImp::selector() const { return selector_; }

JXDBResult JXDBInserterImp::execute(const JXDBConnection& connection)
{
    // Starts from the inserter's own status, so an error already held there stops the statement
    // from being sent.
    JXDBStatus outcome = status();
    if (!connection.isValid())
        return JXDBResult(new JXDBResultImp(connection, connection.status()));
    JXDBDatabase db = connection.database();
    JXCString sql = asString(db.phraseBook(), &outcome);
    if (!outcome.isValid())
        return JXDBResult(new JXDBResultImp(connection, outcome));
    return db.executeSql(sql, connection);
}

void JXDBInserterImp::addValue(const JXDBValue& value)
{
    // Values beyond the known entries take their names from the table's columns. With three
    // entries and position_ 3, one entry is added, named after column 3, and the value goes there.
    while (entries_.entries() <= position_)
        appendEntry(table_.column(static_cast<unsigned>(entries_.entries())).name());
    entry(position_)->setValue(value);
    ++position_;
}

// Entries and their names stay, so a next row with values for the same columns matches the kept
// statement head.
void JXDBInserterImp::clearValues()
{
    for (JXCollectable* item : entries_)
        static_cast<JXDBInserterEntry*>(item)->clearValue();
    position_ = 0;
}

int JXDBInserterImp::hasSchema() const { return hasSchema_; }

// The first match wins, ignoring case. After finding the third of three columns position_ is 2;
// the next value goes there and position_ becomes 3. Without a match position_ does not move.
int JXDBInserterImp::position(const JXCString& name)
{
    for (unsigned i = 0; i < entries_.entries(); ++i) {
        if (entry(i)->name().isEqual(name, JXCString::IgnoreCase)) {
            position_ = i;
            return static_cast<int>(i);
        }
    }
    return -1;
}

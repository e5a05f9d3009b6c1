#ifndef JXDBINSERTERIMP_H
#define JXDBINSERTERIMP_H

#include <vector>

#include "JXCString.h"
#include "JXDBCompoundSelector.h"
#include "JXDBDatabase.h"
#include "JXDBInserterEntry.h"
#include "JXDBRefCounted.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBStatus.h"
#include "JXDBTable.h"
#include "JXOrdered.h"

class JXDBResult;

// Base of an access library's inserter. The entries (JXDBInserterEntry, owned) follow the columns
// of the schema given, else of the table's known schema, else they are made as values come. Values
// fill the entry at the current position, which then advances; position(name) moves it.
//
//   Insert Space table [Space ListOpen names ListClose] Space Values Space ListOpen v0 Comma v1 ... ListClose
//   Insert Space table [Space ListOpen names ListClose] Space selector-text
//
// Only entries that have a value are written; the column list is written when each of them has a
// name (always with a schema given). Each value is written by the virtual valueExpansion(value,
// position) with position the 0-based count of written values before it.
//
// Virtual operations in slot order (after the status's): asString, valueExpansion, table, status,
// selector, execute, addValue, clearValues, hasSchema, position.
class JXDBInserterImp : public JXDBStatus, public JXDBRefCounted {
public:
    explicit JXDBInserterImp(const JXDBTable& table);
    JXDBInserterImp(const JXDBTable& table, const JXDBSelector& selector);
    JXDBInserterImp(const JXDBTable& table, const JXDBCompoundSelector& selector);
    JXDBInserterImp(const JXDBTable& table, const JXDBSchema& columns);
    JXDBInserterImp(const JXDBTable& table, const JXDBSelector& selector, const JXDBSchema& columns);
    JXDBInserterImp(const JXDBTable& table, const JXDBCompoundSelector& selector, const JXDBSchema& columns);
    ~JXDBInserterImp() override;

    // The statement with the table's database's book; empty when a value has no literal (this
    // object's status then holds TypeConversion).
    virtual JXCString asString() const;
    // Default: the value's literal.
    virtual JXCString valueExpansion(const JXDBValue& value, unsigned position) const;
    virtual JXDBTable table() const;
    virtual JXDBStatus status() const;
    // The selector whose rows are inserted (unbound for a VALUES insert).
    virtual JXDBSelectorBase selector() const;
    // Default: asString run through the database's executeSql; a statement that could not be
    // written gives a result with that status and nothing is sent. The values stay.
    virtual JXDBResult execute(const JXDBConnection& connection);
    virtual void addValue(const JXDBValue& value);
    // Removes every value (entries of a known schema stay, without values); position back to 0.
    virtual void clearValues();
    virtual int hasSchema() const;
    // Makes entry `name` current and returns its index, or -1.
    virtual int position(const JXCString& name);

    // The entries, in column order (JXDBInserterEntry elements, owned by the inserter).
    JXOrdered& entries() noexcept { return entries_; }
    const JXOrdered& entries() const noexcept { return entries_; }
    JXDBInserterEntry* entry(unsigned i) const { return static_cast<JXDBInserterEntry*>(entries_.at(i)); }
    // The statement with `book`; records a refused name or literal in `status` when given.
    JXCString asString(const JXDBPhraseBook& book, JXDBStatus* status) const;

private:
    void startEntries(const JXDBSchema& columns);
    void appendEntry(const JXCString& name);
    bool writeValuesHead(JXCString& sql, const std::vector<const JXDBInserterEntry*>& given, const JXDBPhraseBook& book,
                         JXDBStatus& names) const;

    JXDBTable table_;
    // The table's database, whose book writes the values.
    JXDBDatabase database_;
    JXDBSelectorBase selector_;
    int hasSchema_;
    JXOrdered entries_;
    unsigned position_;
    // The head of the last VALUES statement written (up to the opening of its values), with the
    // book and the names it was written with: rows of the same columns reuse it, their names
    // checked once.
    mutable JXCString valuesHead_;
    mutable const JXDBPhraseBook* valuesHeadBook_ = nullptr;
    mutable std::vector<JXCString> valuesHeadNames_;
};

#endif

/*
 * Inserts a row whose large binary values travel apart from the INSERT statement. execute sorts
 * the entries by size and, when none is large, leaves the work to the core inserter. Otherwise it
 * fills largeValues_ and insertedValues_, runs the core's INSERT with placeholders and calls
 * insertLargeBlobs, which uses the two lists to find the row again and update it. Both lists
 * describe the latest execution, so insertLargeBlobs depends on execute having filled them.
 */
#include "JXDBSybCtLibInserterImp.h"

#include <memory>
#include <vector>

#include "JXDBAssignment.h"
#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBResult.h"
#include "JXDBUpdater.h"
#include "JXMessage.h"
#include "JXDBSybCtLibSystemHandle.h"

namespace {

// What a large value is replaced with in the INSERT, and found by afterwards.
const char Placeholder[] = "abcd";
const long DefaultTextThreshold = 102400;

// A connection whose system handle is not the Sybase one makes the cast give null, and the default
// threshold applies.
long textThresholdOf(const JXDBConnection& connection)
{
    JXDBSybCtLibSystemHandle::InUse handle(dynamic_cast<JXDBSybCtLibSystemHandle*>(connection.systemHandle()));
    return handle ? handle->textThreshold() : DefaultTextThreshold;
}

// The unique_ptr owns the entry until the list has taken it, so an append that throws does not
// leak it.
void append(JXOrdered& list, const JXCString& name, const JXDBValue& value)
{
    std::unique_ptr<JXDBInserterEntry> entry(new JXDBInserterEntry(name, value));
    list.append(entry.get());
    entry.release();
}

JXDBInserterEntry* entryAt(const JXOrdered& list, size_t i)
{
    return static_cast<JXDBInserterEntry*>(list.at(i));
}

}  // namespace

// The lists hold plain pointers, so their entries have to be destroyed explicitly.
JXDBSybCtLibInserterImp::~JXDBSybCtLibInserterImp()
{
    largeValues_.clearAndDestroy();
    insertedValues_.clearAndDestroy();
}

JXCString JXDBSybCtLibInserterImp::columnName(unsigned i, const JXDBConnection& connection)
{
    if (!entry(i)->name().isEmpty())
        return entry(i)->name();
    JXDBTable known = table();
    if (i < known.schema().entries())
        return known.schema()[i].name();
    // The table has not been looked up yet: a table object of its own asks the catalog, so that a
    // failed look-up leaves the inserter's table as it was.
    JXDBTable looked = known.database().table(known.name());
    looked.exists(connection);
    return looked.schema()[i].name();
}

JXDBResult JXDBSybCtLibInserterImp::execute(const JXDBConnection& connection)
{
    largeValues_.clearAndDestroy();
    insertedValues_.clearAndDestroy();
    const long threshold = textThresholdOf(connection);
    // sizeof counts the terminating zero, so 5 - 1 leaves the four characters.
    const JXDBValue placeholder(JXDBBlob(Placeholder, sizeof Placeholder - 1));

    // The entries given, with the column each fills, and which of them are large.
    std::vector<unsigned> given;
    std::vector<JXCString> names;
    std::vector<bool> large;
    bool anyLarge = false;
    for (unsigned i = 0; i < entries().entries(); ++i) {
        const JXDBInserterEntry* e = entry(i);
        if (!e->hasValue())
            continue;
        const JXDBValue& value = e->value();
        // The comparison is strict: with the default threshold a value of 102400 bytes still goes
        // into the INSERT, and one of 102401 is large.
        const bool isLarge = value.type() == JXDBValue::Blob && !value.isNull() &&
                             static_cast<long>(value.blobData()->length()) > threshold;
        // The position is kept because entries without a value are skipped: values at 0 and 2 give
        // {0, 2}, and columnName needs the 2 to find the right column.
        given.push_back(i);
        large.push_back(isLarge);
        anyLarge = anyLarge || isLarge;
    }
    if (!anyLarge)
        return JXDBInserterImp::execute(connection);

    // Small values need a column name too, since each becomes a term of the search for the row.
    // Names are settled before the INSERT so that a missing one leaves no half-written row.
    for (size_t k = 0; k < given.size(); ++k) {
        JXCString name = columnName(given[k], connection);
        if (name.isEmpty()) {
            JXDBStatus refused(JXMessage(JXDB_INVALIDUSAGE, "a large value's column is not known",
                                         "insert its values by column name"),
                               InvalidUsage);
            return JXDBResult(refused);
        }
        names.push_back(name);
    }
    for (size_t k = 0; k < given.size(); ++k) {
        const JXDBValue& value = entry(given[k])->value();
        if (large[k])
            append(largeValues_, names[k], value);
        append(insertedValues_, names[k], large[k] ? placeholder : value);
    }
    JXDBResult result;
    {
        // The values given are put back once the row is in, whatever happens meanwhile.
        struct Restore {
            JXDBSybCtLibInserterImp& inserter;
            const std::vector<unsigned>& given;
            std::vector<JXDBValue> originals;
            ~Restore()
            {
                // Runs over originals rather than given, so if an exception stops the swapping
                // halfway, just the values already saved are put back.
                for (size_t k = 0; k < originals.size(); ++k)
                    inserter.entry(given[k])->setValue(originals[k]);
            }
        } restore{*this, given, {}};
        for (size_t k = 0; k < given.size(); ++k) {
            JXDBInserterEntry* e = entry(given[k]);
            restore.originals.push_back(e->value());
            if (large[k])
                e->setValue(placeholder);
        }
        result = JXDBInserterImp::execute(connection);
    }
    if (!result.isValid())
        return result;
    return insertLargeBlobs(connection);
}

JXDBResult JXDBSybCtLibInserterImp::insertLargeBlobs(const JXDBConnection& connection)
{
    JXDBTable target = table();
    JXDBCriterion inserted;
    for (size_t i = 0; i < insertedValues_.entries(); ++i) {
        const JXDBInserterEntry* e = entryAt(insertedValues_, i);
        // Sybase does not accept = on text and image columns, so binary values are compared with
        // LIKE. For a large one the term holds the placeholder, which is what the row contains at
        // this point.
        JXDBColumn column = target[e->name()];
        // A null is matched with IS NULL (the core writes it so for == and like).
        JXDBCriterion term = e->value().type() == JXDBValue::Blob ? column.like(JXDBExpr(e->value(), 1))
                                                                  : column == JXDBExpr(e->value(), 1);
        inserted = inserted && term;
    }
    JXDBUpdater updater = target.updater();
    for (size_t i = 0; i < largeValues_.entries(); ++i) {
        const JXDBInserterEntry* e = entryAt(largeValues_, i);
        updater.set(target[e->name()].assign(e->value()));
    }
    updater.where(inserted);
    JXDBResult written = updater.execute(connection);
    // An UPDATE that matches no row is no error to the server, but here it would mean the
    // placeholder stayed in the table, so it is turned into a failure.
    if (written.isValid() && written.rowCount() == 0) {
        JXDBStatus lost(JXMessage(JXDB_SERVERERROR, "JXDBUpdate :: Blob update failed ", "Unexpectedly"), VendorLib);
        return JXDBResult(lost);
    }
    return written;
}

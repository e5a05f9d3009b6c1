/*
 * Runs an INSERT in which one value may be too long for a literal. While the text is written,
 * valueExpansion() puts a numbered placeholder wherever needsPlaceHolder() asks for one. execute()
 * parses that text, walks the entries again with the same numbering, binds the long value and runs
 * the statement. Both walks must count alike, or the value is bound to a placeholder that is not
 * there.
 */
#include "JXDBOracleInserterImp.h"

#include <string>

#include "JXDBOracleCallInterface.h"
#include "JXDBOracleResultImp.h"
#include "JXDBOracleSystemHandle.h"
#include "JXDBOracleValue.h"
#include "JXDBResult.h"
#include "JXMessage.h"

JXDBOracleInserterImp::~JXDBOracleInserterImp() = default;

int JXDBOracleInserterImp::needsPlaceHolder(const JXDBValue& value) const
{
    return JXDBOracleValue::isLongValue(value) ? 1 : 0;
}

JXCString JXDBOracleInserterImp::valueExpansion(const JXDBValue& value, unsigned position) const
{
    if (needsPlaceHolder(value))
        return JXCString(":" + std::to_string(position));
    return JXDBInserterImp::valueExpansion(value, position);
}

JXDBResult JXDBOracleInserterImp::execute(const JXDBConnection& connection)
{
    if (!connection.isValid())
        return JXDBResult(new JXDBResultImp(connection, connection.status()));
    JXCString sql = asString();
    // Each run carries its own outcome; a value without a literal was recorded on the inserter.
    JXDBStatus status = *this;
    if (status.isValid()) {
        JXDBOracleCallInterface::parse(1, sql, connection, &status);
        const bool parsed = status.isValid();
        JXDBOracleSystemHandle* handle = JXDBOracleCallInterface::session(connection);
        // The positions are those asString gave: the count of values before, each entry without a
        // value taking none.
        unsigned position = 0;
        bool longValueMet = false;
        // A failed bind stays in the status, and the walk goes on.
        for (unsigned i = 0; parsed && i < entries().entries(); ++i) {
            const JXDBInserterEntry* given = entry(i);
            if (!given->hasValue())
                continue;
            const JXDBValue& value = given->value();
            if (needsPlaceHolder(value)) {
                if (longValueMet) {
                    JXDBStatus refused;
                    refused.setError(NotSupported, 0,
                                     JXMessage(JXDB_NOTSUPPORTED, "Insert of multiple LONG columns", "ORACLE"), 0, 0);
                    return JXDBResult(new JXDBResultImp(connection, refused));
                }
                longValueMet = true;
                if (const JXCString* text = value.stringData())
                    JXDBOracleCallInterface::bindString(text, static_cast<int>(position), handle, &status);
                else
                    JXDBOracleCallInterface::bindBlob(value.blobData(), static_cast<int>(position), handle, &status);
            }
            // Short values count too, although they are not bound. With the entries 7, one without
            // a value, and a string of 3000 bytes, the 7 has position 0 and the string position 1,
            // written as :1.
            ++position;
        }
        if (status.isValid())
            JXDBOracleCallInterface::execute(connection, &status);
    }
    // Cleared only after the run, because the bind calls were given pointers to the values' own
    // data.
    clearValues();
    return JXDBResult(new JXDBOracleResultImp(connection, status));
}

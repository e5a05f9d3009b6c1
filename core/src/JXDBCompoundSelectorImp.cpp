/*
 * Writes two selectors as one statement, joined by the phrase that key_ names and followed by the
 * ordering of the whole. On any failure the text is empty and the reason goes into the status that
 * renderStatus gives.
 */
#include "JXDBCompoundSelectorImp.h"

#include "JXDBStatusRecord.h"

// The database comes from the left operand alone.
JXDBCompoundSelectorImp::JXDBCompoundSelectorImp(const JXDBSelectorBase& left, JXDBPhraseBook::JXDBPhraseKey key,
                                                 const JXDBSelectorBase& right)
    : JXDBSelectorBaseImp(left.database()), left_(left), key_(key), right_(right)
{
}

JXDBCompoundSelectorImp::~JXDBCompoundSelectorImp() = default;

JXCString JXDBCompoundSelectorImp::asString(const JXDBPhraseBook& book) const
{
    typedef JXDBPhraseBook Book;
    JXDBStatus* status = renderStatus();
    // An operand that cannot be written makes the whole statement unwritable.
    JXCString leftText = left_.asString(book);
    // Copied at once, so that writing the right operand cannot change what is reported for the
    // left.
    JXDBStatus leftStatus = left_.status();
    JXCString rightText = right_.asString(book);
    JXDBStatus rightStatus = right_.status();
    // The left operand is checked first, so its error is the one recorded when both fail.
    for (const JXDBStatus* operand : {&leftStatus, &rightStatus}) {
        if (!operand->isValid()) {
            jxdbRecordError(*status, *operand);
            return JXCString();
        }
    }
    // No parentheses around the operands: several servers refuse them.
    JXCString sql(leftText);
    sql.append(book[Book::Space]).append(book[key_]).append(book[Book::Space]).append(rightText);
    // The ordering reports into a status of its own, as its failure must discard text that is
    // already complete.
    JXDBStatus ordering;
    appendOrderBy(sql, book, 0, &ordering);
    if (!ordering.isValid()) {
        jxdbRecordError(*status, ordering);
        return JXCString();
    }
    return sql;
}

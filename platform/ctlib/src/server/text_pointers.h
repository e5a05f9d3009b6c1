// Text pointers and time stamps of text and image values, and the writes made through them.
// A pointer names the row and column of a value: the database (its dbid), the table (its id in
// sysobjects), the column (its colid) and the row (its rowid); a NULL value has none, as on the
// server, until the column is written. The time stamp is a fingerprint of the value, so that it
// changes whenever the value does.
#ifndef CTLIB_SERVER_TEXT_POINTERS_H
#define CTLIB_SERVER_TEXT_POINTERS_H

#include <string>

#include "ctpublic.h"
#include "server/session.h"

namespace ctlib {

class ResultSet;

// The I/O descriptor of column `column` of the result's current row; false (with why) for a
// column that is not text or image.
bool describeText(Session& session, const ResultSet& rows, int column, CS_IODESC& out, std::string& why);

// Writes `value` whole into the row and column the descriptor's text pointer names, when the
// value there still has the descriptor's time stamp.
Outcome writeText(Session& session, const CS_IODESC& descriptor, const std::string& value);

}  // namespace ctlib

#endif

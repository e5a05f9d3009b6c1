// Row identities: the 16 bytes of a cursor's rid and of external type 11, and their 18-character
// text (the ROWID pseudo-column). A ROWID names its table by the table's object number, which the
// server never gives twice, and its row by the row's number in the table.
//
//   bytes 0-3    object number (most significant byte first)
//   bytes 4-11   row number (most significant byte first)
//   bytes 12-15  check word over bytes 0-11: sixteen bytes that are not a ROWID (zeros, garbage)
//                are refused as "invalid ROWID"
//   text         6 characters of the object number and 12 of the row number in the digits
//                A-Z a-z 0-9 + / (six bits each, most significant first)
#ifndef OCI7_ROWID_H
#define OCI7_ROWID_H

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "errors.h"

namespace oci7 {

const size_t kRowIdSize = 16;
const size_t kRowIdTextSize = 18;

struct RowId {
    uint32_t object = 0;
    int64_t row = 0;
};

void encodeRowId(const RowId& id, unsigned char out[kRowIdSize]);
bool decodeRowId(const unsigned char* bytes, size_t length, RowId& out);
std::string rowIdText(const RowId& id);
bool parseRowIdText(const char* text, size_t length, RowId& out);

// OCI7_ROWID_ROW(rowid, object): the row number of a ROWID given as 16 bytes or as its text,
// ORA-01410 when it is no ROWID or names another object than `object` (NULL: a table without
// row identities); NULL for NULL. OCI7_ROWID_TEXT(object, row): the text, NULL without object.
Failure installRowIdFunctions(sqlite3* db);

}  // namespace oci7

#endif

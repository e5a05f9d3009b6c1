// Values of a declared type outside any column: procedure parameters and the values assigned to
// them, converted as the server converts a value it stores (exact numerics by numeric_columns.h,
// declared lengths cut, date-times in their stored form).
#ifndef CTLIB_SERVER_TYPED_VALUES_H
#define CTLIB_SERVER_TYPED_VALUES_H

#include <string>

#include "cspublic.h"
#include "datum.h"
#include "server/sql_value.h"
#include "server/types.h"

namespace ctlib {

// What a value of `type` is of `value`; false with the server's message number and text.
bool coerceValue(const SqlValue& value, const TypeDecl& type, SqlValue& out, CS_INT& number, std::string& text);
// A client's value (ct_param) as the server reads it.
SqlValue fromDatum(const Datum& datum);
// A value as messages and print write it (numbers plainly, binary in hex).
std::string valueText(const SqlValue& value);

}  // namespace ctlib

#endif

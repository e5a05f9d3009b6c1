// The server's messages: Sybase numbers, severities and texts for what SQLite reports.
#ifndef CTLIB_SERVER_SERVER_ERRORS_H
#define CTLIB_SERVER_SERVER_ERRORS_H

#include <string>

#include "messages.h"

namespace ctlib {

// A message raised by the server's own SQL functions travels through SQLite as
// "ctlib:<number>:<text>"; this builds that text.
std::string functionError(int number, const std::string& text);

// The message for an SQLite failure (extended result code and message) of a statement whose
// first word is `verb` ("drop", "insert", ...).
ServerMessage messageForSqliteError(int code, const std::string& text, const std::string& verb);
// Whether an SQLite message is a syntax error (which ends a batch before it runs).
bool isSyntaxError(int code, const std::string& text);

}  // namespace ctlib

#endif

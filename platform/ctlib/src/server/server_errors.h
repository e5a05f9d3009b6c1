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
// Whether an SQLite result code says a database file cannot be read as one (corrupt, not a
// database, unreadable).
bool isFileFailure(int code);

// Server message 926: the database's file is corrupt or unreadable (reason: SQLite's words).
ServerMessage unreadableDatabase(const std::string& database, const std::string& reason);

// A name as a message quotes it: cut to 128 bytes (with "..."), so that no message carries
// megabytes of a name. boundedText does the same for longer texts (such as SQLite's own).
std::string boundedName(const std::string& name);
std::string boundedText(const std::string& text, size_t limit = 512);

}  // namespace ctlib

#endif

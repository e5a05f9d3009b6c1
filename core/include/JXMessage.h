#ifndef JXMESSAGE_H
#define JXMESSAGE_H

#include "JXCString.h"

// The core's message catalog: one entry per kind of status message. As a rule a status code takes
// the entry of its own name; JXDB_SERVERMESSAGE is for informational server messages.
enum JXDBCatalogEntry {
    JXDB_OK,
    JXDB_NOMEM,
    JXDB_TYPECONVERSION,
    JXDB_SERVERERROR,
    JXDB_SERVERMESSAGE,
    JXDB_VENDORLIB,
    JXDB_NOTCONNECTED,
    JXDB_ENDOFFETCH,
    JXDB_INVALIDUSAGE,
    JXDB_INVALIDPOSITION,
    JXDB_NOTSUPPORTED,
    JXDB_NOTFOUND,
    JXDB_MISSING
};

// The catalog text of `entry` on its own, e.g. "Not supported"; "" for an unknown entry.
const char* JXCatalogText(JXDBCatalogEntry entry) noexcept;

// A message built from a catalog entry and up to two argument texts: the entry's text, then
// ": " and the first argument, then " (" the second argument ")". Empty arguments are left out,
// so JXMessage(JXDB_NOTSUPPORTED, "Type conversion", "Oracle") is
// "Not supported: Type conversion (Oracle)". Argument texts are copied as they stand (no format).
JXCString JXMessage(JXDBCatalogEntry entry);
JXCString JXMessage(JXDBCatalogEntry entry, const JXCString& text1);
JXCString JXMessage(JXDBCatalogEntry entry, const JXCString& text1, const JXCString& text2);

#endif

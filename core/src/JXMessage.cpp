/*
 * Builds the text for a catalog entry from fixed English words and up to two details. The overload
 * with one detail passes an empty second one on, so that the punctuation is decided in one place.
 */
#include "JXMessage.h"

const char* JXCatalogText(JXDBCatalogEntry entry) noexcept {
    switch (entry) {
    case JXDB_OK: return "Ok";
    case JXDB_NOMEM: return "Out of memory";
    case JXDB_TYPECONVERSION: return "Type conversion failed";
    case JXDB_SERVERERROR: return "Server error";
    case JXDB_SERVERMESSAGE: return "Server message";
    case JXDB_VENDORLIB: return "Vendor library error";
    case JXDB_NOTCONNECTED: return "Not connected";
    case JXDB_ENDOFFETCH: return "End of fetch";
    case JXDB_INVALIDUSAGE: return "Invalid usage";
    case JXDB_INVALIDPOSITION: return "Invalid position";
    case JXDB_NOTSUPPORTED: return "Not supported";
    case JXDB_NOTFOUND: return "Not found";
    case JXDB_MISSING: return "Missing";
    }
    // Reached by values outside the cases above; without a default label, compilers can warn when
    // an enumerator has no case.
    return "";
}

JXCString JXMessage(JXDBCatalogEntry entry) { return JXCString(JXCatalogText(entry)); }

JXCString JXMessage(JXDBCatalogEntry entry, const JXCString& text1) { return JXMessage(entry, text1, JXCString()); }

JXCString JXMessage(JXDBCatalogEntry entry, const JXCString& text1, const JXCString& text2) {
    JXCString message(JXCatalogText(entry));
    // An empty detail brings no punctuation: JXDB_NOTFOUND with "PEOPLE" and "ID" gives "Not
    // found: PEOPLE (ID)".
    if (!text1.isEmpty()) message.append(": ").append(text1);
    if (!text2.isEmpty()) message.append(" (").append(text2).append(')');
    return message;
}

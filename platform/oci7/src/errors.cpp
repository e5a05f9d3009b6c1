// Error texts follow the server's own numbering and wording. A call that runs out of memory
// answers 1019 (kOutOfMemory), as the vendor's client does when an allocation on its side fails;
// one that meets any other fault of the library answers 600. Both texts are static, so oerhms
// gives them without memory to spare.
#include "errors.h"

#include <ocidfn.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

namespace oci7 {

namespace {

// Pairs an error number with a string literal. Literals live as long as the process, so a lookup
// can hand out the pointer without copying or allocating.
struct MessageRow {
    int code;
    const char* text;
};

// The rows are not strictly in number order (990 stands before 988, 1410 before 1405), so they can
// only be searched from the start, not by halving. A new row may go anywhere, but should a number
// appear twice, the first row wins.
const MessageRow kMessages[] = {
    {0, "ORA-00000: normal, successful completion"},
    {1, "ORA-00001: unique constraint violated"},
    {54, "ORA-00054: resource busy and acquire with NOWAIT specified"},
    {600, "ORA-00600: internal error code"},
    {900, "ORA-00900: invalid SQL statement"},
    {901, "ORA-00901: invalid CREATE command"},
    {902, "ORA-00902: invalid datatype"},
    {903, "ORA-00903: invalid table name"},
    {904, "ORA-00904: invalid column name"},
    {905, "ORA-00905: missing keyword"},
    {906, "ORA-00906: missing left parenthesis"},
    {907, "ORA-00907: missing right parenthesis"},
    {909, "ORA-00909: invalid number of arguments"},
    {910, "ORA-00910: specified length too long for its datatype"},
    {911, "ORA-00911: invalid character"},
    {913, "ORA-00913: too many values"},
    {918, "ORA-00918: column ambiguously defined"},
    {922, "ORA-00922: missing or invalid option"},
    {923, "ORA-00923: FROM keyword not found where expected"},
    {925, "ORA-00925: missing INTO keyword"},
    {926, "ORA-00926: missing VALUES keyword"},
    {933, "ORA-00933: SQL command not properly ended"},
    {936, "ORA-00936: missing expression"},
    {938, "ORA-00938: not enough arguments for function"},
    {942, "ORA-00942: table or view does not exist"},
    {947, "ORA-00947: not enough values"},
    {950, "ORA-00950: invalid DROP option"},
    {955, "ORA-00955: name is already used by an existing object"},
    {957, "ORA-00957: duplicate column name"},
    {969, "ORA-00969: missing ON keyword"},
    {987, "ORA-00987: missing or invalid username(s)"},
    {990, "ORA-00990: missing or invalid privilege"},
    {988, "ORA-00988: missing or invalid password(s)"},
    {1001, "ORA-01001: invalid cursor"},
    {1002, "ORA-01002: fetch out of sequence"},
    {1003, "ORA-01003: no statement parsed"},
    {1005, "ORA-01005: null password given; logon denied"},
    {1007, "ORA-01007: variable not in select list"},
    {1008, "ORA-01008: not all variables bound"},
    {1012, "ORA-01012: not logged on"},
    {1017, "ORA-01017: invalid username/password; logon denied"},
    {1019, "ORA-01019: unable to allocate memory in the user side"},
    {1031, "ORA-01031: insufficient privileges"},
    {1036, "ORA-01036: illegal variable name/number"},
    {1086, "ORA-01086: savepoint never established"},
    {1114, "ORA-01114: IO error writing block to file"},
    {1115, "ORA-01115: IO error reading block from file"},
    {1116, "ORA-01116: error in opening database file"},
    {1400, "ORA-01400: mandatory (NOT NULL) column is missing or NULL during insert"},
    {1401, "ORA-01401: inserted value too large for column"},
    {1403, "ORA-01403: no data found"},
    {1410, "ORA-01410: invalid ROWID"},
    {1405, "ORA-01405: fetched column value is NULL"},
    {1406, "ORA-01406: fetched column value was truncated"},
    {1418, "ORA-01418: specified index does not exist"},
    {1422, "ORA-01422: exact fetch returns more than requested number of rows"},
    {1426, "ORA-01426: numeric overflow"},
    {1438, "ORA-01438: value larger than specified precision allows for this column"},
    {1455, "ORA-01455: converting column overflows integer datatype"},
    {1749, "ORA-01749: you may not GRANT/REVOKE privileges to/from yourself"},
    {1750, "ORA-01750: UPDATE/REFERENCES may only be REVOKEd from the whole table, not by column"},
    {1917, "ORA-01917: user or role does not exist"},
    {1927, "ORA-01927: cannot REVOKE privileges you did not grant"},
    {2204, "ORA-02204: ALTER, INDEX and EXECUTE not allowed for views"},
    {2224, "ORA-02224: EXECUTE privilege not allowed for tables"},
    {2225, "ORA-02225: only EXECUTE and DEBUG privileges are valid for procedures"},
    {1732, "ORA-01732: data manipulation operation not legal on this view"},
    {1724, "ORA-01724: floating point precision is out of range (1 to 126)"},
    {1727, "ORA-01727: numeric precision specifier is out of range (1 to 38)"},
    {1740, "ORA-01740: missing double quote in identifier"},
    {1741, "ORA-01741: illegal zero-length identifier"},
    {1756, "ORA-01756: quoted string not properly terminated"},
    {1719, "ORA-01719: outer join operator (+) not allowed in operand of OR or IN"},
    {1722, "ORA-01722: invalid number"},
    {1758, "ORA-01758: table must be empty to add mandatory (NOT NULL) column"},
    {1861, "ORA-01861: literal does not match format string"},
    {2260, "ORA-02260: table can have only one primary key"},
    {1465, "ORA-01465: invalid hex number"},
    {1432, "ORA-01432: public synonym to be dropped does not exist"},
    {1434, "ORA-01434: private synonym to be dropped does not exist"},
    {1775, "ORA-01775: looping chain of synonyms"},
    {2019, "ORA-02019: connection description for remote database not found"},
    {1578, "ORA-01578: ORACLE data block corrupted"},
    {1468, "ORA-01468: a predicate may reference only one outer-joined table"},
    {2290, "ORA-02290: check constraint violated"},
    {2291, "ORA-02291: integrity constraint violated - parent key not found"},
    {4043, "ORA-04043: object does not exist"},
    {6502, "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
    {6550, "ORA-06550: PL/SQL compilation error"},
    {6564, "ORA-06564: object does not exist"},
    {20003, "ORA-20003: object cannot be described"},
    {21000, "ORA-21000: error number argument to raise_application_error is out of range"},
    {3114, "ORA-03114: not connected to ORACLE"},
    {12983, "ORA-12983: cannot drop all columns in a table"},
    {12154, "ORA-12154: TNS:could not resolve service name"},
};

// Compares no more than the prefix's length. A text shorter than the prefix differs at its
// terminator, so it simply fails to match and is not read past its end.
bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Names longer than this are shown by their start and their end.
const size_t kMaxShownName = 160;

}  // namespace

// Scans the table from the top and returns the row's own literal, which the caller must not free.
// A number without a row gives null, so test the result before making a string of it.
const char* messageText(int code) {
    for (const MessageRow& row : kMessages) {
        if (row.code == code) return row.text;
    }
    return nullptr;
}

// Builds on the plain lookup, turning its null into an empty text because a std::string must not
// be made from a null pointer. The texts of 1114, 1115 and 1116 already end in the word "file", so
// the quoted name just follows them; the block corruption text does not, so " in file " is put
// between.
std::string messageText(int code, const std::string& file) {
    const char* text = messageText(code);
    std::string message = text ? text : "";
    if (file.empty()) return message;
    return message + (code == OCI7_BLOCK_CORRUPTED ? " in file " : " ") + quotedName(file);
}

// These are the codes oracleCodeForSqlite gives for SQLite's open, read, write, full, read-only
// and corruption results. A new file-related code has to be added here as well to be recognised as
// one.
bool isFileError(int code) {
    return code == OCI7_IO_ERROR || code == OCI7_READ_ERROR || code == OCI7_OPEN_ERROR ||
           code == OCI7_BLOCK_CORRUPTED;
}

std::string quotedName(const std::string& name) {
    std::string shown = name;
    // A name of exactly 160 bytes stays whole. A longer one keeps its first 78 bytes and its last
    // 79, which with the three dots makes 160 again, or 162 with the quotes. Keeping the end
    // preserves the file name of a long path.
    if (shown.size() > kMaxShownName)
        shown = shown.substr(0, kMaxShownName / 2 - 2) + "..." + shown.substr(shown.size() - (kMaxShownName / 2 - 1));
    // The cast matters where char is signed: bytes from 0x80 up would be negative, count as below
    // 0x20 and turn every accented letter into question marks. Each byte is replaced by one byte,
    // so the length stays as cut above.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return "'" + shown + "'";
}

// The dots come on top of the limit, so a cut text is limit + 3 bytes long: "abcdefgh" with limit
// 5 gives "abcde...".
std::string boundedText(const std::string& text, size_t limit) {
    return text.size() <= limit ? text : text.substr(0, limit) + "...";
}

// Goes from the most exact evidence to the least: the full extended code, then its primary code,
// then the wording of the message. Call it only for a failure, since a success code would fall
// through to the end and come back as an error too. The code must be the extended one, or the
// constraint kinds and read errors cannot be told apart.
int oracleCodeForSqlite(int extendedCode, const char* message) {
    // The string searches below need a valid pointer, so a missing message becomes an empty one
    // that matches none of them.
    const char* m = message ? message : "";
    switch (extendedCode) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return OCI7_UNIQUE_VIOLATED;
        case SQLITE_CONSTRAINT_NOTNULL:
            return OCI7_MISSING_OR_NULL;
        case SQLITE_CONSTRAINT_CHECK:
            // The server's own checks of declared types are named OCI7$...
            if (std::strstr(m, "OCI7$LEN")) return OCI7_VALUE_TOO_LARGE;
            if (std::strstr(m, "OCI7$NUM")) return OCI7_INVALID_NUMBER;
            if (std::strstr(m, "OCI7$DATE")) return OCI7_DATE_FORMAT_MISMATCH;
            return OCI7_CHECK_VIOLATED;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return 2291;
        default:
            break;
    }
    // Read failures must be picked out before the mask below, which would reduce them to plain
    // SQLITE_IOERR: SQLITE_IOERR_READ is 266, and 266 & 0xff is 10.
    switch (extendedCode) {
        case SQLITE_IOERR_READ:
        case SQLITE_IOERR_SHORT_READ:
            return OCI7_READ_ERROR;
        default:
            break;
    }
    // The low byte of an extended code is its primary code, so variants need no cases of their
    // own: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (extendedCode & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return OCI7_RESOURCE_BUSY;
        case SQLITE_CANTOPEN:
            return OCI7_OPEN_ERROR;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return OCI7_BLOCK_CORRUPTED;
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_READONLY:
            return OCI7_IO_ERROR;
        // Catches the constraint kinds not singled out in the first switch, such as one raised by
        // a trigger, and a bare SQLITE_CONSTRAINT without extended detail.
        case SQLITE_CONSTRAINT:
            return OCI7_CHECK_VIOLATED;
        case SQLITE_TOOBIG:
            return OCI7_VALUE_TOO_LARGE;
        case SQLITE_RANGE:
            return OCI7_ILLEGAL_VARIABLE;
        default:
            break;
    }
    // The server's own functions report their error number in the message.
    if (startsWith(m, "ORA-")) return std::atoi(m + 4);
    // From here on the code is too general and SQLite's English wording decides, so these texts
    // depend on the library keeping its phrases. The first match wins. Phrases that open a message
    // are tested at its start; those that follow a name, as in "table T already exists", are
    // searched for anywhere.
    if (startsWith(m, "no such table") || startsWith(m, "no such view")) return OCI7_NO_SUCH_TABLE;
    if (startsWith(m, "no such column")) return OCI7_INVALID_COLUMN;
    if (startsWith(m, "no such function")) return OCI7_INVALID_COLUMN;
    if (startsWith(m, "no such index")) return OCI7_INDEX_NOT_FOUND;
    if (startsWith(m, "ambiguous column name")) return OCI7_COLUMN_AMBIGUOUS;
    if (startsWith(m, "duplicate column name")) return OCI7_DUPLICATE_COLUMN;
    if (startsWith(m, "no such savepoint")) return 1086;
    // SQLite says "use DROP TABLE to delete table T" when DROP VIEW names a table, and the reverse
    // for a view. Either way no object of the requested kind exists, so the answer is the one for
    // a missing table.
    if (startsWith(m, "use DROP")) return OCI7_NO_SUCH_TABLE;
    if (std::strstr(m, "Cannot add a NOT NULL column")) return 1758;
    if (std::strstr(m, "no other columns exist")) return 12983;
    if (std::strstr(m, "already exists")) return OCI7_NAME_IN_USE;
    if (std::strstr(m, "has more than one primary key")) return 2260;
    if (std::strstr(m, "values for") && std::strstr(m, "columns")) return 947;
    if (std::strstr(m, "wrong number of arguments")) return 909;
    // A schema qualifier that names no attached database answers like a missing table.
    if (startsWith(m, "unknown database")) return OCI7_NO_SUCH_TABLE;
    if (std::strstr(m, "syntax error") || std::strstr(m, "incomplete input")) return OCI7_INVALID_SQL;
    if (std::strstr(m, "may not be modified") || std::strstr(m, "cannot modify")) return 1732;
    if (std::strstr(m, "not authorized")) return OCI7_INSUFFICIENT_PRIVILEGES;
    return OCI7_INVALID_SQL;
}

}  // namespace oci7

/*
 * Turns the different spellings of a column type (DDL tokens, catalog rows, SQLite declared types)
 * into one OracleType and derives names, storage, collation and sizes from it. The parser is
 * strict and reports errors, while the catalog and declared readers always return a type. FLOAT
 * has no code of its own: it is NUMBER_TYPE with scale -127, and precision 0 marks a NUMBER
 * without limits. The deriving methods test for both values, so a new way to build a type must
 * keep to them.
 */
#include "oracle_types.h"

#include <ocidfn.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "rowid.h"

namespace oci7 {

const char* const kNumberCollation = "OCI7_NUMBER";

namespace {

const int kMaxVarchar2 = 2000;
const int kMaxChar = 255;
const int kMaxRaw = 255;
const int kNumberStorage = 22;

// Reads "(n)" or "(n,m)" with optional minus signs, appending the values to sizes. With maxCount
// 2, "(10,-2)" gives 10 and -2. On failure pos may already have moved and sizes may be partly
// filled, so callers give up at once.
bool readSize(const std::vector<Token>& t, size_t& pos, std::vector<int>& sizes, size_t maxCount) {
    if (pos >= t.size() || !t[pos].isSymbol("(")) return false;
    ++pos;
    while (pos < t.size()) {
        bool negative = false;
        if (t[pos].isSymbol("-")) {
            negative = true;
            ++pos;
        }
        if (pos >= t.size() || t[pos].kind != TokenKind::Number) return false;
        int v = std::atoi(t[pos].text.c_str());
        sizes.push_back(negative ? -v : v);
        ++pos;
        // A comma is consumed only while there is room for another value. With maxCount 1,
        // "(10,2)" leaves the loop at the comma and then fails the test for ")".
        if (pos < t.size() && t[pos].isSymbol(",") && sizes.size() < maxCount) {
            ++pos;
            continue;
        }
        break;
    }
    if (pos >= t.size() || !t[pos].isSymbol(")")) return false;
    ++pos;
    return true;
}

}  // namespace

// Takes the length as given; parseOracleType checks the range before it calls this.
OracleType varchar2Type(int length) {
    OracleType t;
    t.code = VARCHAR2_TYPE;
    t.length = length;
    return t;
}

// Scale -127 makes the result a FLOAT and precision 0 a plain NUMBER. The length is the same 22
// whatever the precision.
OracleType numberType(int precision, int scale) {
    OracleType t;
    t.code = NUMBER_TYPE;
    t.length = kNumberStorage;
    t.precision = precision;
    t.scale = scale;
    return t;
}

OracleType dateType() {
    OracleType t;
    t.code = DATE_TYPE;
    t.length = OCI7_DATE_SIZE;
    return t;
}

OracleType rowidType() {
    OracleType t;
    t.code = ROWID_TYPE;
    t.length = kRowIdTextSize;
    return t;
}

std::string OracleType::text() const {
    switch (code) {
        case VARCHAR2_TYPE:
            return "VARCHAR2(" + std::to_string(length) + ")";
        case CHAR_TYPE:
            return "CHAR(" + std::to_string(length) + ")";
        case RAW_TYPE:
            return "RAW(" + std::to_string(length) + ")";
        case NUMBER_TYPE:
            // FLOAT shares its code with NUMBER, so it must be told apart first; otherwise
            // FLOAT(126) would come out as "NUMBER(126,-127)".
            if (scale == -127) return "FLOAT(" + std::to_string(precision) + ")";
            if (precision == 0) return "NUMBER";
            return "NUMBER(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
        default:
            return catalogName();
    }
}

// Apart from "UNDEFINED", these are the names typeFromCatalog accepts, so the two lists must
// change together or a stored type will not read back as itself.
const char* OracleType::catalogName() const {
    switch (code) {
        case VARCHAR2_TYPE: return "VARCHAR2";
        case NUMBER_TYPE: return scale == -127 ? "FLOAT" : "NUMBER";
        case LONG_TYPE: return "LONG";
        case ROWID_TYPE: return "ROWID";
        case DATE_TYPE: return "DATE";
        case RAW_TYPE: return "RAW";
        case LONGRAW_TYPE: return "LONG RAW";
        case CHAR_TYPE: return "CHAR";
        case MLSLABEL_TYPE: return "MLSLABEL";
        default: return "UNDEFINED";
    }
}

const char* OracleType::storageType() const {
    switch (code) {
        // FLOAT gives REAL, NUMBER(10,0) gives INTEGER, and NUMBER(10,2), NUMBER(38,0) and plain
        // NUMBER give TEXT. Text affinity keeps digits that SQLite would lose by converting a long
        // decimal to a double.
        case NUMBER_TYPE: return !exactNumber() ? "REAL" : keptAsInteger() ? "INTEGER" : "TEXT";
        case RAW_TYPE:
        case LONGRAW_TYPE: return "BLOB";
        default: return "TEXT";  // dates too: stored as "YYYY-MM-DD HH:MM:SS"
    }
}

// Only numbers stored as TEXT need the collation: compared as plain text, "10" would sort before
// "9". INTEGER and REAL values already compare by value in SQLite.
const char* OracleType::collation() const { return exactNumber() && !keptAsInteger() ? kNumberCollation : ""; }

int OracleType::byteLimit() const {
    return code == VARCHAR2_TYPE || code == CHAR_TYPE || code == RAW_TYPE ? length : 0;
}

int OracleType::displaySize() const {
    switch (code) {
        case VARCHAR2_TYPE:
        case CHAR_TYPE: return length;
        // RAW takes two characters a byte, so RAW(16) gives 32.
        case RAW_TYPE: return 2 * length;
        // NUMBER(10,2) gives 12. FLOAT is excluded because its precision is not a count of decimal
        // digits; it gets 40, as does a NUMBER without precision.
        case NUMBER_TYPE: return precision > 0 && scale != -127 ? precision + 2 : 40;
        case DATE_TYPE: return 9;
        case ROWID_TYPE: return 18;
        default: return 0;
    }
}

// Consumes the type name first, then picks a branch by name, and each branch reads its own size or
// second word. A failure can leave pos anywhere inside the type, so a caller that wants to try
// something else must restore it.
Failure parseOracleType(const std::vector<Token>& t, size_t& pos, OracleType& out) {
    if (pos >= t.size() || t[pos].kind != TokenKind::Word) return {902, "type name expected"};
    const std::string name = t[pos].text;
    ++pos;
    std::vector<int> sizes;
    auto hasParen = [&]() { return pos < t.size() && t[pos].isSymbol("("); };
    auto sized = [&](size_t maxCount) -> Failure {
        if (!readSize(t, pos, sizes, maxCount)) return {907, "bad size of " + name};
        return {};
    };
    OracleType r;
    // CHARACTER VARYING is tested here, before plain CHARACTER in the next branch, which would
    // otherwise take it as a fixed CHAR and leave VARYING unread.
    if (name == "VARCHAR2" || name == "VARCHAR" || (name == "CHARACTER" && pos < t.size() && t[pos].isWord("VARYING"))) {
        if (name == "CHARACTER") ++pos;
        if (!hasParen()) return {906, name + " needs a size"};
        if (Failure f = sized(1)) return f;
        if (sizes[0] < 1 || sizes[0] > kMaxVarchar2) return {910, name + " size out of range"};
        r = varchar2Type(sizes[0]);
    } else if (name == "CHAR" || name == "CHARACTER") {
        // CHAR without a size is one byte long, unlike VARCHAR2 and RAW, where a missing size is
        // an error.
        int n = 1;
        if (hasParen()) {
            if (Failure f = sized(1)) return f;
            n = sizes[0];
        }
        if (n < 1 || n > kMaxChar) return {910, "CHAR size out of range"};
        r.code = CHAR_TYPE;
        r.length = n;
    } else if (name == "NUMBER" || name == "DECIMAL" || name == "NUMERIC" || name == "DEC") {
        int p = 0;
        int s = 0;
        if (hasParen()) {
            if (Failure f = sized(2)) return f;
            p = sizes[0];
            s = sizes.size() > 1 ? sizes[1] : 0;
            // A negative scale is allowed, as in NUMBER(5,-2). The FLOAT marker -127 lies outside
            // the accepted -84 to 127, so no NUMBER(p,s) in the DDL can turn into a FLOAT.
            if (p < 1 || p > 38 || s < -84 || s > 127) return {1727, "numeric precision out of range"};
        } else if (name != "NUMBER") {
            // DECIMAL, NUMERIC and DEC without a size become NUMBER(38,0), while NUMBER keeps
            // precision 0 and so has no limits.
            p = 38;
        }
        r = numberType(p, s);
    } else if (name == "INTEGER" || name == "INT" || name == "SMALLINT") {
        r = numberType(38, 0);
    } else if (name == "FLOAT") {
        // FLOAT precision counts binary digits. Without a size it is 126, the same type as DOUBLE
        // PRECISION; REAL becomes FLOAT(63).
        int b = 126;
        if (hasParen()) {
            if (Failure f = sized(1)) return f;
            b = sizes[0];
            if (b < 1 || b > 126) return {1724, "FLOAT precision out of range"};
        }
        r = numberType(b, -127);
    } else if (name == "REAL") {
        r = numberType(63, -127);
    } else if (name == "DOUBLE") {
        if (pos >= t.size() || !t[pos].isWord("PRECISION")) return {902, "DOUBLE without PRECISION"};
        ++pos;
        r = numberType(126, -127);
    } else if (name == "DATE") {
        r = dateType();
    } else if (name == "LONG") {
        // LONG, LONG VARCHAR and LONG RAW take no size and keep length 0.
        if (pos < t.size() && t[pos].isWord("RAW")) {
            ++pos;
            r.code = LONGRAW_TYPE;
        } else {
            if (pos < t.size() && t[pos].isWord("VARCHAR")) ++pos;
            r.code = LONG_TYPE;
        }
    } else if (name == "RAW") {
        if (!hasParen()) return {906, "RAW needs a size"};
        if (Failure f = sized(1)) return f;
        if (sizes[0] < 1 || sizes[0] > kMaxRaw) return {910, "RAW size out of range"};
        r.code = RAW_TYPE;
        r.length = sizes[0];
    } else if (name == "ROWID") {
        r = rowidType();
    } else if (name == "MLSLABEL") {
        r.code = MLSLABEL_TYPE;
        r.length = 255;
    } else {
        return {902, "unknown type " + name};
    }
    // The result is assigned only here, so a failure leaves the caller's type untouched.
    out = r;
    return {};
}

// Absent numbers are replaced by defaults: NUMBER with precision and scale -1 becomes NUMBER(0,0),
// the unlimited form, and FLOAT with precision -1 becomes FLOAT(126). A negative scale beside a
// real precision, as in NUMBER(10,-2), is kept. A name not in the list becomes VARCHAR2 of the
// given length, or 2000 if that is not positive.
OracleType typeFromCatalog(const std::string& dataType, int length, int precision, int scale, bool nullable) {
    OracleType r;
    if (dataType == "VARCHAR2") r = varchar2Type(length);
    else if (dataType == "NUMBER") r = numberType(precision < 0 ? 0 : precision, scale < 0 && precision <= 0 ? 0 : scale);
    else if (dataType == "FLOAT") r = numberType(precision <= 0 ? 126 : precision, -127);
    else if (dataType == "DATE") r = dateType();
    else if (dataType == "LONG") r.code = LONG_TYPE;
    else if (dataType == "LONG RAW") r.code = LONGRAW_TYPE;
    else if (dataType == "RAW") { r.code = RAW_TYPE; r.length = length; }
    else if (dataType == "CHAR") { r.code = CHAR_TYPE; r.length = length; }
    else if (dataType == "ROWID") r = rowidType();
    else if (dataType == "MLSLABEL") { r.code = MLSLABEL_TYPE; r.length = 255; }
    else r = varchar2Type(length > 0 ? length : 2000);
    r.nullable = nullable;
    return r;
}

OracleType typeFromDeclared(const char* declared) {
    if (declared && *declared) {
        std::vector<Token> toks;
        // A Failure tests true on error, so "!" means success here. The whole text must be used
        // up: "VARCHAR2(10)" is taken exactly, whereas text with anything after the type goes on
        // to the substring tests below.
        if (!tokenize(declared, toks)) {
            size_t pos = 0;
            OracleType t;
            if (!parseOracleType(toks, pos, t) && pos == toks.size()) return t;
        }
        std::string d;
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        for (const char* p = declared; *p; ++p) d += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        // The tests follow the order of SQLite's affinity rules, and the first match wins.
        // "BIGINT" becomes NUMBER(38,0) and "TEXT" becomes VARCHAR2(2000); "FLOATING POINT" also
        // ends here, because "POINT" contains "INT".
        if (d.find("INT") != std::string::npos) return numberType(38, 0);
        if (d.find("CHAR") != std::string::npos || d.find("TEXT") != std::string::npos ||
            d.find("CLOB") != std::string::npos)
            return varchar2Type(kMaxVarchar2);
        if (d.find("BLOB") != std::string::npos) {
            OracleType t;
            t.code = LONGRAW_TYPE;
            return t;
        }
        if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos ||
            d.find("DOUB") != std::string::npos)
            return numberType(126, -127);
        return numberType(0, 0);
    }
    return varchar2Type(kMaxVarchar2);
}

}  // namespace oci7

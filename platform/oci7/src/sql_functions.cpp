/*
 * Implements SQL functions as SQLite callbacks and registers them, with a number collation, on a
 * connection. Arguments arrive as SQLite values; numeric work passes through decimaltext::Number,
 * so numbers kept as text keep their digits, and dates pass through DateFields to one stored text
 * form. Each callback sets its result or an ORA- error on the context and returns. The callbacks
 * keep no state of their own except a per-thread date format and the user name registered with
 * OCI7_USER. installFunctions first calls installNumberFunctions, which can also be used alone,
 * and both stop at the first failure.
 */
#include "sql_functions.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include <ocidfn.h>

#include "date_codec.h"
#include "number_text.h"
#include "oracle_types.h"

namespace oci7 {

namespace {

// The text is fetched before its length because fetching it may convert the value, and the byte
// count must be that of the converted form. A null pointer becomes an empty string.
std::string textOf(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(v))) : std::string();
}

void resultText(sqlite3_context* c, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which callers need because they often
    // pass a temporary string.
    sqlite3_result_text(c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// Like textOf but without a copy: the view points into SQLite's own buffer, so it must not outlive
// the callback or a later conversion of the same value.
std::string_view textView(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

// With one argument, text already in the stored form is accepted first and written back in that
// form; otherwise the default format applies. With two arguments the given format alone decides.
// The result is built in a stack buffer, so no string is allocated for it.
void toDate(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(c);
    std::string_view text = textView(argv[0]);
    DateFields d;
    char stored[kStoredDateSize];
    if (argc == 1 && parseStoredDate(text.data(), text.size(), d))
        return sqlite3_result_text(c, stored, static_cast<int>(formatStoredDateInto(d, stored)), SQLITE_TRANSIENT);
    // Rows written one by one give the same format again and again: it is read once.
    thread_local DateFormat format;
    std::string_view written = argc > 1 ? textView(argv[1]) : std::string_view(kDefaultDateFormat);
    // The kept format belongs to the thread, so it needs no lock; it is read again only when the
    // format text differs from the one held.
    if (format.text != written) readDateFormat(std::string(written), format);
    if (!parseDateWithFormat(text, format, d))
        return sqlite3_result_error(c, "ORA-01861: literal does not match format string", -1);
    sqlite3_result_text(c, stored, static_cast<int>(formatStoredDateInto(d, stored)), SQLITE_TRANSIENT);
}

// The number is turned into its message text here, with a general ORA-00600 text for a code that
// has no message.
void resultError(sqlite3_context* c, int code) {
    const char* text = messageText(code);
    sqlite3_result_error(c, text ? text : "ORA-00600: internal error code", -1);
}

// The exact number a value stands for: integers and numbers kept as text exactly, doubles by
// their 15 significant digits. 1722 for what is no number, 1426 for infinite doubles.
int numberOf(sqlite3_value* v, decimaltext::Number& out) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: out = decimaltext::fromInteger(sqlite3_value_int64(v)); return 0;
        case SQLITE_FLOAT: return decimaltext::fromDouble(sqlite3_value_double(v), out) ? 0 : OCI7_NUMERIC_OVERFLOW;
        case SQLITE_TEXT: {
            // As in textOf, the text pointer comes before the byte count. NULL and blobs do not
            // reach this case and give 1722 below, so callers that want NULL to stay NULL test for
            // it first.
            const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
            return decimaltext::parse(text, static_cast<size_t>(sqlite3_value_bytes(v)), out) ? 0 : OCI7_INVALID_NUMBER;
        }
        default: return OCI7_INVALID_NUMBER;
    }
}

// A number as an expression's value: an integer or a double where either holds it exactly, so
// that it compares with other numbers; else its text, which keeps every digit.
void resultNumberValue(sqlite3_context* c, const decimaltext::Number& n) {
    int64_t whole = 0;
    if (decimaltext::toInt64(n, whole)) return sqlite3_result_int64(c, whole);
    double d = decimaltext::toDouble(n);
    decimaltext::Number back;
    // The double is read back by its 15 significant digits and must equal the number. So 0.1 is
    // returned as a double, while 12345678901234567890, too large for int64 and changed by the 15
    // digits, is returned as text.
    if (decimaltext::fromDouble(d, back) && decimaltext::compare(back, n) == 0) return sqlite3_result_double(c, d);
    resultText(c, formatNumber(n));
}

// The value x takes in NUMBER(p,s) (p 0: NUMBER), or the error.
bool fitArgument(sqlite3_context* c, sqlite3_value** argv, decimaltext::Number& n, OracleType& type) {
    // On false the error is already set on the context, so the caller only has to return. On true,
    // n has been through fitNumber for the type that argv[1] and argv[2] describe.
    if (int code = numberOf(argv[0], n)) {
        resultError(c, code);
        return false;
    }
    type = numberType(sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2]));
    if (Failure f = fitNumber(n, type.precision, type.scale)) {
        resultError(c, f.code);
        return false;
    }
    return true;
}

// 10^p for the precisions of the columns kept as integers (keptAsInteger).
const sqlite3_int64 kIntegerLimits[] = {1,           10,           100,           1000,           10000,
                                        100000,      1000000,      10000000,      100000000,      1000000000,
                                        10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000,
                                        1000000000000000};

// OCI7_STORE_NUMBER(x, p, s): what a NUMBER(p,s) column keeps of x (its triggers write it back).
void storeNumber(sqlite3_context* c, int, sqlite3_value** argv) {
    const int valueType = sqlite3_value_type(argv[0]);
    if (valueType == SQLITE_NULL) return sqlite3_result_null(c);
    if (valueType == SQLITE_INTEGER) {
        // Rows come in by the thousand: an integer within an integer column's precision is kept
        // as it is, without reading its digits.
        const OracleType type = numberType(sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2]));
        const sqlite3_int64 whole = sqlite3_value_int64(argv[0]);
        // keptAsInteger is tested first because the precision indexes kIntegerLimits. Both bounds
        // are exclusive: precision 3 gives the limit 1000, so -999 to 999 pass here, and 1000 goes
        // on to fitArgument, where fitNumber decides.
        if (type.keptAsInteger() && whole > -kIntegerLimits[type.precision] && whole < kIntegerLimits[type.precision])
            return sqlite3_result_int64(c, whole);
    }
    decimaltext::Number n;
    OracleType type;
    if (!fitArgument(c, argv, n, type)) return;
    int64_t whole = 0;
    // The conversion comes after fitting, so it sees the value the column will hold. Columns not
    // kept as integers get text even for whole numbers, unlike the result of resultNumberValue.
    if (type.keptAsInteger() && decimaltext::toInt64(n, whole)) return sqlite3_result_int64(c, whole);
    resultText(c, formatNumber(n));
}

// OCI7_DATE_TEXT(x): whether x reads (as GLOB reads it, up to a NUL) as a date column keeps its
// values, "YYYY-MM-DD HH:MM:SS" with each digit at most the one in kStoredDateShape; NULL for
// NULL. The same test as GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]',
// without reading the pattern for every row.
const char kStoredDateShape[] = "9999-19-39 29:59:59";

// This tests shape and not the calendar: "2024-19-39 29:59:59" gives 1, because each digit is
// within its own limit. A wrong length gives 0 before any character is compared.
void isDateText(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const size_t n = sizeof kStoredDateShape - 1;
    bool shaped = text && std::strlen(text) == n;
    for (size_t i = 0; shaped && i < n; ++i) {
        const char most = kStoredDateShape[i];
        // A digit in the shape is an upper limit for the character at that place; any other
        // character in the shape must match exactly.
        shaped = most >= '0' && most <= '9' ? text[i] >= '0' && text[i] <= most : text[i] == most;
    }
    sqlite3_result_int(c, shaped ? 1 : 0);
}

// OCI7_TO_NUMBER(x, p, s): CAST(x AS NUMBER(p,s)).
void castNumber(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    decimaltext::Number n;
    OracleType type;
    // Fits the number as storeNumber does but returns it as an expression value: 1.5 comes out as
    // a double here, where storeNumber writes text. On failure fitArgument has already set the
    // error.
    if (fitArgument(c, argv, n, type)) resultNumberValue(c, n);
}

// Collation callback: negative, zero or positive for the order of the two numbers. The lengths are
// passed along because SQLite does not promise a terminating NUL on these buffers.
int compareNumbers(void*, int aSize, const void* a, int bSize, const void* b) {
    return decimaltext::compareText(static_cast<const char*>(a), static_cast<size_t>(aSize), static_cast<const char*>(b),
                                    static_cast<size_t>(bSize));
}

void toChar(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    // Exact numbers' text is written from all its digits, before SQLite would read it as a double.
    decimaltext::Number exact;
    // Only text that parses as a number is handled here; a stored date or ordinary text fails the
    // parse and goes on to the branches below.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && numberOf(argv[0], exact) == 0)
        return resultText(c, formatNumber(exact));
    int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_INTEGER) return resultText(c, formatInteger(sqlite3_value_int64(argv[0])));
    if (type == SQLITE_FLOAT) return resultText(c, formatDouble(sqlite3_value_double(argv[0])));
    std::string text = textOf(argv[0]);
    DateFields d;
    if (parseStoredDate(text.data(), text.size(), d)) {
        // A format that is absent or NULL falls back to the default. Text that is neither a number
        // nor a stored date is returned unchanged below.
        std::string format = argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL ? textOf(argv[1]) : kDefaultDateFormat;
        return resultText(c, formatDateWithFormat(d, format));
    }
    resultText(c, text);
}

void toNumber(sqlite3_context* c, int, sqlite3_value** argv) {
    int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_null(c);
    if (type == SQLITE_INTEGER) return sqlite3_result_int64(c, sqlite3_value_int64(argv[0]));
    if (type == SQLITE_FLOAT) return sqlite3_result_double(c, sqlite3_value_double(argv[0]));
    decimaltext::Number n;
    if (int code = numberOf(argv[0], n)) return resultError(c, code);
    // Precision and scale 0 mean plain NUMBER, so only the limits of that type apply. Integers and
    // doubles returned earlier without this step.
    if (Failure f = fitNumber(n, 0, 0)) return resultError(c, f.code);
    resultNumberValue(c, n);
}

int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    // The cast to unsigned char matters because toupper is undefined for negative char values,
    // which bytes above 127 can be.
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

void hexToRaw(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    std::string hex = textOf(argv[0]);
    std::string bytes;
    size_t i = 0;
    // An odd count of digits is read as if a zero stood in front: "ABC" gives the bytes 0A and BC.
    // The rest then has an even length, so hex[i + 1] in the loop stays within the string.
    if (hex.size() % 2) {
        int d = hexDigit(hex[0]);
        if (d < 0) return sqlite3_result_error(c, "ORA-01465: invalid hex number", -1);
        bytes += static_cast<char>(d);
        i = 1;
    }
    for (; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]);
        int lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return sqlite3_result_error(c, "ORA-01465: invalid hex number", -1);
        bytes += static_cast<char>(hi * 16 + lo);
    }
    sqlite3_result_blob(c, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

void rawToHex(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    // The blob pointer may be null for an empty value; the length is then 0 and the loop never
    // reads it. Each byte gives its high digit first, so 0x4F becomes "4F".
    const unsigned char* p = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
    int n = sqlite3_value_bytes(argv[0]);
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    resultText(c, out);
}

void nvl(sqlite3_context* c, int, sqlite3_value** argv) {
    // sqlite3_result_value passes the chosen argument on with its type, so a number stays a
    // number.
    sqlite3_result_value(c, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void mod(sqlite3_context* c, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(c);
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_numeric_type(argv[1]) == SQLITE_INTEGER) {
        sqlite3_int64 a = sqlite3_value_int64(argv[0]);
        sqlite3_int64 b = sqlite3_value_int64(argv[1]);
        // A zero divisor returns the dividend instead of an error, here and in the double branch.
        if (b == 0) return sqlite3_result_int64(c, a);
        // The smallest 64-bit integer % -1 overflows in C++, and any integer leaves remainder 0
        // for -1, so the division is skipped. Otherwise the sign follows the dividend: -7 and 3
        // give -1.
        if (b == -1) return sqlite3_result_int64(c, 0);
        return sqlite3_result_int64(c, a % b);
    }
    double a = sqlite3_value_double(argv[0]);
    double b = sqlite3_value_double(argv[1]);
    sqlite3_result_double(c, b == 0 ? a : std::fmod(a, b));
}

// Walks the search and result pairs after the subject and returns the result of the first match;
// two NULLs count as a match. Two values that both read as numbers compare as numbers, so '1'
// matches 1.0; otherwise their texts must be equal.
void decode(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (argc < 3) return sqlite3_result_error(c, "ORA-00938: not enough arguments for function", -1);
    sqlite3_value* subject = argv[0];
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        bool bothNull = sqlite3_value_type(subject) == SQLITE_NULL && sqlite3_value_type(argv[i]) == SQLITE_NULL;
        bool equal = false;
        if (!bothNull && sqlite3_value_type(subject) != SQLITE_NULL && sqlite3_value_type(argv[i]) != SQLITE_NULL) {
            int ts = sqlite3_value_numeric_type(subject);
            int tc = sqlite3_value_numeric_type(argv[i]);
            if ((ts == SQLITE_INTEGER || ts == SQLITE_FLOAT) && (tc == SQLITE_INTEGER || tc == SQLITE_FLOAT))
                equal = sqlite3_value_double(subject) == sqlite3_value_double(argv[i]);
            else
                equal = textOf(subject) == textOf(argv[i]);
        }
        if (bothNull || equal) return sqlite3_result_value(c, argv[i + 1]);
    }
    // One argument left over after the pairs is the default: with four arguments the loop checks
    // argv[1], stops at i = 3 and argv[3] is returned. With three arguments i is already argc, so
    // the result is NULL.
    if (i < argc) return sqlite3_result_value(c, argv[i]);
    sqlite3_result_null(c);
}

void sysdate(sqlite3_context* c, int, sqlite3_value**) { resultText(c, formatStoredDate(currentDate())); }

void user(sqlite3_context* c, int, sqlite3_value**) {
    // The user data is the string pointer registered by installFunctions, read afresh at each
    // call.
    resultText(c, *static_cast<const std::string*>(sqlite3_user_data(c)));
}

// One registration with SQLite. An args of -1 accepts any number of arguments, and the callback
// must then check the count itself, as decode does.
struct FunctionRow {
    const char* name;
    int args;
    void (*call)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

// SQLite registers a name separately for each argument count, hence two rows for TO_DATE and
// TO_CHAR. OCI7_SYSDATE is not deterministic because its result changes with the clock.
const FunctionRow kFunctions[] = {
    {"TO_DATE", 1, toDate, true},     {"TO_DATE", 2, toDate, true},   {"TO_CHAR", 1, toChar, true},
    {"TO_CHAR", 2, toChar, true},     {"TO_NUMBER", 1, toNumber, true}, {"HEXTORAW", 1, hexToRaw, true},
    {"RAWTOHEX", 1, rawToHex, true},  {"NVL", 2, nvl, true},          {"MOD", 2, mod, true},
    {"DECODE", -1, decode, true},     {"OCI7_SYSDATE", 0, sysdate, false},
};

// Exact numbers' columns use these in their collation and triggers, date columns in their
// check; innocuous, so that every connection may run them from the schema.
const FunctionRow kNumberFunctions[] = {
    {"OCI7_STORE_NUMBER", 3, storeNumber, true},
    {"OCI7_TO_NUMBER", 3, castNumber, true},
    {"OCI7_DATE_TEXT", 1, isDateText, true},
};

// Adds the deterministic flag, which lets SQLite reuse a result for the same arguments, to the
// flags of the caller. No user data is passed, so a callback that needs some cannot be installed
// from the tables.
Failure install(sqlite3* db, const FunctionRow& f, int flags) {
    if (f.deterministic) flags |= SQLITE_DETERMINISTIC;
    if (sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.call, nullptr, nullptr, nullptr) != SQLITE_OK)
        return {600, std::string("cannot install ") + f.name};
    return {};
}

}  // namespace

// A failure leaves what was registered before it in place on the connection; the caller gets error
// 600 with the name of the function or collation.
Failure installNumberFunctions(sqlite3* db) {
    if (sqlite3_create_collation_v2(db, kNumberCollation, SQLITE_UTF8, nullptr, compareNumbers, nullptr) != SQLITE_OK)
        return {600, "cannot install the number collation"};
    for (const FunctionRow& f : kNumberFunctions)
        if (Failure failure = install(db, f, SQLITE_UTF8 | SQLITE_INNOCUOUS)) return failure;
    return {};
}

Failure installFunctions(sqlite3* db, const std::string* userName) {
    if (Failure f = installNumberFunctions(db)) return f;
    // These are registered without SQLITE_INNOCUOUS, unlike the number functions, which the schema
    // itself has to call.
    for (const FunctionRow& f : kFunctions)
        if (Failure failure = install(db, f, SQLITE_UTF8)) return failure;
    // Registered apart from the table because it carries the user name pointer. The const_cast
    // only satisfies the void* parameter; user() reads the string as const.
    if (sqlite3_create_function_v2(db, "OCI7_USER", 0, SQLITE_UTF8, const_cast<std::string*>(userName), user, nullptr,
                                   nullptr, nullptr) != SQLITE_OK)
        return {600, "cannot install OCI7_USER"};
    return {};
}

}  // namespace oci7

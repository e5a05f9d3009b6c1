// SQL literals of values, written with a phrase book's literal formats.
//
// The formats come from the access libraries' constant books; values never become formats. Each
// format must hold exactly one conversion of the value's class, and the number is handed to
// snprintf in the C type that conversion reads, so a book with a surprising format is refused
// instead of reading the wrong argument.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "JXDBPhraseBook.h"
#include "JXDBStatus.h"
#include "JXDBValue.h"
#include "JXLocale.h"
#include "JXMessage.h"

namespace {

inline bool isFloating(JXDBValue::ValueType t) noexcept { return t == JXDBValue::Float || t == JXDBValue::Double; }

// Width and precision beyond this only waste memory.
constexpr long kMaxFieldWidth = 512;

enum class ConversionClass { Signed, Unsigned, Floating, Text };

// The one conversion of a literal format.
struct Conversion {
    size_t start = 0;        // offset of '%'
    size_t end = 0;          // offset after the conversion letter
    std::string spec;        // flags, width and precision without the length modifier
    char letter = 0;
    ConversionClass kind = ConversionClass::Text;
};

// Finds the format's single conversion; false when it has none, more than one, '*' fields,
// over-long fields or a conversion letter outside d i o u x X e E f F g G a A s.
bool findConversion(const char* format, Conversion& out) {
    bool found = false;
    for (size_t i = 0; format[i]; ++i) {
        if (format[i] != '%') continue;
        if (format[i + 1] == '%') {
            ++i;
            continue;
        }
        if (found) return false;
        found = true;
        Conversion c;
        c.start = i++;
        c.spec = "%";
        while (std::strchr("-+ #0", format[i]) && format[i]) c.spec += format[i++];
        long width = 0;
        while (format[i] >= '0' && format[i] <= '9') {
            width = width * 10 + (format[i] - '0');
            if (width > kMaxFieldWidth) return false;
            c.spec += format[i++];
        }
        if (format[i] == '.') {
            c.spec += format[i++];
            long precision = 0;
            while (format[i] >= '0' && format[i] <= '9') {
                precision = precision * 10 + (format[i] - '0');
                if (precision > kMaxFieldWidth) return false;
                c.spec += format[i++];
            }
        }
        // Length modifiers are replaced by the one the argument is handed over with.
        while (format[i] == 'h' || format[i] == 'l' || format[i] == 'L' || format[i] == 'q' || format[i] == 'j' ||
               format[i] == 'z' || format[i] == 't')
            ++i;
        c.letter = format[i];
        if (!c.letter) return false;
        if (std::strchr("di", c.letter)) c.kind = ConversionClass::Signed;
        else if (std::strchr("ouxX", c.letter)) c.kind = ConversionClass::Unsigned;
        else if (std::strchr("eEfFgGaA", c.letter)) c.kind = ConversionClass::Floating;
        else if (c.letter == 's') c.kind = ConversionClass::Text;
        else return false;
        c.end = i + 1;
        out = c;
    }
    return found;
}

// The format's text outside its conversion, with "%%" read as "%".
void appendPlain(JXCString& sql, const char* format, size_t from, size_t to) {
    while (from < to) {
        const void* percent = std::memchr(format + from, '%', to - from);
        size_t end = percent ? static_cast<size_t>(static_cast<const char*>(percent) - format) + 1 : to;
        sql.append(format + from, end - from);
        from = end;
        if (percent && from < to && format[from] == '%') ++from;
    }
}

template <class T> void appendFormatted(JXCString& sql, const std::string& spec, T value) {
    char buffer[128];
    int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof buffer) {
        sql.append(buffer, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&big[0], big.size(), spec.c_str(), value);
    sql.append(big.data(), static_cast<size_t>(n));
}

// Bits of a signed kind's own width, for unsigned conversions ("0x%02x" of Char -1 is 0xff).
unsigned long long ownWidthBits(JXDBValue::ValueType type, long long v) {
    switch (type) {
    case JXDBValue::Char:
    case JXDBValue::Tiny: return static_cast<unsigned char>(v);
    case JXDBValue::Short: return static_cast<unsigned short>(v);
    case JXDBValue::Int:
    case JXDBValue::Long: return static_cast<uint32_t>(v);
    default: return static_cast<unsigned long long>(v);
    }
}

JXDBPhraseBook::JXDBPhraseKey literalKey(JXDBValue::ValueType type) {
    switch (type) {
    case JXDBValue::Char: return JXDBPhraseBook::CharLiteral;
    case JXDBValue::UnsignedChar: return JXDBPhraseBook::UnsignedCharLiteral;
    case JXDBValue::Tiny:
    case JXDBValue::Short: return JXDBPhraseBook::ShortLiteral;
    case JXDBValue::UnsignedTiny:
    case JXDBValue::UnsignedShort: return JXDBPhraseBook::UnsignedShortLiteral;
    case JXDBValue::Int: return JXDBPhraseBook::IntLiteral;
    case JXDBValue::UnsignedInt: return JXDBPhraseBook::UnsignedIntLiteral;
    case JXDBValue::Long: return JXDBPhraseBook::LongLiteral;
    case JXDBValue::UnsignedLong: return JXDBPhraseBook::UnsignedLongLiteral;
    case JXDBValue::Float: return JXDBPhraseBook::FloatLiteral;
    case JXDBValue::Double: return JXDBPhraseBook::DoubleLiteral;
    case JXDBValue::Decimal: return JXDBPhraseBook::DecimalLiteral;
    case JXDBValue::Date: return JXDBPhraseBook::DateLiteral;
    case JXDBValue::DateTime: return JXDBPhraseBook::DateTimeLiteral;
    case JXDBValue::String: return JXDBPhraseBook::StringLiteral;
    case JXDBValue::Blob: return JXDBPhraseBook::BlobLiteral;
    default: return JXDBPhraseBook::NullWord;
    }
}

// `text` with every occurrence of `quote` doubled.
void appendQuoted(JXCString& sql, const JXCString& text, const char* quote) {
    const size_t q = std::strlen(quote);
    size_t from = 0;
    for (;;) {
        size_t at = text.index(quote, from);
        if (at == JXCString::npos) break;
        sql.append(text.data() + from, at + q - from).append(quote, q);
        from = at + q;
    }
    sql.append(text.data() + from, text.length() - from);
}

void appendHex(JXCString& sql, const JXDBBlob& blob) {
    static const char digits[] = "0123456789ABCDEF";
    const unsigned char* p = blob.data();
    for (unsigned i = 0; i < blob.length(); ++i) {
        sql.append(digits[p[i] >> 4]);
        sql.append(digits[p[i] & 0x0F]);
    }
}

}  // namespace

bool JXDBValue::literal(JXCString& sql, const JXDBPhraseBook& book, JXCString& reason) const {
    if (null_ || type_ == NoType || type_ == Duration) {
        const char* word = book[JXDBPhraseBook::NullWord];
        sql.append(*word ? word : "NULL");
        return true;
    }
    const JXDBPhraseBook::JXDBPhraseKey key = literalKey(type_);
    const char* format = book[key];
    Conversion c;
    if (!findConversion(format, c)) {
        reason = JXCString("literal format of ") + JXDBPhraseBook::keyName(key) + " is not one conversion";
        return false;
    }
    const bool wantsText = type_ == Decimal || type_ == Date || type_ == DateTime || type_ == String || type_ == Blob;
    // Text goes in whole: a precision could cut a doubled quote in half.
    if (wantsText ? (c.kind != ConversionClass::Text || c.spec != "%")
                  : (c.kind == ConversionClass::Text || (isFloating(type_) != (c.kind == ConversionClass::Floating)))) {
        reason = JXCString("literal format of ") + JXDBPhraseBook::keyName(key) + " does not fit a " + typeName(type_);
        return false;
    }
    if (type_ == String && std::memchr(v_.str.data(), '\0', v_.str.length())) {
        reason = "a string with a NUL byte has no literal";
        return false;
    }
    if (isFloating(type_) && !std::isfinite(v_.d)) {
        reason = "a non-finite number has no literal";
        return false;
    }

    // Room for the whole literal at once (a quote or two doubled may still grow it).
    const size_t formatLength = std::strlen(format);
    const size_t valueLength = type_ == String ? v_.str.length() : type_ == Blob ? 2 * v_.blob.length() : 0;
    sql.reserve(sql.length() + formatLength + valueLength + 32);
    appendPlain(sql, format, 0, c.start);
    switch (type_) {
    case Decimal: sql.append(v_.dec.asString()); break;
    case Date: {
        const char* f = book[JXDBPhraseBook::DateFormat];
        JXLocale::global().appendFormatted(sql, *f ? f : "Y/m/d", JXDate::fromDayNumber(v_.i).civil());
        break;
    }
    case DateTime: {
        const char* f = book[JXDBPhraseBook::DateTimeFormat];
        JXLocale::global().appendFormatted(sql, *f ? f : "Y/m/d H:M:S", JXDBDateTime::fromMillis(v_.i).civil());
        break;
    }
    case String: {
        const char* quote = book[JXDBPhraseBook::SingleQuote];
        appendQuoted(sql, v_.str, *quote ? quote : "'");
        break;
    }
    case Blob: appendHex(sql, v_.blob); break;
    default:
        if (c.kind == ConversionClass::Floating) {
            appendFormatted(sql, c.spec + c.letter, v_.d);
        } else if (c.spec == "%" && (c.letter == 'd' || c.letter == 'i' || c.letter == 'u')) {
            // The common plain forms without snprintf; same text.
            char digits[24];
            auto r = c.letter == 'u' ? std::to_chars(digits, digits + sizeof digits, ownWidthBits(type_, v_.i))
                                     : std::to_chars(digits, digits + sizeof digits, static_cast<long long>(v_.i));
            sql.append(digits, static_cast<size_t>(r.ptr - digits));
        } else if (c.kind == ConversionClass::Signed) {
            appendFormatted(sql, c.spec + "ll" + c.letter, static_cast<long long>(v_.i));
        } else {
            appendFormatted(sql, c.spec + "ll" + c.letter, ownWidthBits(type_, v_.i));
        }
    }
    appendPlain(sql, format, c.end, formatLength);
    return true;
}

// The literal is moved out, not copied.
JXCString JXDBValue::asString(const JXDBPhraseBook& book) const {
    JXCString sql, reason;
    if (!literal(sql, book, reason)) return JXCString();
    return sql;
}

JXCString JXDBValue::asString(const JXDBPhraseBook& book, JXDBStatus& status) const {
    JXCString sql;
    if (!appendLiteral(sql, book, status)) return JXCString();
    return sql;
}

bool JXDBValue::appendLiteral(JXCString& sql, const JXDBPhraseBook& book, JXDBStatus& status) const {
    const size_t before = sql.length();
    JXCString reason;
    if (literal(sql, book, reason)) return true;
    sql.resize(before);
    status.setError(JXDBStatus::TypeConversion, 0, JXMessage(JXDB_TYPECONVERSION, reason), 0, 0);
    return false;
}

/*
 * Holds one database value in a tagged union and converts, compares, hashes and stores it. type_
 * names the union member that is alive and null_ says whether its content counts; a null String,
 * Blob or Decimal still holds a constructed object. Leaving one of these three kinds therefore
 * goes through destroy() before anything else is stored. The conversion methods fall back to zero,
 * empty or day 0 without reporting it, so canConvert is the way to tell a real result from a
 * fallback. saveValue and restoreValue must agree on the record layout.
 */
#include "JXDBValue.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "JXBinaryIO.h"

namespace {

// Kinds whose union member has a constructor and destructor to run; the others are plain numbers
// and may be overwritten in place.
inline bool ownsObject(JXDBValue::ValueType t) noexcept {
    return t == JXDBValue::String || t == JXDBValue::Blob || t == JXDBValue::Decimal;
}

// Relies on the enumerators from Char to UnsignedLong standing together, with only integer kinds
// between them.
inline bool isInteger(JXDBValue::ValueType t) noexcept { return t >= JXDBValue::Char && t <= JXDBValue::UnsignedLong; }
inline bool isFloating(JXDBValue::ValueType t) noexcept { return t == JXDBValue::Float || t == JXDBValue::Double; }
inline bool isNumber(JXDBValue::ValueType t) noexcept { return isInteger(t) || isFloating(t) || t == JXDBValue::Decimal; }
inline bool isDateKind(JXDBValue::ValueType t) noexcept { return t == JXDBValue::Date || t == JXDBValue::DateTime; }

// A number read from text with blanks around; the whole text must be the number.
struct ParsedNumber {
    bool ok = false;
    // Set when the text fits a long long, so integer is exact; floating is then filled as well.
    bool integral = false;
    bool outOfRange = false;  // a finite number beyond a double's range, held as infinity or zero
    long long integer = 0;
    double floating = 0.0;
};

// Tries a whole number first, to keep all 64 bits, and falls back to a double.
// "99999999999999999999" does not fit a long long and becomes 1e20, while "12abc" fails both ways,
// since each reading must end at the last character.
ParsedNumber parseNumber(const JXCString& text) noexcept {
    ParsedNumber r;
    const char* b = text.data();
    const char* e = b + text.length();
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r')) ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r')) --e;
    // from_chars takes no leading plus, so one is skipped here, but not before another sign: "+-5"
    // must stay invalid.
    if (b < e && *b == '+' && e - b > 1 && b[1] != '-' && b[1] != '+') ++b;
    if (b == e) return r;
    auto ri = std::from_chars(b, e, r.integer);
    if (ri.ec == std::errc() && ri.ptr == e) {
        r.ok = r.integral = true;
        r.floating = static_cast<double>(r.integer);
        return r;
    }
    auto rd = std::from_chars(b, e, r.floating);
    // Out of range still counts as a number, provided the whole text was consumed.
    r.ok = (rd.ec == std::errc() || rd.ec == std::errc::result_out_of_range) && rd.ptr == e;
    if (rd.ec == std::errc::result_out_of_range) {
        r.outOfRange = true;
        // Too large or too small for a double: from_chars leaves the value alone, so say which.
        bool negative = *b == '-';
        const char* m = b + (negative || *b == '+');
        bool tiny = false;
        // A magnitude below one has only zeros (and the point) before its first other digit.
        for (const char* p = m; p < e && *p != 'e' && *p != 'E'; ++p) {
            if (*p >= '1' && *p <= '9') break;
            if (*p == '.') { tiny = true; break; }
        }
        const char* ex = static_cast<const char*>(std::memchr(m, 'e', static_cast<size_t>(e - m)));
        if (!ex) ex = static_cast<const char*>(std::memchr(m, 'E', static_cast<size_t>(e - m)));
        if (ex && ex + 1 < e && ex[1] == '-') tiny = true;
        // 1e-400 is thus held as zero and -1e400 as minus infinity.
        double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        r.floating = negative ? -magnitude : magnitude;
    }
    return r;
}

// A floating value cut toward zero and held to T's range; NaN gives 0.
template <class T> T saturate(double d) noexcept {
    // NaN is tested first because both comparisons below are false for it, and casting it to an
    // integer is undefined.
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    // The maximum of int64_t rounds up to 2^63 as a double, so the test is >= to keep that value
    // away from the cast. For int8_t, 300.7 gives 127 and -3.9 gives -3.
    if (d >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(d);
}

JXCString integerText(long long v) {
    // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminator,
    // so the length comes from r.ptr.
    char buffer[24];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return JXCString(buffer, static_cast<size_t>(r.ptr - buffer));
}

JXCString floatingText(double v, bool single) {
    char buffer[64];
    // A float is printed as a float to get its own shortest text: 0.1f gives 0.1, where its double
    // would give 0.10000000149011612.
    auto r = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v))
                    : std::to_chars(buffer, buffer + sizeof buffer, v);
    return JXCString(buffer, static_cast<size_t>(r.ptr - buffer));
}

bool stringIsDate(const JXCString& text) {
    JXDate d;
    JXDBDateTime dt = JXDBDateTime::fromMillis(0);
    return JXDate::parse(text, d) || JXDBDateTime::parse(text, dt);
}

}  // namespace

JXDBValue::JXDBValue(ValueType type) noexcept : type_(NoType), null_(true) { initNull(type); }

// Expects that no union member is alive: the constructor calls it first, and setNull(type) after
// destroy(). A kind outside the enumeration becomes NoType.
void JXDBValue::initNull(ValueType type) noexcept {
    if (static_cast<unsigned>(type) >= static_cast<unsigned>(NumberOfTypes)) type = NoType;
    // Even a null value of these kinds gets an empty object, so that later assignments and
    // destroy() can go by type_ alone.
    if (type == String) new (&v_.str) JXCString();
    else if (type == Blob) new (&v_.blob) JXDBBlob();
    else if (type == Decimal) new (&v_.dec) JXDecimalPortable();
    else v_.i = 0;
    type_ = type;
    null_ = true;
}

// An invalid decimal is kept but counts as null.
JXDBValue::JXDBValue(const JXDecimalPortable& v) : type_(Decimal), null_(!v.isValid()) { new (&v_.dec) JXDecimalPortable(v); }
JXDBValue::JXDBValue(const JXCString& v) : type_(String), null_(false) { new (&v_.str) JXCString(v); }
JXDBValue::JXDBValue(JXCString&& v) noexcept : type_(String), null_(false) { new (&v_.str) JXCString(std::move(v)); }
JXDBValue::JXDBValue(const char* v) : type_(String), null_(false) { new (&v_.str) JXCString(v); }
JXDBValue::JXDBValue(const JXDBBlob& v) : type_(Blob), null_(false) { new (&v_.blob) JXDBBlob(v); }
JXDBValue::JXDBValue(JXDBBlob&& v) noexcept : type_(Blob), null_(false) { new (&v_.blob) JXDBBlob(std::move(v)); }

JXDBValue::JXDBValue(const JXDBValue& other) : JXCollectable(other), type_(NoType), null_(true) { copyFrom(other); }

JXDBValue::JXDBValue(JXDBValue&& other) noexcept : JXCollectable(other), type_(NoType), null_(true) { moveFrom(other); }

JXDBValue& JXDBValue::operator=(const JXDBValue& other) {
    if (this == &other) return *this;
    if (type_ == other.type_) {
        // Same kind: reuse what is held.
        if (type_ == String) v_.str = other.v_.str;
        else if (type_ == Blob) v_.blob = other.v_.blob;
        else if (type_ == Decimal) v_.dec = other.v_.dec;
        else if (isFloating(type_)) v_.d = other.v_.d;
        else v_.i = other.v_.i;
        null_ = other.null_;
        return *this;
    }
    // destroy() leaves NoType, so if copying the new content throws, this value is a null NoType
    // and its destructor touches no half-built member.
    destroy();
    copyFrom(other);
    return *this;
}

JXDBValue& JXDBValue::operator=(JXDBValue&& other) noexcept {
    if (this == &other) return *this;
    // There is no shortcut for equal kinds here: moveFrom constructs into the union, so the old
    // member must be gone first.
    destroy();
    moveFrom(other);
    return *this;
}

JXDBValue& JXDBValue::operator=(const JXDecimalPortable& v) {
    // type_ changes only after the new decimal exists; if its constructor throws, the value stays
    // NoType as destroy() left it. The string and blob assignments keep the same order.
    if (type_ == Decimal) v_.dec = v;
    else { destroy(); new (&v_.dec) JXDecimalPortable(v); type_ = Decimal; }
    null_ = !v.isValid();
    return *this;
}

JXDBValue& JXDBValue::operator=(const JXCString& v) {
    if (type_ == String) v_.str = v;
    else { destroy(); new (&v_.str) JXCString(v); type_ = String; }
    null_ = false;
    return *this;
}

JXDBValue& JXDBValue::operator=(JXCString&& v) noexcept {
    if (type_ == String) v_.str = std::move(v);
    else { destroy(); new (&v_.str) JXCString(std::move(v)); type_ = String; }
    null_ = false;
    return *this;
}

JXDBValue& JXDBValue::operator=(const char* v) {
    if (type_ == String) v_.str = v;
    else { destroy(); new (&v_.str) JXCString(v); type_ = String; }
    null_ = false;
    return *this;
}

JXDBValue& JXDBValue::operator=(const JXDBBlob& v) {
    if (type_ == Blob) v_.blob = v;
    else { destroy(); new (&v_.blob) JXDBBlob(v); type_ = Blob; }
    null_ = false;
    return *this;
}

JXDBValue& JXDBValue::operator=(JXDBBlob&& v) noexcept {
    if (type_ == Blob) v_.blob = std::move(v);
    else { destroy(); new (&v_.blob) JXDBBlob(std::move(v)); type_ = Blob; }
    null_ = false;
    return *this;
}

void JXDBValue::setString(const char* bytes, size_t length) {
    if (type_ == String) v_.str.assign(bytes, length);
    else { destroy(); new (&v_.str) JXCString(bytes, length); type_ = String; }
    null_ = false;
}

void JXDBValue::setBlob(const void* bytes, unsigned length) {
    if (type_ == Blob) {
        v_.blob.clear();
        v_.blob.putBytes(bytes, length, 0, 0);
    } else {
        destroy();
        new (&v_.blob) JXDBBlob(bytes, length);
        type_ = Blob;
    }
    null_ = false;
}

// Keeps the kind and the held member; only the flag says that the content no longer counts.
void JXDBValue::setNull() noexcept { null_ = true; }

void JXDBValue::setNull(ValueType type) noexcept {
    if (type == type_) { null_ = true; return; }
    destroy();
    initNull(type);
}

// type must be a kind that keeps its content in v_.i; with String, Blob or Decimal, destroy()
// would later run a destructor on an object never built. v is stored as given, without narrowing
// it to the kind.
void JXDBValue::setInteger(ValueType type, int64_t v) noexcept {
    if (ownsObject(type_)) destroy();
    type_ = type;
    v_.i = v;
    null_ = false;
}

void JXDBValue::setFloating(ValueType type, double v) noexcept {
    if (ownsObject(type_)) destroy();
    type_ = type;
    // A Float is rounded when stored, so its double holds just what a float can carry: 0.1 is kept
    // as 0.10000000149011612.
    v_.d = type == Float ? static_cast<double>(static_cast<float>(v)) : v;
    null_ = false;
}

void JXDBValue::destroy() noexcept {
    if (type_ == String) v_.str.~JXCString();
    else if (type_ == Blob) v_.blob.~JXDBBlob();
    else if (type_ == Decimal) v_.dec.~JXDecimalPortable();
    // Back to NoType, so a second call does nothing and the union can be filled again.
    type_ = NoType;
    null_ = true;
}

// Constructs into raw storage, so the caller must have ended the old member.
void JXDBValue::copyFrom(const JXDBValue& other) {
    if (other.type_ == String) new (&v_.str) JXCString(other.v_.str);
    else if (other.type_ == Blob) new (&v_.blob) JXDBBlob(other.v_.blob);
    else if (other.type_ == Decimal) new (&v_.dec) JXDecimalPortable(other.v_.dec);
    else if (isFloating(other.type_)) v_.d = other.v_.d;
    else v_.i = other.v_.i;
    // Set last, after any construction that could throw.
    type_ = other.type_;
    null_ = other.null_;
}

void JXDBValue::moveFrom(JXDBValue& other) noexcept {
    if (other.type_ == String) new (&v_.str) JXCString(std::move(other.v_.str));
    else if (other.type_ == Blob) new (&v_.blob) JXDBBlob(std::move(other.v_.blob));
    else if (other.type_ == Decimal) new (&v_.dec) JXDecimalPortable(std::move(other.v_.dec));
    else if (isFloating(other.type_)) v_.d = other.v_.d;
    else v_.i = other.v_.i;
    type_ = other.type_;
    null_ = other.null_;
    // The source keeps its kind and its moved-from object, which its own destructor still ends; it
    // only turns null.
    other.null_ = true;
}

JXDBValue::~JXDBValue() { destroy(); }

// ---- conversions ----

bool JXDBValue::canConvert(ValueType target) const noexcept {
    // The kinds alone decide, except for a String, whose text is parsed: "12" converts to Int and
    // "abc" does not. The unsigned cast makes negative kinds fail this range test too.
    if (static_cast<unsigned>(target) >= static_cast<unsigned>(NumberOfTypes)) return false;
    if (target == NoType || target == type_ || type_ == NoType) return true;
    switch (type_) {
    case String:
        if (target == Blob) return true;
        if (target == Duration) return false;
        // A null has no text to parse, so it passes for the remaining kinds.
        if (null_) return true;
        if (target == Decimal) return JXDecimalPortable(v_.str).isValid();
        if (isNumber(target)) {
            ParsedNumber n = parseNumber(v_.str);
            // "inf" parses as infinity and is refused for integer kinds, while "1e400" is a finite
            // number out of range and is let through, to be held at the target's limit.
            return n.ok && (isFloating(target) || std::isfinite(n.floating) || n.outOfRange);
        }
        if (target == Date) return stringIsDate(v_.str);
        if (target == DateTime) {
            JXDBDateTime dt = JXDBDateTime::fromMillis(0);
            return JXDBDateTime::parse(v_.str, dt);
        }
        return false;
    case Date:
    case DateTime: return isDateKind(target) || target == String;
    case Duration: return false;
    case Blob: return target == String;
    default: return isNumber(type_) && (isNumber(target) || target == String);
    }
}

JXDBValue JXDBValue::convertTo(ValueType target) const {
    // A failed conversion looks like a null of the target kind: "abc" to Int gives a null Int.
    // Call canConvert to tell it from a value that was null before.
    if (null_ || !canConvert(target)) return JXDBValue(target);
    switch (target) {
    case NoType: return JXDBValue();
    case Char: return JXDBValue(asChar());
    case UnsignedChar: return JXDBValue(asUnsignedChar());
    // Tiny and Long have named makers because the C++ type does not settle the kind: int32_t is
    // commonly the same type as int, which would give an Int.
    case Tiny: return makeTiny(integerAs<int8_t>());
    case UnsignedTiny: return makeUnsignedTiny(integerAs<uint8_t>());
    case Short: return JXDBValue(asShort());
    case UnsignedShort: return JXDBValue(asUnsignedShort());
    case Int: return JXDBValue(asInt());
    case UnsignedInt: return JXDBValue(asUnsignedInt());
    case Long: return makeLong(asLong());
    case UnsignedLong: return makeUnsignedLong(asUnsignedLong());
    case Float: return JXDBValue(asFloat());
    case Double: return JXDBValue(asDouble());
    case Decimal: return JXDBValue(asDecimal());
    case Date: return JXDBValue(asDate());
    case DateTime: return JXDBValue(asDateTime());
    case Duration: return JXDBValue(asDuration());
    case String: return JXDBValue(asString());
    case Blob: return JXDBValue(asBlob());
    }
    return JXDBValue(target);
}

template <class T> T JXDBValue::integerAs() const noexcept {
    if (null_) return 0;
    // Integers wrap while floating values stop at the limit: asChar() gives 44 for Int 300 and 127
    // for Double 300.0.
    if (isInteger(type_)) return static_cast<T>(v_.i);
    if (isFloating(type_)) return saturate<T>(v_.d);
    // Goes through double, so digits beyond its precision of about 15 are lost.
    if (type_ == Decimal) return saturate<T>(v_.dec.asDouble());
    if (type_ == String) {
        ParsedNumber n = parseNumber(v_.str);
        if (!n.ok) return 0;
        // Text follows the same split: "300" wraps like an integer, and "300.5" is cut and capped
        // like a floating value.
        return n.integral ? static_cast<T>(n.integer) : saturate<T>(n.floating);
    }
    return 0;
}

double JXDBValue::floatingValue() const noexcept {
    if (null_) return 0.0;
    if (isInteger(type_)) return static_cast<double>(v_.i);
    if (isFloating(type_)) return v_.d;
    if (type_ == Decimal) return v_.dec.asDouble();
    if (type_ == String) {
        ParsedNumber n = parseNumber(v_.str);
        return n.ok ? n.floating : 0.0;
    }
    return 0.0;
}

int64_t JXDBValue::integerValue() const noexcept { return integerAs<int64_t>(); }

// Goes through signed char, so the limits are -128 and 127 also where plain char is unsigned.
char JXDBValue::asChar() const noexcept { return static_cast<char>(integerAs<signed char>()); }
unsigned char JXDBValue::asUnsignedChar() const noexcept { return integerAs<unsigned char>(); }
short JXDBValue::asShort() const noexcept { return integerAs<short>(); }
unsigned short JXDBValue::asUnsignedShort() const noexcept { return integerAs<unsigned short>(); }
int JXDBValue::asInt() const noexcept { return integerAs<int>(); }
unsigned int JXDBValue::asUnsignedInt() const noexcept { return integerAs<unsigned int>(); }
int32_t JXDBValue::asLong() const noexcept { return integerAs<int32_t>(); }
uint32_t JXDBValue::asUnsignedLong() const noexcept { return integerAs<uint32_t>(); }
float JXDBValue::asFloat() const noexcept { return static_cast<float>(floatingValue()); }
double JXDBValue::asDouble() const noexcept { return floatingValue(); }

JXDecimalPortable JXDBValue::asDecimal() const {
    if (null_) return JXDecimalPortable();
    if (type_ == Decimal) return v_.dec;
    if (isInteger(type_)) return JXDecimalPortable(static_cast<long long>(v_.i));
    // Taken through the float's own shortest text, so 0.1f becomes the decimal 0.1 and not the
    // longer value its double holds.
    if (type_ == Float) return JXDecimalPortable(floatingText(v_.d, true));
    if (type_ == Double) return JXDecimalPortable(v_.d);
    if (type_ == String) {
        JXDecimalPortable d(v_.str);
        return d.isValid() ? d : JXDecimalPortable();
    }
    return JXDecimalPortable();
}

// Every failure gives day number 0, which looks like any other date, so check isNull() and
// canConvert(Date) first.
JXDate JXDBValue::asDate() const {
    if (!null_) {
        if (type_ == Date) return JXDate::fromDayNumber(v_.i);
        if (type_ == DateTime) return JXDate(JXDBDateTime::fromMillis(v_.i));
        if (type_ == String) {
            JXDate d = JXDate::fromDayNumber(0);
            JXDBDateTime dt = JXDBDateTime::fromMillis(0);
            // Same order as in stringIsDate, so text that canConvert accepts for Date also gives a
            // date here. Text with a time loses the time of day.
            if (JXDate::parse(v_.str, d)) return d;
            if (JXDBDateTime::parse(v_.str, dt)) return dt.date();
        }
    }
    return JXDate::fromDayNumber(0);
}

JXDBDateTime JXDBValue::asDateTime() const {
    if (!null_) {
        if (type_ == DateTime) return JXDBDateTime::fromMillis(v_.i);
        if (type_ == Date) return JXDBDateTime(JXDate::fromDayNumber(v_.i));
        if (type_ == String) {
            JXDBDateTime dt = JXDBDateTime::fromMillis(0);
            if (JXDBDateTime::parse(v_.str, dt)) return dt;
        }
    }
    return JXDBDateTime::fromMillis(0);
}

JXDBDuration JXDBValue::asDuration() const noexcept {
    return (!null_ && type_ == Duration) ? JXDBDuration(v_.i) : JXDBDuration();
}

// Duration and NoType have no text form here and give an empty string, as a null does.
JXCString JXDBValue::asString() const& {
    if (null_) return JXCString();
    switch (type_) {
    case String: return v_.str;
    case Blob: return JXCString(reinterpret_cast<const char*>(v_.blob.data()), v_.blob.length());
    case Decimal: return v_.dec.asString();
    case Float: return floatingText(v_.d, true);
    case Double: return floatingText(v_.d, false);
    case Date: return JXDate::fromDayNumber(v_.i).asString("Y/m/d");
    case DateTime: {
        JXDBDateTime dt = JXDBDateTime::fromMillis(v_.i);
        // Milliseconds are written only when they are not zero, so whole seconds keep the shorter
        // form.
        return dt.asString(dt.millisecond() ? "Y/m/d H:M:S:u" : "Y/m/d H:M:S");
    }
    default: return isInteger(type_) ? integerText(v_.i) : JXCString();
    }
}

// Chosen for a value about to expire: the held text is moved out instead of copied, and the value
// stays behind as a null String. Other kinds use the version above.
JXCString JXDBValue::asString() && {
    if (type_ == String && !null_) {
        null_ = true;
        return std::move(v_.str);
    }
    return static_cast<const JXDBValue&>(*this).asString();
}

JXDBBlob JXDBValue::asBlob() const& {
    if (null_) return JXDBBlob();
    if (type_ == Blob) return v_.blob;
    if (type_ == String) return JXDBBlob(v_.str.data(), static_cast<unsigned>(v_.str.length()));
    return JXDBBlob();
}

JXDBBlob JXDBValue::asBlob() && {
    if (type_ == Blob && !null_) {
        null_ = true;
        return std::move(v_.blob);
    }
    return static_cast<const JXDBValue&>(*this).asBlob();
}

const char* JXDBValue::typeName(ValueType type) noexcept {
    // Indexed by the enumerator, so the names must follow the order of ValueType; a missing last
    // name would leave a null pointer.
    static const char* const names[NumberOfTypes] = {
        "NoType", "Char",    "UnsignedChar", "Tiny",     "UnsignedTiny", "Short",   "UnsignedShort",
        "Int",    "UnsignedInt", "Long",     "UnsignedLong", "Float",    "Double",  "Decimal",
        "Date",   "DateTime", "Duration",    "String",   "Blob"};
    return static_cast<unsigned>(type) < static_cast<unsigned>(NumberOfTypes) ? names[type] : "Unknown";
}

// ---- collectable ----

JXCollectable* JXDBValue::newSpecies() const { return new JXDBValue; }
JXCollectable* JXDBValue::copy() const { return new JXDBValue(*this); }
JXClassID JXDBValue::isA() const { return JX_DBVALUE; }

// Counts two bytes for kind and null flag, then either a four-byte length with the bytes
// themselves or one eight-byte word. An Int takes 10 bytes and the String "abc" 9. A change to the
// layout in saveValue must be matched here.
unsigned JXDBValue::binaryStoreSize() const {
    switch (type_) {
    case String: return 2 + 4 + static_cast<unsigned>(v_.str.length());
    case Blob: return 2 + 4 + v_.blob.length();
    case Decimal: return 2 + 4 + static_cast<unsigned>(v_.dec.asString().length());
    default: return 2 + 8;
    }
}

// Orders by kind first, then nulls before other values, then by content. Int 5 therefore sorts
// before Long 5, though the numbers are equal.
int JXDBValue::compareTo(const JXCollectable* other) const {
    if (!other || other->isA() != JX_DBVALUE) return JXCollectable::compareTo(other);
    const JXDBValue& o = *static_cast<const JXDBValue*>(other);
    auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    if (type_ != o.type_) return sign(type_, o.type_);
    // Negated so that a null counts as false and sorts first; two nulls compare as equal.
    if (null_ || o.null_) return sign(!null_, !o.null_);
    switch (type_) {
    case String: return sign(v_.str.compareTo(o.v_.str), 0);
    case Blob: return v_.blob.compareTo(&o.v_.blob);
    case Decimal: {
        int r = sign(v_.dec.asDouble(), o.v_.dec.asDouble());
        // Decimals that differ only beyond a double's precision come out level above, so exact
        // equality and then their text settle the order.
        return r ? r : (v_.dec == o.v_.dec ? 0 : sign(v_.dec.asString().compareTo(o.v_.dec.asString()), 0));
    }
    case Float:
    case Double: return sign(v_.d, o.v_.d);
    default: return sign(v_.i, o.v_.i);
    }
}

// Mixes in the kind and ignores the leftover content of a null, in step with isEqual, because
// equal values must hash alike.
unsigned JXDBValue::hash() const {
    unsigned h = static_cast<unsigned>(type_) * 2654435761u;
    if (null_) return h ^ 0x9e3779b9u;
    switch (type_) {
    case String: return h ^ v_.str.hash();
    case Blob: return h ^ v_.blob.hash();
    // Hashes the number and not its text, so two spellings of one decimal, such as 1.0 and 1.00,
    // share a hash.
    case Decimal: return h ^ static_cast<unsigned>(std::hash<double>()(v_.dec.asDouble()));
    case Float:
    case Double: return h ^ static_cast<unsigned>(std::hash<double>()(v_.d));
    default: return h ^ static_cast<unsigned>(std::hash<int64_t>()(v_.i));
    }
}

bool JXDBValue::isEqual(const JXCollectable* other) const {
    if (!other || other->isA() != JX_DBVALUE) return false;
    const JXDBValue& o = *static_cast<const JXDBValue*>(other);
    if (type_ != o.type_ || null_ != o.null_) return false;
    // Content left from before setNull() does not count, so two nulls of one kind are equal.
    if (null_) return true;
    switch (type_) {
    case String: return v_.str == o.v_.str;
    case Blob: return v_.blob == o.v_.blob;
    case Decimal: return v_.dec == o.v_.dec;
    case Float:
    // NaN is unequal to itself in C++, so without the second test a NaN value would not equal its
    // own copy.
    case Double: return v_.d == o.v_.d || (std::isnan(v_.d) && std::isnan(o.v_.d));
    default: return v_.i == o.v_.i;
    }
}

namespace {

// Writes the kind, the null flag and then a body whose form depends on the kind alone. A null gets
// a body too, so restoreValue knows what to read without looking at the flag.
template <class Sink> void saveValue(const JXDBValue& v, Sink& sink) {
    const unsigned char head[2] = {static_cast<unsigned char>(v.type()), static_cast<unsigned char>(v.isNull())};
    jxbinary::write(sink, head, 2);
    if (const JXCString* s = v.stringData()) {
        jxbinary::writeBytes(sink, s->data(), static_cast<uint32_t>(s->length()));
    } else if (const JXDBBlob* b = v.blobData()) {
        jxbinary::writeBytes(sink, b->data(), b->length());
    } else if (v.type() == JXDBValue::String || v.type() == JXDBValue::Blob) {
        // Reached when the value hands out no data; an empty block is still written because the
        // reader expects a length.
        jxbinary::writeBytes(sink, "", 0);
    } else if (v.type() == JXDBValue::Decimal) {
        JXCString t = v.isNull() ? JXCString() : v.asDecimal().asString();
        jxbinary::writeBytes(sink, t.data(), static_cast<uint32_t>(t.length()));
    } else if (v.type() == JXDBValue::Float || v.type() == JXDBValue::Double) {
        double d = v.asDouble();
        uint64_t bits;
        // memcpy carries the bits over unchanged without breaking the aliasing rules. A Float is
        // written as a double as well.
        std::memcpy(&bits, &d, sizeof bits);
        jxbinary::writeWord(sink, bits, 8);
    } else {
        int64_t i = 0;
        if (!v.isNull()) {
            switch (v.type()) {
            case JXDBValue::Date: i = v.asDate().dayNumber(); break;
            case JXDBValue::DateTime: i = v.asDateTime().millis(); break;
            case JXDBValue::Duration: i = v.asDuration().milliseconds(); break;
            case JXDBValue::UnsignedLong: i = v.asUnsignedLong(); break;
            // An UnsignedInt survives the wrap: 4294967295 is written as -1 and cast back to
            // 4294967295 on reading.
            default: i = v.asLong(); break;
            }
        }
        jxbinary::writeWord(sink, static_cast<uint64_t>(i), 8);
    }
}

// Reads into a local value and assigns v only at the end, so a short or malformed record returns
// false and leaves v as it was.
template <class Source> bool restoreValue(JXDBValue& v, Source& source) {
    unsigned char head[2];
    // The kind byte is checked before the cast, as it selects the layout of the rest.
    if (!jxbinary::read(source, head, 2) || head[0] >= JXDBValue::NumberOfTypes) return false;
    const auto type = static_cast<JXDBValue::ValueType>(head[0]);
    JXDBValue r(type);
    if (type == JXDBValue::String || type == JXDBValue::Blob || type == JXDBValue::Decimal) {
        std::string bytes;
        if (!jxbinary::readBytes(source, bytes)) return false;
        if (type == JXDBValue::String) r.setString(bytes.data(), bytes.size());
        else if (type == JXDBValue::Blob) r.setBlob(bytes.data(), static_cast<unsigned>(bytes.size()));
        else r = JXDecimalPortable(JXCString(std::move(bytes)));
    } else {
        uint64_t w = 0;
        if (!jxbinary::readWord(source, w, 8)) return false;
        const auto i = static_cast<int64_t>(w);
        double d;
        // The word is taken both as an integer and as the bits of a double; the kind decides which
        // one is used.
        std::memcpy(&d, &w, sizeof d);
        switch (type) {
        case JXDBValue::NoType: break;
        case JXDBValue::Char: r = static_cast<char>(i); break;
        case JXDBValue::UnsignedChar: r = static_cast<unsigned char>(i); break;
        case JXDBValue::Tiny: r.setTiny(static_cast<int8_t>(i)); break;
        case JXDBValue::UnsignedTiny: r.setUnsignedTiny(static_cast<uint8_t>(i)); break;
        case JXDBValue::Short: r = static_cast<short>(i); break;
        case JXDBValue::UnsignedShort: r = static_cast<unsigned short>(i); break;
        case JXDBValue::Int: r = static_cast<int>(i); break;
        case JXDBValue::UnsignedInt: r = static_cast<unsigned int>(i); break;
        case JXDBValue::Long: r.setLong(static_cast<int32_t>(i)); break;
        case JXDBValue::UnsignedLong: r.setUnsignedLong(static_cast<uint32_t>(i)); break;
        case JXDBValue::Float: r = static_cast<float>(d); break;
        case JXDBValue::Double: r = d; break;
        case JXDBValue::Date: r = JXDate::fromDayNumber(i); break;
        case JXDBValue::DateTime: r = JXDBDateTime::fromMillis(i); break;
        case JXDBValue::Duration: r = JXDBDuration(i); break;
        default: break;
        }
    }
    // Must come after the content is set, since the assignments above clear the null flag. The
    // kind read from the record is kept.
    if (head[1]) r.setNull();
    v = std::move(r);
    return true;
}

}  // namespace

void JXDBValue::restoreGuts(std::FILE* file) { restoreValue(*this, file); }
void JXDBValue::restoreGuts(std::istream& stream) { restoreValue(*this, stream); }
void JXDBValue::saveGuts(std::FILE* file) const { saveValue(*this, file); }
void JXDBValue::saveGuts(std::ostream& stream) const { saveValue(*this, stream); }

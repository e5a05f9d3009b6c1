#ifndef JXDBVALUE_H
#define JXDBVALUE_H

#include <cstdint>

#include "JXCString.h"
#include "JXCollectable.h"
#include "JXDBBlob.h"
#include "JXDBDateTime.h"
#include "JXDBDuration.h"
#include "JXDate.h"
#include "JXDecimalPortable.h"

struct JXDBPhraseBook;
class JXDBStatus;

// The core's variant value: one of nineteen kinds, or null of a kind. Built for reading many rows:
// numbers, dates and durations live inside the object, strings up to 15 bytes too; a value's
// accessors are not virtual; moves never allocate; assigning a string or blob into a value that
// already holds one of that kind reuses its buffer when it is large enough.
//
// Widths: Char and UnsignedChar 8 bits, Tiny and UnsignedTiny 8, Short and UnsignedShort 16,
// Int and UnsignedInt 32, and Long and UnsignedLong 32 bits (int32_t / uint32_t) as on the original
// platform. Since Int and Long are both 32 bits here, a Long is built with makeLong or setLong
// (an `int` gives an Int).
//
// Conversions (canConvert tells which exist; accessors give them):
// - numbers (Char ... Double, Decimal) convert to every number kind and to String. Integer to
//   integer narrowing keeps the low bits as a C cast does; a floating or decimal value converting
//   to an integer is cut toward zero and held to the target's range (NaN gives 0).
// - String converts to a number kind when its text (blanks around allowed) is a decimal number
//   ("inf" and "nan" only to Float and Double; a number beyond a double is held to range), to Date
//   and DateTime when it is in one of the forms JXDate::parse / JXDBDateTime::parse read, and to
//   Blob (its bytes). Numbers are written in the shortest text that reads back the same.
// - Date and DateTime convert to each other (midnight / the local date) and to String
//   ("Y/m/d", "Y/m/d H:M:S", with ":u" when the millisecond is not 0; local zone).
// - Duration converts to Duration only; Blob to Blob and String (its bytes).
// - Every kind converts to its own kind and to NoType. A null value converts to every kind
//   except where its kind could never convert (a null Blob does not convert to Int).
// Accessors on a null value, or for a conversion that does not exist, give 0, the empty string,
// the empty blob, decimal 0, the date 1970/01/01, the instant 0 or the zero duration.
//
// Virtual operations: those of JXCollectable, in its order; access libraries' subclasses override
// only the destructor.
class JXDBValue : public JXCollectable {
public:
    // The kinds, numbered as both access libraries rely on.
    enum ValueType : int {
        NoType = 0,
        Char = 1,
        UnsignedChar = 2,
        Tiny = 3,
        UnsignedTiny = 4,
        Short = 5,
        UnsignedShort = 6,
        Int = 7,
        UnsignedInt = 8,
        Long = 9,
        UnsignedLong = 10,
        Float = 11,
        Double = 12,
        Decimal = 13,
        Date = 14,
        DateTime = 15,
        Duration = 16,
        String = 17,
        Blob = 18
    };
    static constexpr int NumberOfTypes = 19;

    // A null value of kind NoType.
    JXDBValue() noexcept : type_(NoType), null_(true) {}
    // A null value of `type` (a number outside 0-18 gives NoType).
    explicit JXDBValue(ValueType type) noexcept;
    JXDBValue(char v) noexcept : type_(Char), null_(false) { v_.i = static_cast<signed char>(v); }
    JXDBValue(signed char v) noexcept : type_(Char), null_(false) { v_.i = v; }
    JXDBValue(unsigned char v) noexcept : type_(UnsignedChar), null_(false) { v_.i = v; }
    JXDBValue(short v) noexcept : type_(Short), null_(false) { v_.i = v; }
    JXDBValue(unsigned short v) noexcept : type_(UnsignedShort), null_(false) { v_.i = v; }
    JXDBValue(int v) noexcept : type_(Int), null_(false) { v_.i = v; }
    JXDBValue(unsigned int v) noexcept : type_(UnsignedInt), null_(false) { v_.i = v; }
    JXDBValue(float v) noexcept : type_(Float), null_(false) { v_.d = v; }
    JXDBValue(double v) noexcept : type_(Double), null_(false) { v_.d = v; }
    // An invalid decimal gives a null Decimal.
    JXDBValue(const JXDecimalPortable& v);
    JXDBValue(const JXDate& v) noexcept : type_(Date), null_(false) { v_.i = v.dayNumber(); }
    JXDBValue(const JXDBDateTime& v) noexcept : type_(DateTime), null_(false) { v_.i = v.millis(); }
    JXDBValue(const JXDBDuration& v) noexcept : type_(Duration), null_(false) { v_.i = v.milliseconds(); }
    JXDBValue(const JXCString& v);
    JXDBValue(JXCString&& v) noexcept;
    // A String; a null pointer gives the empty string.
    JXDBValue(const char* v);
    JXDBValue(const JXDBBlob& v);
    JXDBValue(JXDBBlob&& v) noexcept;

    // Values of the kinds that no C++ type selects.
    static JXDBValue makeLong(int32_t v) noexcept { return JXDBValue(Long, static_cast<int64_t>(v)); }
    static JXDBValue makeUnsignedLong(uint32_t v) noexcept { return JXDBValue(UnsignedLong, static_cast<int64_t>(v)); }
    static JXDBValue makeTiny(int8_t v) noexcept { return JXDBValue(Tiny, static_cast<int64_t>(v)); }
    static JXDBValue makeUnsignedTiny(uint8_t v) noexcept { return JXDBValue(UnsignedTiny, static_cast<int64_t>(v)); }

    JXDBValue(const JXDBValue& other);
    // The other is left null of its kind.
    JXDBValue(JXDBValue&& other) noexcept;
    JXDBValue& operator=(const JXDBValue& other);
    JXDBValue& operator=(JXDBValue&& other) noexcept;

    // Assignment from each type: the value takes that type's kind, as the constructors say.
    JXDBValue& operator=(char v) noexcept { setInteger(Char, static_cast<signed char>(v)); return *this; }
    JXDBValue& operator=(signed char v) noexcept { setInteger(Char, v); return *this; }
    JXDBValue& operator=(unsigned char v) noexcept { setInteger(UnsignedChar, v); return *this; }
    JXDBValue& operator=(short v) noexcept { setInteger(Short, v); return *this; }
    JXDBValue& operator=(unsigned short v) noexcept { setInteger(UnsignedShort, v); return *this; }
    JXDBValue& operator=(int v) noexcept { setInteger(Int, v); return *this; }
    JXDBValue& operator=(unsigned int v) noexcept { setInteger(UnsignedInt, v); return *this; }
    JXDBValue& operator=(float v) noexcept { setFloating(Float, v); return *this; }
    JXDBValue& operator=(double v) noexcept { setFloating(Double, v); return *this; }
    JXDBValue& operator=(const JXDecimalPortable& v);
    JXDBValue& operator=(const JXDate& v) noexcept { setInteger(Date, v.dayNumber()); return *this; }
    JXDBValue& operator=(const JXDBDateTime& v) noexcept { setInteger(DateTime, v.millis()); return *this; }
    JXDBValue& operator=(const JXDBDuration& v) noexcept { setInteger(Duration, v.milliseconds()); return *this; }
    JXDBValue& operator=(const JXCString& v);
    JXDBValue& operator=(JXCString&& v) noexcept;
    JXDBValue& operator=(const char* v);
    JXDBValue& operator=(const JXDBBlob& v);
    JXDBValue& operator=(JXDBBlob&& v) noexcept;

    void setLong(int32_t v) noexcept { setInteger(Long, v); }
    void setUnsignedLong(uint32_t v) noexcept { setInteger(UnsignedLong, v); }
    void setTiny(int8_t v) noexcept { setInteger(Tiny, v); }
    void setUnsignedTiny(uint8_t v) noexcept { setInteger(UnsignedTiny, v); }
    // A String of `length` bytes at `bytes` (NUL bytes kept), reusing the held buffer.
    void setString(const char* bytes, size_t length);
    // A Blob of `length` bytes at `bytes`, reusing the held buffer.
    void setBlob(const void* bytes, unsigned length);
    // Null, keeping the kind.
    void setNull() noexcept;
    // Null of `type`.
    void setNull(ValueType type) noexcept;

    ValueType type() const noexcept { return type_; }
    bool isNull() const noexcept { return null_; }
    // Whether this value converts to `target` (see the class comment).
    bool canConvert(ValueType target) const noexcept;
    // This value converted to `target`; a null of `target` when it is null or cannot convert.
    JXDBValue convertTo(ValueType target) const;

    char asChar() const noexcept;
    unsigned char asUnsignedChar() const noexcept;
    short asShort() const noexcept;
    unsigned short asUnsignedShort() const noexcept;
    int asInt() const noexcept;
    unsigned int asUnsignedInt() const noexcept;
    int32_t asLong() const noexcept;
    uint32_t asUnsignedLong() const noexcept;
    float asFloat() const noexcept;
    double asDouble() const noexcept;
    JXDecimalPortable asDecimal() const;
    JXDate asDate() const;
    JXDBDateTime asDateTime() const;
    JXDBDuration asDuration() const noexcept;
    // The value as text. On a temporary String value the text is moved out, not copied.
    JXCString asString() const&;
    JXCString asString() &&;
    // The value as bytes. On a temporary Blob value the blob is moved out, not copied.
    JXDBBlob asBlob() const&;
    JXDBBlob asBlob() &&;
    // Views of the held string or blob without a copy; null unless the value is a non-null String
    // (Blob). Valid until the value is next changed.
    const JXCString* stringData() const noexcept { return (type_ == String && !null_) ? &v_.str : nullptr; }
    const JXDBBlob* blobData() const noexcept { return (type_ == Blob && !null_) ? &v_.blob : nullptr; }

    // The value as an SQL literal written with `book`:
    // - null (any kind), NoType and Duration: NullWord;
    // - Char, UnsignedChar: CharLiteral / UnsignedCharLiteral; Tiny, Short: ShortLiteral;
    //   UnsignedTiny, UnsignedShort: UnsignedShortLiteral; Int, Long: IntLiteral / LongLiteral;
    //   UnsignedInt, UnsignedLong: UnsignedIntLiteral / UnsignedLongLiteral; Float, Double:
    //   FloatLiteral / DoubleLiteral; each format's one conversion gets the number in the C type it
    //   names (an unsigned conversion of a signed kind gets the bits of the kind's own width, so
    //   "0x%02x" of Char -1 is 0xff);
    // - Decimal: DecimalLiteral with the canonical text;
    // - Date: DateFormat written, then DateLiteral; DateTime: DateTimeFormat (local zone), then
    //   DateTimeLiteral;
    // - String: StringLiteral with every quote character (SingleQuote, "'" if the book has none)
    //   doubled;
    // - Blob: BlobLiteral with the bytes as upper-case hex digits.
    // Refused with TypeConversion: a String holding a NUL byte, a non-finite Float or Double, and a
    // format that is not one conversion of the value's class (a book fault).
    //
    // Without a status a refusal gives the empty text; with one, setError(TypeConversion) names
    // the reason and the empty text is returned. appendLiteral adds the literal to `sql` and
    // returns true, or leaves `sql` unchanged, sets the status and returns false.
    JXCString asString(const JXDBPhraseBook& book) const;
    JXCString asString(const JXDBPhraseBook& book, JXDBStatus& status) const;
    bool appendLiteral(JXCString& sql, const JXDBPhraseBook& book, JXDBStatus& status) const;

    // The name of a kind ("NoType", "Char", ... "Blob"); "Unknown" out of range.
    static const char* typeName(ValueType type) noexcept;

    JXCollectable* newSpecies() const override;
    JXCollectable* copy() const override;
    JXClassID isA() const override;
    ~JXDBValue() override;
    // Kind, null flag, then the contents: eight bytes for numbers, dates and durations; four
    // length bytes and the bytes for strings, blobs and decimals (their text). Little-endian.
    unsigned binaryStoreSize() const override;
    // Against another value: by kind, nulls first, then the contents; else by class identifier.
    int compareTo(const JXCollectable* other) const override;
    unsigned hash() const override;
    // True for another value of the same kind and null flag and equal contents.
    bool isEqual(const JXCollectable* other) const override;
    void restoreGuts(std::FILE* file) override;
    void restoreGuts(std::istream& stream) override;
    void saveGuts(std::FILE* file) const override;
    void saveGuts(std::ostream& stream) const override;

    friend bool operator==(const JXDBValue& a, const JXDBValue& b) { return a.isEqual(&b); }
    friend bool operator!=(const JXDBValue& a, const JXDBValue& b) { return !a.isEqual(&b); }

private:
    JXDBValue(ValueType type, int64_t integer) noexcept : type_(type), null_(false) { v_.i = integer; }
    void initNull(ValueType type) noexcept;
    void setInteger(ValueType type, int64_t v) noexcept;
    void setFloating(ValueType type, double v) noexcept;
    void destroy() noexcept;
    void copyFrom(const JXDBValue& other);
    void moveFrom(JXDBValue& other) noexcept;
    bool literal(JXCString& sql, const JXDBPhraseBook& book, JXCString& reason) const;
    int64_t integerValue() const noexcept;
    double floatingValue() const noexcept;
    template <class T> T integerAs() const noexcept;

    // Integers (every integer kind, widened), Date (day number), DateTime (milliseconds) and
    // Duration (milliseconds) in i; Float and Double in d; the rest in their objects.
    union Storage {
        int64_t i;
        double d;
        JXCString str;
        JXDBBlob blob;
        JXDecimalPortable dec;
        Storage() noexcept : i(0) {}
        ~Storage() {}
    } v_;
    ValueType type_;
    bool null_;
};

#endif

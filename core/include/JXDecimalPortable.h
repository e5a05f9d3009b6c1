#ifndef JXDECIMALPORTABLE_H
#define JXDECIMALPORTABLE_H

#include <cstdint>

#include "JXCString.h"

// The core's exact decimal number, kept as its canonical text: an optional '-', the integer digits
// without leading zeros (at least "0"), and, when the number has a fraction, '.' and the fraction
// digits as given (trailing zeros kept, so "12.3400" keeps its scale). A text that is not a decimal
// number gives an invalid decimal, which counts as null wherever a value is built from it.
class JXDecimalPortable {
public:
    // Zero.
    JXDecimalPortable() : text_("0") {}
    // From text: blanks around, an optional sign, digits with an optional '.', and an optional
    // exponent (e or E, optional sign, digits), as in "-12.50", ".5", "1.5E+3". Anything else gives
    // an invalid decimal.
    explicit JXDecimalPortable(const JXCString& text);
    explicit JXDecimalPortable(const char* text) : JXDecimalPortable(JXCString(text)) {}
    // From a binary number; a non-finite double gives an invalid decimal.
    explicit JXDecimalPortable(double value);
    explicit JXDecimalPortable(long long value);

    bool isValid() const noexcept { return !text_.isEmpty(); }
    // The canonical text ("" when invalid).
    const JXCString& asString() const noexcept { return text_; }
    // The nearest double (0 when invalid).
    double asDouble() const noexcept;
    // Digits after the point.
    unsigned scale() const noexcept;

    // Same number, whatever the scale ("1.50" equals "1.5"); invalid decimals equal each other.
    friend bool operator==(const JXDecimalPortable& a, const JXDecimalPortable& b) noexcept;
    friend bool operator!=(const JXDecimalPortable& a, const JXDecimalPortable& b) noexcept { return !(a == b); }

private:
    void parse(const char* text, size_t length);

    JXCString text_;  // empty when invalid
};

#endif

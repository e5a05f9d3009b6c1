// decimal_text.h - exact decimal numbers and their text, for the embedded servers' exact numeric
// columns: reading any number text, rounding half away from zero to a scale or to significant
// digits, writing the text back, and comparing number texts by value (the collation of the
// stored columns). No client library's types: each stand-in writes its own vendor's forms.
#ifndef DECIMAL_TEXT_H
#define DECIMAL_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace decimaltext {

// value = (negative ? -1 : 1) * 0.D1 D2 ... Dn * 10^exponent, with D1 != 0 and Dn != 0;
// zero has no digits (and is never negative).
struct Number {
    static constexpr int kMaxDigits = 80;
    bool negative = false;
    int exponent = 0;
    int length = 0;
    char digits[kMaxDigits] = {};

    bool isZero() const { return length == 0; }
    // Whether |value| < 10^power.
    bool below(int power) const { return length == 0 || exponent <= power; }
};

// Reads "[blanks][+|-]digits[.digits][(e|E)[+|-]digits][blanks]" (digits on at least one side of
// the point). False for any other text. Digits past kMaxDigits significant ones are dropped, which
// no rounding to 79 or fewer digits can tell.
bool parse(const char* text, size_t size, Number& out);
Number fromInteger(int64_t value);
// A binary double as the servers read one: its 15 significant digits. False for inf and nan.
bool fromDouble(double value, Number& out);

// Rounds half away from zero to `scale` digits right of the point (a negative scale rounds to
// tens, hundreds, ...), or to `digits` significant digits.
void roundToScale(Number& n, int scale);
void roundToDigits(Number& n, int digits);

// The value written out without exponent: "[-]int[.fraction]". fractionDigits < 0 writes as few
// fraction digits as the value needs (none for integers); otherwise exactly that many (round
// first: digits beyond them are not written). leadingZero writes "0.5" rather than ".5".
std::string format(const Number& n, int fractionDigits, bool leadingZero);

// Whether a numeric literal keeps its value when SQLite reads it as a double: whether it has at
// most the 15 significant digits a double holds. One that does not goes to SQLite as its text.
bool heldByDouble(const char* literal, size_t size);

// The value as an integer; false when it has a fraction or does not fit.
bool toInt64(const Number& n, int64_t& out);
// The nearest double.
double toDouble(const Number& n);

int compare(const Number& a, const Number& b);
// Orders texts as numbers: numbers by value (so "1.5" equals "1.50", "9" comes before "10"),
// all before the texts that are no numbers, and those by their bytes. A total order, for a
// collation.
int compareText(const char* a, size_t aSize, const char* b, size_t bSize);

}  // namespace decimaltext

#endif

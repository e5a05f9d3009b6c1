// Numbers as the server writes them in text: shortest exact form, no leading zero before
// the point (".5").
#ifndef OCI7_NUMBER_TEXT_H
#define OCI7_NUMBER_TEXT_H

#include <decimal_text.h>

#include <cstddef>
#include <string>

#include "errors.h"

namespace oci7 {

// Room for any number's text with its terminator.
const size_t kNumberTextSize = 96;

std::string formatDouble(double value);
// The same into buf (kNumberTextSize bytes); returns the length. No allocation.
size_t formatDoubleInto(double value, char* buf);
size_t formatIntegerInto(long long value, char* buf);
std::string formatInteger(long long value);
// The server's text of an exact number: no exponent, as few digits as the value needs, no zero
// before the point.
std::string formatNumber(const decimaltext::Number& n);
// Makes n a value of NUMBER(precision, scale): rounded half away from zero to the scale, refused
// beyond the precision (1438). Precision 0 is NUMBER without precision: 38 significant digits,
// refused from 1E126 on (1426), zero below 1E-130.
Failure fitNumber(decimaltext::Number& n, int precision, int scale);

}  // namespace oci7

#endif

// Numbers as the server writes them in text: shortest exact form, no leading zero before
// the point (".5").
#ifndef OCI7_NUMBER_TEXT_H
#define OCI7_NUMBER_TEXT_H

#include <cstddef>
#include <string>

namespace oci7 {

// Room for any number's text with its terminator.
const size_t kNumberTextSize = 96;

std::string formatDouble(double value);
// The same into buf (kNumberTextSize bytes); returns the length. No allocation.
size_t formatDoubleInto(double value, char* buf);
size_t formatIntegerInto(long long value, char* buf);
std::string formatInteger(long long value);
// Reads a whole number text (blanks around allowed); false when it is not one.
bool parseNumber(const char* text, size_t length, double& out);

}  // namespace oci7

#endif

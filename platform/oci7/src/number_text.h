// Numbers as the server writes them in text: shortest exact form, no leading zero before
// the point (".5").
#ifndef OCI7_NUMBER_TEXT_H
#define OCI7_NUMBER_TEXT_H

#include <string>

namespace oci7 {

std::string formatDouble(double value);
std::string formatInteger(long long value);
// Reads a whole number text (blanks around allowed); false when it is not one.
bool parseNumber(const char* text, size_t length, double& out);

}  // namespace oci7

#endif

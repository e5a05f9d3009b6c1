#ifndef NLS_TABLES_ISO2022JP_H
#define NLS_TABLES_ISO2022JP_H

#include <cstdint>

#include "EncodingNames.h"

/* What the two ISO-2022-JP converters share: their names, states and escape bytes. */
namespace nls {
namespace iso2022jp {

constexpr const char* kName = kISO2022JPName;
constexpr const char* kUcs2Name = kUCS2Name;
constexpr uint16_t kCharsetId = 515;
constexpr uint16_t kCharacterSize = 2;

/* The character sets an escape selects. */
enum State : uint16_t {
    kAscii = 1,
    kJis0208 = 2,
    kKana = 3,
    kJis0212 = 4,
};

constexpr unsigned char kEscape = 0x1B;
/* Bytes that return to ASCII wherever they appear. */
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kDataLinkEscape = 0x10;

}  // namespace iso2022jp
}  // namespace nls

#endif

#ifndef NLS_ENCODINGNAMES_H
#define NLS_ENCODINGNAMES_H

#include <cstdint>

/* Canonical names of the built-in encodings, as the registry knows them, and the charset ids
 * of the algorithmic converters. */
namespace nls {

constexpr const char kUCS2Name[] = "ISO-10646-UCS-2";   /* the pivot of two-stage conversion */
constexpr const char kUCS4Name[] = "ISO-10646-UCS-4";
constexpr const char kLatin1Name[] = "ISO_8859-1:1987";
constexpr const char kUTF8Name[] = "UTF-8";
constexpr const char kUTF7Name[] = "UNICODE-1-1-UTF-7";
constexpr const char kModifiedUTF7Name[] = "IMAP-MODIFIED-UTF-7";
constexpr const char kEscapedUnicodeName[] = "ESCAPED_UNICODE";
constexpr const char kMacRomanName[] = "x-mac-roman";
constexpr const char kShiftJISName[] = "Shift_JIS";
constexpr const char kEUCJPName[] = "Extended_UNIX_Code_Packed_Format_for_Japanese";
constexpr const char kISO2022JPName[] = "ISO-2022-JP";

/* Charset ids of the algorithmic converters: recorded in each converter, never used in
 * conversion. Both directions of a pair share one, except UTF-7. */
constexpr uint16_t kLatin1CharsetId = 2;
constexpr uint16_t kUTF8CharsetId = 290;
constexpr uint16_t kUCS4CharsetId = 801;
constexpr uint16_t kUTF7DecoderCharsetId = 547;
constexpr uint16_t kUTF7EncoderCharsetId = 290;
constexpr uint16_t kModifiedUTF7CharsetId = 290;

/* The library name of the converters compiled into the program. */
constexpr const char kStaticLibraryName[] = "@@staticconvertersINTERNAL@@";

}  // namespace nls

#endif

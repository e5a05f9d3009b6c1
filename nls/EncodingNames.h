#ifndef NLS_ENCODINGNAMES_H
#define NLS_ENCODINGNAMES_H

/* Canonical names of the built-in encodings, as the registry knows them. */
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

/* The library name of the converters compiled into the program. */
constexpr const char kStaticLibraryName[] = "@@staticconvertersINTERNAL@@";

}  // namespace nls

#endif

#ifndef NLS_UNICODESTRINGADDITIONS_H
#define NLS_UNICODESTRINGADDITIONS_H

#include <unicode/unistr.h>

/*
 * Additions to ICU's UnicodeString: building one from a byte string in a named encoding and
 * converting back, through this library's converters (never ICU's own), a truncating
 * conversion, and comparisons that upper-case each unit (u_toupper) before comparing.
 * Byte strings returned are allocated with malloc; the caller frees them with free().
 */
namespace nls {

/*
 * The text converted from `encoding` to UTF-16 in one call. When the encoding has no
 * converter (a null encoding counts as none) the string holds the text's bytes widened one by
 * one and `*failed` is set; when the conversion does not end with status 1, or memory runs
 * out, the string is empty (and bogus) and `*failed` is set; a null text gives an empty,
 * failed string. Otherwise `*failed` is cleared. `failed` may be null.
 */
icu::UnicodeString makeUnicodeString(const char* text, const char* encoding,
                                     bool* failed = nullptr);

/* The string converted to `encoding`, NUL-terminated; when that fails, toCStringTruncate. */
char* toCString(const icu::UnicodeString& string, const char* encoding);
/* The low byte of each unit, NUL-terminated. */
char* toCStringTruncate(const icu::UnicodeString& string);

/* -1, 0 or 1 as `string` orders before, equal to or after the other text, unit by unit after
 * upper-casing both; a longer text orders after its prefix. */
int compareIgnoreCase(const icu::UnicodeString& string, const icu::UnicodeString& other);
int compareIgnoreCase(const icu::UnicodeString& string, const UChar* other);  /* 0-terminated */
int compareIgnoreCase(const icu::UnicodeString& string, const UChar* other, int length);
/* Against the text converted from `encoding` as by makeUnicodeString. */
int compareIgnoreCase(const icu::UnicodeString& string, const char* text, const char* encoding);
/* Against the bytes of the text, each taken as the unit of the same value (0-255). */
int compareIgnoreCase(const icu::UnicodeString& string, const char* text);

}  // namespace nls

#endif

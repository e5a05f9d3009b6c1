#ifndef NLS_UNICODEHELPERS_H
#define NLS_UNICODEHELPERS_H

#include <unicode/umachine.h>

/*
 * Helpers on plain arrays of UTF-16 units, given with their lengths in units. They work unit
 * by unit (a surrogate is a unit like any other). Arrays they return are allocated by them,
 * owned by the caller and freed with Unicode::release.
 */
namespace nls {
namespace Unicode {

/* Map each unit in place through ICU's single-character case mapping (a unit whose mapping
 * lies outside the BMP stays); return the array. */
UChar* toUpperCase(UChar* units, int count);
UChar* toLowerCase(UChar* units, int count);

/* The first differing unit decides (1 when a's is greater, -1 when smaller); else the longer
 * array is greater; 0 when equal. */
int compare(const UChar* a, int aLength, const UChar* b, int bLength);
/* The same on upper-cased units. */
int compareIgnoreCase(const UChar* a, int aLength, const UChar* b, int bLength);
/* The same as compare (file names are compared with case). */
int fileNameCompare(const UChar* a, int aLength, const UChar* b, int bLength);

/* The first position from `start` at which the pattern lies wholly inside the text, or -1. */
int indexOf(const UChar* text, int textLength, const UChar* pattern, int patternLength,
            int start);
/* The last such position at or before min(start, textLength - 1), or -1. */
int lastIndexOf(const UChar* text, int textLength, const UChar* pattern, int patternLength,
                int start);

/* Units before the first 0 unit; 0 for null. */
int length(const UChar* units);
/* A new 0-terminated copy (an empty one for null); null when out of memory. */
UChar* copy(const UChar* units);
/* Frees an array made by these helpers. */
void release(UChar* units);
/* The first or last occurrence of `unit` among `count` units, or null. */
const UChar* strchr(const UChar* units, int count, UChar unit);
const UChar* strrchr(const UChar* units, int count, UChar unit);
/* Null for a null a; else a new 0-terminated array of a followed by b (just a for a null b). */
UChar* appendString(const UChar* a, int aLength, const UChar* b, int bLength);

/* RegExp::search on the text. */
int regularExpressionSearch(const UChar* text, int textLength, const UChar* pattern,
                            int patternLength);
/* The same with a pattern of ISO 8859-1 bytes (each byte is the unit of the same value). */
int regularExpressionSearch(const UChar* text, int textLength, const char* pattern);

}  // namespace Unicode
}  // namespace nls

#endif

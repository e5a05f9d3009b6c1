/*
 * Offers case mapping, comparison, searching and copying on unit arrays, mostly as plain loops
 * bounded by the given lengths. The comparisons share compareMapped and differ only in the mapping
 * applied to each unit. Functions that return new arrays take them from allocate, which uses
 * malloc, so they must go back through release and not through delete. The pattern searches pass
 * their arguments on to RegExp.
 */
#include "UnicodeHelpers.h"

#include <unicode/uchar.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "RegExp.h"

namespace nls {
namespace Unicode {

namespace {

// This is a one-to-one mapping, so lengths never change: U+00DF stays as it is and does not become
// "SS".
UChar upper(UChar unit)
{
    UChar32 mapped = u_toupper(unit);
    return mapped <= 0xFFFF ? static_cast<UChar>(mapped) : unit;
}

UChar lower(UChar unit)
{
    UChar32 mapped = u_tolower(unit);
    return mapped <= 0xFFFF ? static_cast<UChar>(mapped) : unit;
}

int sign(int difference)
{
    return difference > 0 ? 1 : (difference < 0 ? -1 : 0);
}

template <typename Map>
int compareMapped(const UChar* a, int aLength, const UChar* b, int bLength, Map map)
{
    // Only the common prefix is read, so a null array with length 0 is accepted. When the prefixes
    // match, lengths 2 and 3 give -1.
    int common = aLength < bLength ? aLength : bLength;
    for (int i = 0; i < common; ++i) {
        int difference = static_cast<int>(map(a[i])) - static_cast<int>(map(b[i]));
        if (difference != 0)
            return sign(difference);
    }
    return sign(aLength - bLength);
}

// Adds the unit for the terminating 0, so callers pass the length without it; the array is not
// initialised.
UChar* allocate(size_t units)
{
    return static_cast<UChar*>(std::malloc((units + 1) * sizeof(UChar)));
}

}  // namespace

UChar* toUpperCase(UChar* units, int count)
{
    for (int i = 0; units && i < count; ++i)
        units[i] = upper(units[i]);
    return units;
}

UChar* toLowerCase(UChar* units, int count)
{
    for (int i = 0; units && i < count; ++i)
        units[i] = lower(units[i]);
    return units;
}

int compare(const UChar* a, int aLength, const UChar* b, int bLength)
{
    return compareMapped(a, aLength, b, bLength, [](UChar unit) { return unit; });
}

// Upper-casing also affects order against the characters between 'Z' and 'a': 'a' becomes 0x41 and
// sorts before '_' (0x5F), while compare puts it after.
int compareIgnoreCase(const UChar* a, int aLength, const UChar* b, int bLength)
{
    return compareMapped(a, aLength, b, bLength, upper);
}

int fileNameCompare(const UChar* a, int aLength, const UChar* b, int bLength)
{
    return compare(a, aLength, b, bLength);
}

int indexOf(const UChar* text, int textLength, const UChar* pattern, int patternLength, int start)
{
    if (!text || !pattern || patternLength < 0)
        return -1;
    if (start < 0)
        start = 0;
    // With 5 units of text and a pattern of 2, the last position tried is 3, so memcmp never reads
    // past the text. An empty pattern matches at start as long as start is not beyond textLength.
    for (int position = start; position + patternLength <= textLength; ++position) {
        if (std::memcmp(text + position, pattern, patternLength * sizeof(UChar)) == 0)
            return position;
    }
    return -1;
}

int lastIndexOf(const UChar* text, int textLength, const UChar* pattern, int patternLength,
                int start)
{
    if (!text || !pattern || patternLength < 0)
        return -1;
    // Two limits apply: for 5 units of text, a pattern of 2 and start 9, the position drops to 4
    // and then to 3. A pattern longer than the text makes it negative, so the loop is skipped.
    int position = start < textLength - 1 ? start : textLength - 1;
    if (position > textLength - patternLength)
        position = textLength - patternLength;
    for (; position >= 0; --position) {
        if (std::memcmp(text + position, pattern, patternLength * sizeof(UChar)) == 0)
            return position;
    }
    return -1;
}

int length(const UChar* units)
{
    int count = 0;
    if (units) {
        while (units[count])
            ++count;
    }
    return count;
}

UChar* copy(const UChar* units)
{
    int count = length(units);
    UChar* result = allocate(count);
    if (result) {
        if (count > 0)
            std::memcpy(result, units, count * sizeof(UChar));
        result[count] = 0;
    }
    return result;
}

void release(UChar* units)
{
    std::free(units);
}

// Unlike the C function, count alone sets the end: a 0 unit does not stop the search and can
// itself be searched for. The result points into the caller's array.
const UChar* strchr(const UChar* units, int count, UChar unit)
{
    for (int i = 0; units && i < count; ++i) {
        if (units[i] == unit)
            return units + i;
    }
    return nullptr;
}

const UChar* strrchr(const UChar* units, int count, UChar unit)
{
    for (int i = count - 1; units && i >= 0; --i) {
        if (units[i] == unit)
            return units + i;
    }
    return nullptr;
}

UChar* appendString(const UChar* a, int aLength, const UChar* b, int bLength)
{
    if (!a || aLength < 0)
        return nullptr;
    if (!b || bLength < 0)
        bLength = 0;
    // The cast makes the addition run in size_t, so the size passed on does not overflow int.
    UChar* result = allocate(static_cast<size_t>(aLength) + bLength);
    if (!result)
        return nullptr;
    // The lengths decide what is copied, so 0 units inside either array are kept.
    std::memcpy(result, a, aLength * sizeof(UChar));
    if (bLength > 0)
        std::memcpy(result + aLength, b, bLength * sizeof(UChar));
    result[aLength + bLength] = 0;
    return result;
}

int regularExpressionSearch(const UChar* text, int textLength, const UChar* pattern,
                            int patternLength)
{
    return RegExp::search(text, textLength, pattern, patternLength);
}

int regularExpressionSearch(const UChar* text, int textLength, const char* pattern)
{
    // A null pattern gives 0 without running a search.
    if (!pattern)
        return 0;
    // ISO 8859-1 bytes are their own units: widened here, without the converter registry.
    std::vector<UChar> units;
    for (const char* c = pattern; *c; ++c)
        units.push_back(static_cast<unsigned char>(*c));
    return RegExp::search(text, textLength, units.data(), static_cast<int>(units.size()));
}

}  // namespace Unicode
}  // namespace nls

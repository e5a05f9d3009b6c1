/*
 * Connects ICU strings with this library's converters by going through UCS-2 in both directions.
 * makeUnicodeString and toCString each build a converter, check its status, size a buffer, convert
 * in one call and check the status again. They differ in how they give up: the first reports
 * failure through a flag and the kind of string returned, the second silently falls back to
 * truncation. The comparisons bring the other text into unit form and leave the work to
 * Unicode::compareIgnoreCase.
 */
#include "UnicodeStringAdditions.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "EncodingConverter.h"
#include "EncodingNames.h"
#include "UnicodeHelpers.h"

namespace nls {

namespace {

// The text must not be null; callers in this file test for that or substitute "". The inner cast
// keeps bytes from 0x80 up from being sign-extended.
icu::UnicodeString widened(const char* text)
{
    icu::UnicodeString string;
    for (const char* c = text; *c; ++c)
        string.append(static_cast<UChar>(static_cast<unsigned char>(*c)));
    return string;
}

/* Without a converter: the bytes widened, marked failed. */
icu::UnicodeString widenedFailed(const char* text, bool* failed)
{
    if (failed)
        *failed = true;
    return widened(text);
}

icu::UnicodeString failedEmpty(bool* failed)
{
    icu::UnicodeString string;
    string.setToBogus();
    if (failed)
        *failed = true;
    return string;
}

// The pointer belongs to the string and holds only while the string is neither changed nor
// destroyed.
const unsigned char* unitBytes(const icu::UnicodeString& string)
{
    return reinterpret_cast<const unsigned char*>(string.getBuffer());
}

}  // namespace

icu::UnicodeString makeUnicodeString(const char* text, const char* encoding, bool* failed)
{
    // Cleared first, so the failure helpers below only ever have to set it.
    if (failed)
        *failed = false;
    if (!text)
        return failedEmpty(failed);
    if (!encoding)
        return widenedFailed(text, failed);
    EncodingConverter converter(encoding, kUCS2Name);
    if (converter.status() != NLS_STATUS_OK)
        return widenedFailed(text, failed);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t length = std::strlen(text);
    size_t size = converter.targetBufferSize(bytes, length);
    // The 2 extra bytes leave room for a final 0 unit. decodeUTF7, for one, returns 2 when that
    // unit does not fit, which would count as a failure here.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size + 2]);
    if (!buffer)
        return failedEmpty(failed);
    size_t written = converter.convert(bytes, length, buffer.get(), size + 2);
    if (converter.status() != NLS_STATUS_OK)
        return failedEmpty(failed);
    icu::UnicodeString string;
    // ICU leaves the string unusable between getBuffer and releaseBuffer, which sets its length,
    // so the two calls must stay paired.
    UChar* units = string.getBuffer(static_cast<int32_t>(written / 2));
    if (!units)
        return failedEmpty(failed);
    // Rounds down to whole units: 7 bytes written would give 3 units and copy 6 bytes.
    std::memcpy(units, buffer.get(), written / 2 * 2);
    string.releaseBuffer(static_cast<int32_t>(written / 2));
    return string;
}

char* toCStringTruncate(const icu::UnicodeString& string)
{
    int32_t length = string.length();
    char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!bytes)
        return nullptr;
    // U+20AC becomes the byte 0xAC. A unit such as U+0100 becomes 0, which ends the result early
    // for code that reads it as a C string.
    for (int32_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(string.charAt(i) & 0xFF);
    bytes[length] = '\0';
    return bytes;
}

char* toCString(const icu::UnicodeString& string, const char* encoding)
{
    if (!encoding || string.isBogus())
        return toCStringTruncate(string);
    EncodingConverter converter(kUCS2Name, encoding);
    if (converter.status() != NLS_STATUS_OK)
        return toCStringTruncate(string);
    const unsigned char* units = string.length() > 0 ? unitBytes(string) : nullptr;
    size_t length = static_cast<size_t>(string.length()) * 2;
    // The extra byte is for the NUL; TUnicodeToUTF8Converter, for example, reports an exactly full
    // output as 2, which is treated as failure below.
    size_t size = converter.targetBufferSize(units, length) + 1;
    char* bytes = static_cast<char*>(std::malloc(size));
    if (!bytes)
        return toCStringTruncate(string);
    size_t written = converter.convert(units, length, reinterpret_cast<unsigned char*>(bytes), size);
    // The second test keeps the terminator inside the buffer. The buffer is freed before the
    // fallback allocates its own, and that can still return null when memory is short.
    if (converter.status() != NLS_STATUS_OK || written >= size) {
        std::free(bytes);
        return toCStringTruncate(string);
    }
    bytes[written] = '\0';
    return bytes;
}

int compareIgnoreCase(const icu::UnicodeString& string, const icu::UnicodeString& other)
{
    return Unicode::compareIgnoreCase(string.getBuffer(), string.length(), other.getBuffer(),
                                      other.length());
}

int compareIgnoreCase(const icu::UnicodeString& string, const UChar* other)
{
    return Unicode::compareIgnoreCase(string.getBuffer(), string.length(), other,
                                      Unicode::length(other));
}

// A null text counts as empty whatever length is given.
int compareIgnoreCase(const icu::UnicodeString& string, const UChar* other, int length)
{
    return Unicode::compareIgnoreCase(string.getBuffer(), string.length(), other,
                                      other ? length : 0);
}

// The failed flag is not requested: a text that cannot be converted compares as empty, and one
// whose encoding has no converter compares by its widened bytes.
int compareIgnoreCase(const icu::UnicodeString& string, const char* text, const char* encoding)
{
    return compareIgnoreCase(string, makeUnicodeString(text, encoding));
}

int compareIgnoreCase(const icu::UnicodeString& string, const char* text)
{
    return compareIgnoreCase(string, widened(text ? text : ""));
}

}  // namespace nls

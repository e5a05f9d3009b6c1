#include "LocalEncoding.h"

#include "AsciiText.h"

#include "UnicodeStringAdditions.h"
#include "nlsenc.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Locale names and the library's names of their character sets: "locale:" then blanks or
// tabs and the encoding; lines beginning with '!' are comments.
const char CHARCONVTABLE[] =
    "! This table maps the host's locale names to LIBNLS charsets\n"
    "!\n"
    "C:\tISO_8859-1:1987\n"
    "de:\tISO_8859-1:1987\n"
    "en_US:\tISO_8859-1:1987\n"
    "es:\tISO_8859-1:1987\n"
    "fr:\tISO_8859-1:1987\n"
    "iso_8859_1:\tISO_8859-1:1987\n"
    "it:\tISO_8859-1:1987\n"
    "ja:\tExtended_UNIX_Code_Packed_Format_for_Japanese\n"
    "ja_JP.EUC:\tExtended_UNIX_Code_Packed_Format_for_Japanese\n"
    "ja_JP.PCK:   Shift_JIS\n"
    "japanese:\tExtended_UNIX_Code_Packed_Format_for_Japanese\n"
    "ko:\tEUC-KR\n"
    "sv:\tISO_8859-1:1987\n"
    "zh:\tGB2312\n"
    "zh_TW:\tcns11643_1\n";

const char utf8Name[] = "UTF-8";
const char pivotName[] = "ISO-10646-UCS-2";

char* copyOf(const char* text)
{
    return text != nullptr ? strdup(text) : nullptr;
}

bool hasByteAbove127(const char* text)
{
    for (const char* c = text; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) >= 128) {
            return true;
        }
    }
    return false;
}

struct FreedText {
    char* text;
    ~FreedText() { std::free(text); }
};

// The library with its built-in converter tables, for one conversion.
bool setUpLibrary()
{
    return NLS_EncInitialize(nullptr, nullptr) == 1 && NLS_RegisterStaticLibrary(_STATICLINK_VTJPN_) == 1
        && NLS_RegisterStaticLibrary(_STATICLINK_VTCCK_) == 1
        && NLS_RegisterStaticLibrary(_STATICLINK_VTSB_) == 1;
}

// The converted text, or null when it cannot be converted: the string could not be built, or
// the target has no converter (toCString would fall back to the low bytes of each unit).
char* convertThroughLibrary(const char* text, const char* from, const char* to)
{
    bool failed = false;
    icu::UnicodeString string = nls::makeUnicodeString(text, from, &failed);
    if (failed || NLS_EncodingConverterExists(pivotName, to) != 1) {
        return nullptr;
    }
    FreedText converted{nls::toCString(string, to)};
    return copyOf(converted.text);
}

// The name of the local character set, or null when the table has none for the locale.
char* localCharset()
{
    FreedText locale{GetNormalizedLocaleName()};
    return GetCharsetFromLocale(locale.text);
}

}  // namespace

char* GetNormalizedLocaleName()
{
    const char* name = std::setlocale(LC_CTYPE, "");
    return copyOf(name != nullptr && *name != '\0' ? name : "C");
}

char* GetCharsetFromLocale(const char* locale)
{
    if (locale == nullptr) {
        return nullptr;
    }
    const char* line = CHARCONVTABLE;
    while (*line != '\0') {
        const char* end = std::strchr(line, '\n');
        std::string entry(line, end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line));
        line = end != nullptr ? end + 1 : line + entry.size();
        if (entry.empty() || entry[0] == '!') {
            continue;
        }
        std::string::size_type colon = entry.find(':');
        if (colon == std::string::npos) {
            return nullptr;
        }
        if (entry.compare(0, colon, locale) != 0) {
            continue;
        }
        std::string::size_type at = colon + 1;
        while (at < entry.size() && (entry[at] == ' ' || entry[at] == '\t')) {
            ++at;
        }
        return at < entry.size() && installer::isAsciiLetter(entry[at]) ? copyOf(entry.c_str() + at) : nullptr;
    }
    return nullptr;
}

char* convertBetweenEncodings(const char* text, const char* from, const char* to)
{
    if (text == nullptr) {
        return nullptr;
    }
    if (from == nullptr || to == nullptr || !setUpLibrary()) {
        return copyOf(text);
    }
    char* converted = convertThroughLibrary(text, from, to);
    NLS_EncTerminate();
    return converted != nullptr ? converted : copyOf(text);
}

char* localToUTF8(const char* text)
{
    if (text == nullptr || *text == '\0') {
        return copyOf(text);
    }
    FreedText local{localCharset()};
    return convertBetweenEncodings(text, local.text, utf8Name);
}

char* UTF8ToLocal(const char* text)
{
    if (text == nullptr || !hasByteAbove127(text)) {
        return copyOf(text);
    }
    FreedText local{localCharset()};
    return convertBetweenEncodings(text, utf8Name, local.text);
}

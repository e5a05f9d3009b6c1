// Dates: the server stores them as text "YYYY-MM-DD HH:MM:SS"; programs see the 7-byte DATE.
#ifndef OCI7_DATE_CODEC_H
#define OCI7_DATE_CODEC_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace oci7 {

struct DateFields {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Whether the fields name a real moment (year 1-9999, real day of month, 0-23:59:59).
bool validDate(const DateFields& d);

// Reads the stored form "YYYY-MM-DD[ HH:MM:SS]" (also with 'T'); false when it is not one.
bool parseStoredDate(const char* text, size_t length, DateFields& out);
// Writes the stored form "YYYY-MM-DD HH:MM:SS".
std::string formatStoredDate(const DateFields& d);
// The same into `out` (kStoredDateSize bytes, NUL-terminated); returns the length.
const size_t kStoredDateSize = 32;
size_t formatStoredDateInto(const DateFields& d, char* out);

// The 7-byte DATE and back; decoding fails on bytes that give no valid date.
void encodeDate(const DateFields& d, unsigned char out[7]);
bool decodeDate(const unsigned char in[7], DateFields& out);

// Reads text by a date format (YYYY YY MM MON MONTH DD HH24 HH HH12 MI SS AM PM and separators);
// false when the text does not match.
bool parseDateWithFormat(const std::string& text, const std::string& format, DateFields& out);
// The same with the format read once, for reading many texts by it.
struct DateFormat {
    enum class Element {
        Year4, Year2, RoundYear2, MonthName, MonthAbbreviation, Month, Minute, Day, Hour24, Hour12, Second, Meridian,
        Separator
    };
    std::string text;  // the format as written
    std::vector<Element> elements;
    bool known = true;  // false: it holds an element this server does not know, and no text matches
};
void readDateFormat(const std::string& format, DateFormat& out);
bool parseDateWithFormat(std::string_view text, const DateFormat& format, DateFields& out);
// Writes a date by such a format.
std::string formatDateWithFormat(const DateFields& d, const std::string& format);

// The format of TO_DATE and TO_CHAR without a format argument.
extern const char* const kDefaultDateFormat;

// The current local date and time.
DateFields currentDate();

}  // namespace oci7

#endif

#ifndef JXLOCALE_H
#define JXLOCALE_H

#include "JXCString.h"
#include "JXZone.h"

// Writes and reads dates by format letters. In a format, Y is the year in four digits; m, d, H, M
// and S are month, day, hour, minute and second in two digits, zero-padded; u is the millisecond
// in three digits; every other byte stands for itself. ("Y/m/d H:M:S" gives "1998/07/04 13:05:09".)
class JXLocale {
public:
    // The locale every date function uses unless told otherwise.
    static const JXLocale& global() noexcept;

    // `civil` written by `format`. A year outside 0-9999 is written with as many digits as it needs
    // (and a leading '-' when negative).
    JXCString format(const char* format, const JXCivilTime& civil) const;
    // The same text appended to `out`.
    void appendFormatted(JXCString& out, const char* format, const JXCivilTime& civil) const;
    // Read `text` by `format` into `civil`: each letter takes its digits (Y up to four, with an
    // optional leading '-'; u one to three; the others one or two), each other byte must match
    // itself. Returns true when the whole text matched and the fields are in range (fields that the
    // format lacks keep the value they had); false otherwise, `civil` then unspecified.
    bool parse(const JXCString& text, const char* format, JXCivilTime& civil) const;

private:
    JXLocale() noexcept = default;
};

#endif

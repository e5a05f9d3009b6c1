#ifndef JXDATETEXT_H
#define JXDATETEXT_H

// Core-internal: the clean-up that date and date-time parsing share.

#include "JXCString.h"

// The text with blanks around cut off, '-' between date fields read as '/' and, when
// `withTime`, a 'T' before the time read as a blank.
inline JXCString normalisedDateText(const JXCString& text, bool withTime) {
    size_t start = 0, end = text.length();
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    JXCString t = text.subString(start, end - start);
    for (size_t i = 1; i < t.length(); ++i) {
        if (t[i] == '-') t[i] = '/';
        else if (withTime && t[i] == 'T') t[i] = ' ';
    }
    return t;
}

#endif

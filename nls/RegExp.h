#ifndef NLS_REGEXP_H
#define NLS_REGEXP_H

#include <unicode/umachine.h>

/*
 * Shell expressions on UTF-16 text. Special: '*' (any run), '?' (any unit), '[...]' (a set;
 * "[^...]" negated; "[a-z]" a range when both ends are letters), '(a|b)' (a union: any branch,
 * then the rest of the pattern), '$' (the end of the text), 'A~B' (matches A and not B; one
 * '~' at most) and '\' (the next unit taken literally). Matching is exact, with no case
 * folding, and stays within the lengths given.
 */
namespace nls {

class RegExp {
public:
    /* Internal results of matching. */
    static constexpr int kMatch = 0;
    static constexpr int kNoMatch = 1;
    static constexpr int kCutShort = -1;   /* the text ended before the pattern */
    /* Results of the validity check. */
    static constexpr int kInvalid = -2;
    static constexpr int kNotSpecial = -1;

    /* Checks a 0-terminated pattern up to its end or `stop`: kInvalid, kNotSpecial (stop 0
     * and no special character), or the position of the stop or end where the scan ended. */
    static int validSubExpression(const UChar* pattern, UChar stop);
    /* True unless the 0-terminated pattern is invalid. */
    static bool validRegularExpression(const UChar* pattern);
    /* True when the 0-terminated pattern has no special characters. */
    static bool simpleRegularExpression(const UChar* pattern);

    /* 1 when the text matches the pattern, else 0; an invalid pattern never matches, a
     * pattern without special characters only the identical text. */
    static int search(const UChar* text, int textLength, const UChar* pattern, int patternLength);
    /* 1 or 0 for a valid pattern with special characters. */
    static int regularExpressionMatch(const UChar* text, int textLength, const UChar* pattern,
                                      int patternLength);
    /* kMatch, kNoMatch or kCutShort; both 0-terminated. */
    static int shexpressionMatch(const UChar* text, const UChar* pattern);
    /* Matching at a union, on 0-terminated text and a pattern that starts with '('. */
    static int handleUnion(const UChar* text, const UChar* pattern);
};

}  // namespace nls

#endif

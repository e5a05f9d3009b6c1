/*
 * Matches text against shell-style patterns with '*', '?', '[...]', '(a|b)', '$', '\' and one '~'
 * that introduces an exclusion. search validates the pattern, compares directly when nothing in it
 * is special, and otherwise goes through matchWithExclusion to match, which recurses for '*' and
 * for unions. The other entry points do less: regularExpressionMatch skips validation, and
 * shexpressionMatch calls match directly, where '~' is a plain unit. The matching code relies on
 * brackets being closed, which is what Validator establishes.
 */
#include "RegExp.h"

#include <unicode/uchar.h>

#include <vector>

#include "UnicodeHelpers.h"

namespace nls {

namespace {

using Units = std::vector<UChar>;

/* The validity scan over pattern[0..length), ending at the end or at a unit of `stops`. */
class Validator {
public:
    Validator(const UChar* pattern, int length) : fPattern(pattern), fLength(length) {}

    /* Position where the scan ended (the end or a stop unit), or kInvalid. */
    int scan(int position, const char* stops)
    {
        for (; position < fLength; ++position) {
            UChar unit = fPattern[position];
            // Tested before the switch, so '|' or ')' ends a union branch here, while a ')' that
            // is no stop reaches the switch and is invalid.
            if (isStop(unit, stops))
                return position;
            switch (unit) {
            case '~':
                if (fTildeSeen)
                    return RegExp::kInvalid;
                fTildeSeen = true;
                fSpecial = true;
                break;
            case '*': case '?': case '^': case '$':
                fSpecial = true;
                break;
            case '[':
                fSpecial = true;
                // scanSet and scanUnion return the position of the closing unit; the loop's own
                // increment then steps past it.
                position = scanSet(position);
                if (position < 0)
                    return RegExp::kInvalid;
                break;
            case '(':
                fSpecial = true;
                position = scanUnion(position);
                if (position < 0)
                    return RegExp::kInvalid;
                break;
            case ')': case ']':
                return RegExp::kInvalid;
            case '\\':
                // The escaped unit is skipped unread, so it can neither stop the scan nor open a
                // set or union. A '\' with nothing behind it is invalid.
                if (++position >= fLength)
                    return RegExp::kInvalid;
                break;
            default:
                break;
            }
        }
        return position;
    }

    bool special() const { return fSpecial; }

private:
    static bool isStop(UChar unit, const char* stops)
    {
        for (; stops && *stops; ++stops) {
            if (unit == static_cast<UChar>(*stops))
                return true;
        }
        return false;
    }

    /* From '[' to its ']': the position of the ']', or -1. */
    int scanSet(int position)
    {
        ++position;
        // An empty set "[]" is invalid.
        if (position >= fLength || fPattern[position] == ']')
            return -1;
        // Inside a set only ']' and '\' have a meaning for the scan, so "[(]" opens no union and
        // "\]" does not close the set.
        for (; position < fLength && fPattern[position] != ']'; ++position) {
            if (fPattern[position] == '\\' && ++position >= fLength)
                return -1;
        }
        return position < fLength ? position : -1;
    }

    /* From '(' to its ')': the position of the ')', or -1. */
    int scanUnion(int position)
    {
        ++position;
        if (position >= fLength || fPattern[position] == ')')
            return -1;
        int branches = 0;
        for (;;) {
            // Recurses through scan, so branches may hold sets and further unions. For "(ab|cd)"
            // the calls stop at 3 and 6, which makes two branches; reaching the end of the pattern
            // instead means the union is not closed.
            position = scan(position, "|)");
            if (position < 0 || position >= fLength)
                return -1;
            ++branches;
            // A union needs at least two branches: "(ab)" is invalid, while "(a|)" with an empty
            // second branch is accepted.
            if (fPattern[position] == ')')
                return branches > 1 ? position : -1;
            ++position;  // past '|'
        }
    }

    const UChar* fPattern;
    int fLength;
    // Shared by the nested scans of one Validator, so a second '~' is invalid even when it stands
    // in another branch.
    bool fTildeSeen = false;
    bool fSpecial = false;
};

int validate(const UChar* pattern, int length, UChar stop)
{
    char stops[2] = {static_cast<char>(stop), '\0'};
    Validator validator(pattern, length);
    // A stop of 0, or one that does not fit the ASCII stop list, lets the scan run to the end of
    // the pattern.
    int end = validator.scan(0, stop != 0 && stop < 0x80 ? stops : nullptr);
    if (end == RegExp::kInvalid)
        return RegExp::kInvalid;
    // Answered only when no stop was asked for; with a stop the caller gets the position.
    if (stop == 0 && !validator.special())
        return RegExp::kNotSpecial;
    return end;
}

/* The position behind the construct that starts at `position` ('[' set, '(' union, '\'
 * escape or a plain unit) in a valid pattern. */
int skipConstruct(const UChar* pattern, int length, int position)
{
    UChar unit = pattern[position];
    if (unit == '\\')
        return position + 2;
    if (unit == '[') {
        ++position;
        while (position < length && pattern[position] != ']')
            position += pattern[position] == '\\' ? 2 : 1;
        return position + 1;
    }
    if (unit == '(') {
        int depth = 0;
        for (; position < length; ++position) {
            UChar c = pattern[position];
            if (c == '\\' || c == '[') {
                // Sets and escapes are jumped over whole, since a parenthesis in them must not
                // change the depth. The 1 is taken off because the loop adds it again.
                position = skipConstruct(pattern, length, position) - 1;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                // Only the ')' that brings the depth back to 0 ends the union: in "(a|(b|c))d" the
                // one at 7 leaves depth 1 and the one at 8 ends it, giving 9.
                return position + 1;
            }
        }
        return length;
    }
    return position + 1;
}

int match(const UChar* text, int textLength, const UChar* pattern, int patternLength);

/* A union at pattern[0]: each branch followed by the rest of the pattern. */
int matchUnion(const UChar* text, int textLength, const UChar* pattern, int patternLength)
{
    // The union is resolved by trying whole patterns: "(ab|c)d" has end 6 and becomes "abd" and
    // then "cd", each matched against the same text.
    int end = skipConstruct(pattern, patternLength, 0);  // behind ')'
    const UChar* rest = pattern + end;
    int restLength = patternLength - end;
    int result = RegExp::kNoMatch;
    int branchStart = 1;
    for (int position = 1; position < end; ) {
        UChar unit = pattern[position];
        // The closing ')' at end - 1 finishes the last branch just as '|' finishes the others.
        if (unit == '|' || position == end - 1) {
            Units candidate(pattern + branchStart, pattern + position);
            candidate.insert(candidate.end(), rest, rest + restLength);
            int branch = match(text, textLength, candidate.data(), static_cast<int>(candidate.size()));
            if (branch == RegExp::kMatch)
                return RegExp::kMatch;
            // Being cut short outranks a mismatch but does not end the loop, because a later
            // branch may still match.
            if (branch == RegExp::kCutShort)
                result = RegExp::kCutShort;
            branchStart = position + 1;
            ++position;
            continue;
        }
        // Jumps over nested constructs, so a '|' inside them does not split this branch.
        position = skipConstruct(pattern, end, position);
    }
    return result;
}

bool inSet(UChar unit, const UChar* pattern, int length, int* position)
{
    // pattern[*position] is '['; on return *position is at the closing ']'.
    int y = *position + 1;
    // In "[^]" the '^' is not a negation but the only member of the set.
    bool negated = y + 1 < length && pattern[y] == '^' && pattern[y + 1] != ']';
    if (negated)
        ++y;
    bool matched = false;
    // A range counts only with a letter at both ends and nothing else in the set. "[a-z]" is a
    // range; "[a-z0]" is the four members 'a', '-', 'z' and '0'.
    if (y + 3 < length && pattern[y + 1] == '-' && pattern[y + 3] == ']' && u_isalpha(pattern[y]) &&
        u_isalpha(pattern[y + 2])) {
        matched = unit >= pattern[y] && unit <= pattern[y + 2];
        y += 3;
    } else {
        for (; y < length && pattern[y] != ']'; ++y) {
            if (pattern[y] == '\\' && y + 1 < length)
                ++y;
            // The loop goes on after a hit, because the position must still reach the closing ']'.
            if (pattern[y] == unit)
                matched = true;
        }
    }
    *position = y;
    return matched != negated;
}

// Walks text and pattern in step, one unit each. '*' and '(' hand the remaining text and pattern
// to a further call and return its result. The answer is kMatch, kNoMatch for a differing unit or
// leftover text, or kCutShort when the text ran out first.
int match(const UChar* text, int textLength, const UChar* pattern, int patternLength)
{
    int x = 0;
    for (int y = 0; y < patternLength; ++y, ++x) {
        UChar unit = pattern[y];
        // These three can still match with no text left; the other units need one, so "ab?"
        // against "ab" is cut short. This also keeps the reads of text[x] below within the text.
        if (x >= textLength && unit != '(' && unit != '$' && unit != '*')
            return RegExp::kCutShort;
        switch (unit) {
        case '$':
            if (x < textLength)
                return RegExp::kNoMatch;
            --x;  // the end matched; the text position stays
            break;
        case '?':
            break;
        case '*': {
            // A run of '*' means the same as one and would only add recursion.
            while (y + 1 < patternLength && pattern[y + 1] == '*')
                ++y;
            if (y + 1 >= patternLength)
                return RegExp::kMatch;
            const UChar* rest = pattern + y + 1;
            int restLength = patternLength - y - 1;
            // Starts at the current position, so '*' may stand for nothing. For "a*c" against
            // "abbc" the rest "c" is tried on "bbc", "bc" and "c", and the third matches.
            for (; x < textLength; ++x) {
                int result = match(text + x, textLength - x, rest, restLength);
                if (result == RegExp::kMatch)
                    return RegExp::kMatch;
                // Cut short means no later start can match either.
                if (result == RegExp::kCutShort)
                    return RegExp::kCutShort;
            }
            // The loop never tries the rest at the very end of the text, which is where a lone '$'
            // matches.
            return (restLength == 1 && rest[0] == '$') ? RegExp::kMatch : RegExp::kCutShort;
        }
        case '[':
            if (!inSet(text[x], pattern, patternLength, &y))
                return RegExp::kNoMatch;
            break;
        case '(':
            // Returns at once, because matchUnion has already matched what follows the union too.
            return matchUnion(text + x, textLength - x, pattern + y, patternLength - y);
        case '\\':
            ++y;
            if (y >= patternLength || pattern[y] != text[x])
                return RegExp::kNoMatch;
            break;
        default:
            if (unit != text[x])
                return RegExp::kNoMatch;
            break;
        }
    }
    // Text left over is a mismatch, so a pattern must cover the whole text: "ab" does not match
    // "abc".
    return x >= textLength ? RegExp::kMatch : RegExp::kNoMatch;
}

int matchWithExclusion(const UChar* text, int textLength, const UChar* pattern, int patternLength)
{
    for (int y = patternLength - 1; y >= 1; --y) {
        // Splits at the last unescaped '~' and tests the exclusion first. With "*.c~a*" the text
        // "a.c" matches "a*" and gives 0, while "b.c" does not and goes on to "*.c", which gives
        // 1.
        if (pattern[y] == '~' && pattern[y - 1] != '\\') {
            if (match(text, textLength, pattern + y + 1, patternLength - y - 1) == RegExp::kMatch)
                return 0;
            // Cuts off the '~' and the exclusion, so the final match sees only the part before
            // them.
            patternLength = y;
            break;
        }
    }
    return match(text, textLength, pattern, patternLength) == RegExp::kMatch ? 1 : 0;
}

}  // namespace

int RegExp::validSubExpression(const UChar* pattern, UChar stop)
{
    return validate(pattern, Unicode::length(pattern), stop);
}

bool RegExp::validRegularExpression(const UChar* pattern)
{
    return validSubExpression(pattern, 0) != kInvalid;
}

bool RegExp::simpleRegularExpression(const UChar* pattern)
{
    return validSubExpression(pattern, 0) == kNotSpecial;
}

int RegExp::search(const UChar* text, int textLength, const UChar* pattern, int patternLength)
{
    if (!text || !pattern || textLength < 0 || patternLength < 0)
        return 0;
    // Comes before any matching, because skipConstruct and matchUnion assume a valid pattern.
    int validity = validate(pattern, patternLength, 0);
    if (validity == kInvalid)
        return 0;
    if (validity == kNotSpecial)
        return Unicode::compare(text, textLength, pattern, patternLength) == 0 ? 1 : 0;
    return regularExpressionMatch(text, textLength, pattern, patternLength);
}

// Does not validate, so the caller passes only patterns already found valid.
int RegExp::regularExpressionMatch(const UChar* text, int textLength, const UChar* pattern,
                                   int patternLength)
{
    if (!text || !pattern || textLength < 0 || patternLength < 0)
        return 0;
    return matchWithExclusion(text, textLength, pattern, patternLength);
}

int RegExp::shexpressionMatch(const UChar* text, const UChar* pattern)
{
    // Returns the three-way result of match unchanged, not the 1 or 0 that search gives.
    return match(text, Unicode::length(text), pattern, Unicode::length(pattern));
}

int RegExp::handleUnion(const UChar* text, const UChar* pattern)
{
    int length = Unicode::length(pattern);
    // The length is tested before the first unit is read, and validation ensures that matchUnion
    // finds the closing ')'.
    if (length == 0 || pattern[0] != '(' || validate(pattern, length, 0) == kInvalid)
        return kNoMatch;
    return matchUnion(text, Unicode::length(text), pattern, length);
}

}  // namespace nls

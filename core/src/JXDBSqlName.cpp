/*
 * Decides whether a name or privilege list may be placed in SQL text as it stands. Every kind of
 * name is reduced to one or more identifier parts checked by isPart, and jxdbIsSqlName chooses the
 * rule. The other name functions build on that answer, either to return a status or to append the
 * name. Privileges are instead compared with a list of keywords supplied by the caller.
 */
#include "JXDBSqlName.h"

#include <utility>

#include "JXDBSchema.h"
#include "JXMessage.h"

namespace {

const size_t maxPartLength = 128;

bool isLetter(unsigned char c)
{
    // Bytes from 0x80 up count as letters, so names in UTF-8 pass without being decoded.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// One plain or quoted identifier.
bool isPart(const char* begin, const char* end)
{
    size_t length = static_cast<size_t>(end - begin);
    if (length == 0)
        return false;
    if (*begin == '"') {
        // Something must stand between the quotes: "" has length 2 and is refused, "a" has length
        // 3 and passes. The limit counts only the inside, so a quoted part may be 130 bytes long.
        if (length < 3 || end[-1] != '"' || length - 2 > maxPartLength)
            return false;
        // An inner quote is refused even when doubled, so the closing quote is the only one after
        // the first.
        for (const char* p = begin + 1; p < end - 1; ++p)
            if (*p == '"' || *p == '\0' || *p == '\r' || *p == '\n')
                return false;
        return true;
    }
    if (length > maxPartLength)
        return false;
    unsigned char first = static_cast<unsigned char>(*begin);
    // A leading digit or '$' is refused here, though both may follow later in the name.
    if (!isLetter(first) && first != '_' && first != '#')
        return false;
    for (const char* p = begin + 1; p < end; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!isLetter(c) && !isDigit(c) && c != '_' && c != '$' && c != '#')
            return false;
    }
    return true;
}

// A qualified name has at most this many parts.
const size_t maxParts = 4;

bool isQualified(const char* begin, const char* end)
{
    // Split at dots outside double quotes; a quote left open refuses the name.
    std::pair<const char*, const char*> parts[maxParts];
    size_t count = 0;
    const char* start = begin;
    bool quoted = false;
    // The loop includes end itself so that the last part is closed as well; *p is not read there.
    for (const char* p = begin; p <= end; ++p) {
        if (p < end && *p == '"') {
            quoted = !quoted;
        } else if (p == end || (*p == '.' && !quoted)) {
            if (count == maxParts)
                return false;
            parts[count++] = {start, p};
            start = p + 1;
        }
    }
    if (quoted)
        return false;
    for (size_t i = 0; i < count; ++i) {
        // Only a middle part may be empty: db..t passes with three parts, while .t and t. are
        // refused.
        bool inner = i > 0 && i + 1 < count;
        if (inner && parts[i].first == parts[i].second)
            continue;
        if (!isPart(parts[i].first, parts[i].second))
            return false;
    }
    return true;
}

// Accepts a qualified name with an optional group number. For proc;2 the backward scan passes the
// digit, stops at the semicolon and checks proc alone. For proc2 it finds no semicolon and checks
// the whole name.
bool isProcedure(const char* begin, const char* end)
{
    const char* semicolon = end;
    for (const char* p = end; p > begin; --p) {
        if (p[-1] == ';') {
            semicolon = p - 1;
            break;
        }
        if (!isDigit(static_cast<unsigned char>(p[-1])))
            break;
    }
    // A semicolon with no digits after it is refused.
    if (semicolon != end && semicolon + 1 == end)
        return false;
    return isQualified(begin, semicolon);
}

// The name as it may stand in a message: control bytes shown as '?'.
JXCString printable(const JXCString& name)
{
    JXCString shown(name);
    for (size_t i = 0; i < shown.length(); ++i)
        if (static_cast<unsigned char>(shown[i]) < 0x20 || shown[i] == 0x7f)
            shown[i] = '?';
    return shown;
}

// The keyword must use single spaces, since only the text's blanks are folded. Only ASCII letters
// are compared without case, whatever the locale.
bool sameWordsIgnoringCase(const char* begin, const char* end, const char* keyword)
{
    // Blanks between words in `begin..end` count as one blank.
    const char* k = keyword;
    const char* p = begin;
    while (p < end) {
        if (*p == ' ' || *p == '\t') {
            while (p < end && (*p == ' ' || *p == '\t'))
                ++p;
            if (*k != ' ')
                return false;
            ++k;
            continue;
        }
        char a = *p, b = *k;
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 'a' + 'A');
        // The zero test refuses text that runs on past the keyword, such as SELECTS against
        // SELECT.
        if (b == '\0' || a != b)
            return false;
        ++p;
        ++k;
    }
    return *k == '\0';
}

const char* trimFront(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    return begin;
}

const char* trimBack(const char* begin, const char* end)
{
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    return end;
}

} // namespace

bool jxdbIsSqlName(const JXCString& name, JXDBSqlNameKind kind)
{
    const char* begin = name.data();
    const char* end = begin + name.length();
    switch (kind) {
    case JXDBQualifiedName:
        return isQualified(begin, end);
    case JXDBSimpleName:
        return isPart(begin, end);
    case JXDBProcedureName:
        return isProcedure(begin, end);
    case JXDBParameterName:
        // The part after '@' must be a plain identifier, so @p1 passes but @ and @1 do not.
        return name.length() > 1 && *begin == '@' && *(begin + 1) != '"' && isPart(begin + 1, end);
    }
    return false;
}

JXDBStatus jxdbCheckSqlName(const JXCString& name, JXDBSqlNameKind kind)
{
    if (jxdbIsSqlName(name, kind))
        return JXDBStatus();
    return JXDBStatus(JXMessage(JXDB_INVALIDUSAGE, "SQL name", printable(name)), JXDBStatus::InvalidUsage);
}

bool jxdbAppendSqlName(JXCString& sql, const JXCString& name, JXDBSqlNameKind kind, JXDBStatus& status)
{
    // The check comes before the append, so a refused name leaves sql unchanged.
    if (jxdbIsSqlName(name, kind)) {
        sql.append(name);
        return true;
    }
    JXDBStatus refusal = jxdbCheckSqlName(name, kind);
    // setError keeps an error that status already holds, so the refusal is recorded only if it is
    // the first.
    status.setError(refusal.errorCode(), 0, refusal.message(), 0, 0);
    return false;
}

// Stops at the first refused column; a schema with no columns passes.
JXDBStatus jxdbCheckSqlNames(const JXDBSchema& columns, JXDBSqlNameKind kind)
{
    for (unsigned i = 0; i < columns.entries(); ++i) {
        JXDBStatus status = jxdbCheckSqlName(columns[i].name(), kind);
        if (!status.isValid())
            return status;
    }
    return JXDBStatus();
}

// The keyword array must end with a null pointer. One unknown entry refuses the whole list.
JXDBStatus jxdbCheckSqlPrivilege(const JXCString& privileges, const char* const* keywords)
{
    const char* p = privileges.data();
    const char* end = p + privileges.length();
    // A null keyword array or an empty list is refused without entering the loop.
    bool ok = keywords && p < end;
    while (ok) {
        const char* comma = p;
        while (comma < end && *comma != ',')
            ++comma;
        const char* wordBegin = trimFront(p, comma);
        const char* wordEnd = trimBack(wordBegin, comma);
        bool known = false;
        for (const char* const* k = keywords; *k && !known; ++k)
            known = wordBegin < wordEnd && sameWordsIgnoringCase(wordBegin, wordEnd, *k);
        ok = known;
        // Leaving only when no comma is left means "SELECT," gets another pass with an empty word,
        // which is refused.
        if (comma == end)
            break;
        p = comma + 1;
    }
    if (ok)
        return JXDBStatus();
    return JXDBStatus(JXMessage(JXDB_INVALIDUSAGE, "SQL privilege", printable(privileges)),
                      JXDBStatus::InvalidUsage);
}

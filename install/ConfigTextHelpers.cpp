// make_shexp, escape_ldap_uri, do_uuencode, ConvertNtSlashesToUnix.
#include "ServerInstall.h"

#include "AsciiText.h"
#include "InstUtil.h"

#include <cstdlib>
#include <cstring>

// Turns "*.gif, *.jpg" into "(*.gif|*.jpg)"; a list without a comma gets no parentheses. Blanks
// are dropped wherever they stand. The caller frees the result, which is null for a null list.
char* make_shexp(const char* list)
{
    if (list == nullptr) {
        return nullptr;
    }
    std::string expression;
    bool alternatives = false;
    for (const char* c = list; *c != '\0'; ++c) {
        if (*c == ',') {
            expression += '|';
            alternatives = true;
        } else if (*c != ' ') {
            expression += *c;
        }
    }
    if (alternatives) {
        expression = "(" + expression + ")";
    }
    return strdup(expression.c_str());
}

std::string& escape_ldap_uri(std::string& target, const char* source)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const char* c = source != nullptr ? source : ""; *c != '\0'; ++c) {
        if (installer::isAsciiLetter(*c) || installer::isAsciiDigit(*c) || std::strchr("-./@_", *c) != nullptr) {
            target += *c;
        } else {
            // Unsigned before the shift, so 0xE9 indexes 14 and 9 and gives "%E9". A '%' in the
            // source is escaped too, so text already escaped would be escaped twice.
            unsigned char byte = static_cast<unsigned char>(*c);
            target += '%';
            target += hex[byte >> 4];
            target += hex[byte & 0x0F];
        }
    }
    return target;
}

int do_uuencode(const unsigned char* source, char* target, int length)
{
    return InstUtil::doUUEncode(source, target, length);
}

// The terminating zero is copied as well, so target needs strlen(source) + 1 bytes.
void ConvertNtSlashesToUnix(const char* source, char* target)
{
    do {
        *target++ = *source == '\\' ? '/' : *source;
    } while (*source++ != '\0');
}

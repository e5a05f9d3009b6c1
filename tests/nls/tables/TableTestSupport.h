#ifndef TESTS_NLS_TABLES_TABLETESTSUPPORT_H
#define TESTS_NLS_TABLES_TABLETESTSUPPORT_H

#include <cstddef>
#include <memory>
#include <string>

#include "TEncodingConverter.h"
#include "tables/ShiftRules.h"

namespace tabletest {

struct ConverterRelease {
    void operator()(TEncodingConverter* converter) const
    {
        if (converter)
            converter->ReleaseEncodingConverter();
    }
};
using ConverterPtr = std::unique_ptr<TEncodingConverter, ConverterRelease>;

/* What one Convert call gave. */
struct Decoded {
    int status;
    std::u16string units;
    size_t used;
};
struct Encoded {
    int status;
    std::string bytes;
    size_t used;
};

/* One Convert call with an output of `outputSize` bytes (0: room for everything). The bytes
 * behind the output are guarded: the call must not touch them. */
Decoded decode(TEncodingConverter& converter, const std::string& bytes, size_t outputSize = 0);
Encoded encode(TEncodingConverter& converter, const std::u16string& units, size_t outputSize = 0);

/* Whether two shift-table rules say the same, field by field. */
bool sameRule(const nls::ScanRule& a, const nls::ScanRule& b);
bool sameRule(const nls::FillRule& a, const nls::FillRule& b);

/* UCS-2 in machine order as bytes, and back. */
std::string unitBytes(const std::u16string& units);

/* A reference decoder of one charset: glibc iconv or ICU. decodeOne gives the single UCS-2
 * unit one code reads as, or -1 when the code is invalid, unmapped or more than one unit. */
class Reference {
public:
    virtual ~Reference() = default;
    virtual long decodeOne(const std::string& code) = 0;
    /* Whole text, converting to the charset; empty and false when it fails. */
    virtual bool encode(const std::u16string& text, std::string* bytes) = 0;
    virtual bool decode(const std::string& bytes, std::u16string* text) = 0;
};
std::unique_ptr<Reference> iconvReference(const char* charset);
std::unique_ptr<Reference> icuReference(const char* charset);

}  // namespace tabletest

#endif

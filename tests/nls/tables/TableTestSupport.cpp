/*
 * Gives the table tests two ways to convert text: through the converter under test and through an
 * independent library, glibc iconv or ICU, whose result serves as the yardstick. The free decode
 * and encode make a single Convert call into a buffer with guard bytes behind it and return
 * status, output and input used. The two Reference classes start every conversion from a reset
 * state, so one instance can serve many calls, and they report bad input as false or -1. Opening
 * an unknown charset throws instead.
 */
#include "TableTestSupport.h"

#include <iconv.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace tabletest {

namespace {

constexpr size_t kGuard = 16;
constexpr unsigned char kGuardByte = 0xA5;

// The assertion leaves only this helper, so the first changed guard byte is reported and the
// calling function still goes on to build its result.
void checkGuard(const std::vector<unsigned char>& buffer, size_t size)
{
    for (size_t i = size; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], kGuardByte) << "byte " << i << " behind an output of " << size;
}

class IconvReference : public Reference {
public:
    explicit IconvReference(const char* charset) : fCharset(charset)
    {
        fDecoder = iconv_open("UTF-16LE", charset);
        fEncoder = iconv_open(charset, "UTF-16LE");
        // iconv_open reports failure as (iconv_t)-1, not as a null pointer.
        if (fDecoder == reinterpret_cast<iconv_t>(-1) || fEncoder == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot open ") + charset);
    }
    ~IconvReference() override
    {
        iconv_close(fDecoder);
        iconv_close(fEncoder);
    }
    long decodeOne(const std::string& code) override
    {
        std::u16string text;
        // A character outside the BMP arrives as a surrogate pair, two units, and so gives -1. A
        // real unit lies in 0 to 65535 and cannot be mistaken for it.
        if (!decode(code, &text) || text.size() != 1)
            return -1;
        return text[0];
    }
    bool decode(const std::string& bytes, std::u16string* text) override
    {
        std::string out;
        if (!run(fDecoder, bytes, &out) || out.size() % 2)
            return false;
        text->assign(out.size() / 2, u'\0');
        // The bytes are copied without swapping, so UTF-16LE matches char16_t only on a
        // little-endian host.
        std::memcpy(&(*text)[0], out.data(), out.size());
        return true;
    }
    bool encode(const std::u16string& text, std::string* bytes) override
    {
        std::string in(text.size() * 2, '\0');
        std::memcpy(&in[0], text.data(), in.size());
        return run(fEncoder, in, bytes);
    }

private:
    static bool run(iconv_t cd, const std::string& input, std::string* output)
    {
        // Null buffers put the descriptor back into its initial shift state, so a call that failed
        // halfway cannot affect this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::vector<char> in(input.begin(), input.end());
        // Room for 8 output bytes per input byte plus 16: 2 bytes of input get 32.
        std::vector<char> out(input.size() * 8 + 16);
        char* inPtr = in.data();
        size_t inLeft = in.size();
        char* outPtr = out.data();
        size_t outLeft = out.size();
        // Only -1 is failure; a positive result counts irreversible conversions and passes. Input
        // left over also fails the call.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft)
            return false;
        // Null input with a real output buffer writes out what the descriptor still holds, such as
        // the escape sequence back to the initial state of a stateful charset.
        if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return false;
        output->assign(out.data(), outPtr);
        return true;
    }
    std::string fCharset;
    iconv_t fDecoder;
    iconv_t fEncoder;
};

class IcuReference : public Reference {
public:
    explicit IcuReference(const char* charset)
    {
        UErrorCode error = U_ZERO_ERROR;
        fConverter = ucnv_open(charset, &error);
        if (U_FAILURE(error))
            throw std::runtime_error(std::string("ICU cannot open ") + charset);
        // ICU by default replaces what it cannot convert. The stop callbacks turn such input into
        // an error, which decode and encode need to return false.
        ucnv_setToUCallBack(fConverter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        ucnv_setFromUCallBack(fConverter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                              &error);
    }
    ~IcuReference() override { ucnv_close(fConverter); }
    long decodeOne(const std::string& code) override
    {
        std::u16string text;
        if (!decode(code, &text) || text.size() != 1)
            return -1;
        return text[0];
    }
    bool decode(const std::string& bytes, std::u16string* text) override
    {
        ucnv_reset(fConverter);
        UErrorCode error = U_ZERO_ERROR;
        std::vector<UChar> out(bytes.size() * 2 + 8);
        int32_t length = ucnv_toUChars(fConverter, out.data(), static_cast<int32_t>(out.size()),
                                       bytes.data(), static_cast<int32_t>(bytes.size()), &error);
        // Warnings, such as a missing terminator, are not failures here; too small a buffer is.
        if (U_FAILURE(error))
            return false;
        text->assign(reinterpret_cast<const char16_t*>(out.data()), length);
        return true;
    }
    bool encode(const std::u16string& text, std::string* bytes) override
    {
        ucnv_reset(fConverter);
        UErrorCode error = U_ZERO_ERROR;
        std::vector<char> out(text.size() * 8 + 16);
        int32_t length = ucnv_fromUChars(fConverter, out.data(), static_cast<int32_t>(out.size()),
                                         reinterpret_cast<const UChar*>(text.data()),
                                         static_cast<int32_t>(text.size()), &error);
        if (U_FAILURE(error))
            return false;
        bytes->assign(out.data(), length);
        return true;
    }

private:
    UConverter* fConverter;
};

}  // namespace

Decoded decode(TEncodingConverter& converter, const std::string& bytes, size_t outputSize)
{
    // By default each input byte gets one UTF-16 unit, plus one spare: 3 bytes give 8 bytes of
    // output.
    if (outputSize == 0)
        outputSize = bytes.size() * 2 + 2;
    std::vector<unsigned char> out(outputSize + kGuard, kGuardByte);
    size_t written = 0, used = 0;
    int status = converter.Convert(out.data(), &written, outputSize,
                                   reinterpret_cast<const unsigned char*>(bytes.data()),
                                   bytes.size(), &used);
    checkGuard(out, outputSize);
    EXPECT_LE(written, outputSize);
    // An odd last byte is dropped: 5 bytes written make 2 units, and 4 bytes are copied.
    Decoded result{status, std::u16string(written / 2, u'\0'), used};
    if (written >= 2)
        std::memcpy(&result.units[0], out.data(), written / 2 * 2);
    return result;
}

Encoded encode(TEncodingConverter& converter, const std::u16string& units, size_t outputSize)
{
    // Eight bytes per unit leave room for multibyte codes and escape sequences: 3 units give 32
    // bytes.
    if (outputSize == 0)
        outputSize = units.size() * 8 + 8;
    std::string input = unitBytes(units);
    std::vector<unsigned char> out(outputSize + kGuard, kGuardByte);
    size_t written = 0, used = 0;
    int status = converter.Convert(out.data(), &written, outputSize,
                                   reinterpret_cast<const unsigned char*>(input.data()),
                                   input.size(), &used);
    checkGuard(out, outputSize);
    EXPECT_LE(written, outputSize);
    return Encoded{status, std::string(out.begin(), out.begin() + written), used};
}

std::string unitBytes(const std::u16string& units)
{
    std::string bytes(units.size() * 2, '\0');
    if (!units.empty())
        std::memcpy(&bytes[0], units.data(), bytes.size());
    return bytes;
}

std::unique_ptr<Reference> iconvReference(const char* charset)
{
    return std::make_unique<IconvReference>(charset);
}

std::unique_ptr<Reference> icuReference(const char* charset)
{
    return std::make_unique<IcuReference>(charset);
}

bool sameRule(const nls::ScanRule& a, const nls::ScanRule& b)
{
    return a.kind == b.kind && a.lowestTrail == b.lowestTrail &&
           a.highestTrail == b.highestTrail && a.keyMask == b.keyMask;
}

bool sameRule(const nls::FillRule& a, const nls::FillRule& b)
{
    // Candidates are compared position by position, so the same two in the other order count as
    // different.
    for (int i = 0; i < 2; ++i) {
        const nls::FillCandidate &x = a.candidates[i], &y = b.candidates[i];
        if (x.lowestLow != y.lowestLow || x.highestLow != y.highestLow || x.length != y.length ||
            x.lowShift != y.lowShift || x.pattern != y.pattern)
            return false;
    }
    return true;
}

}  // namespace tabletest

// A converter library as the linker loads it: "x-test-upper" to UCS-2 (ASCII letters become
// upper case, so that a test can tell this converter from the built-in ones), and a count of
// live converters, read by the tests.
#include <new>

#include "ConversionSupport.h"
#include "TEncodingConverter.h"

namespace {

int gLiveConverters = 0;

class TestUpperConverter : public TEncodingConverter {
public:
    TestUpperConverter()
        : TEncodingConverter("x-test-upper", "ISO-10646-UCS-2", nullptr, nullptr, nullptr, 0, 2,
                             nullptr, 0, kToUnicode)
    {
        ++gLiveConverters;
    }
    ~TestUpperConverter() override { --gLiveConverters; }

    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override
    {
        if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
            return NLS_STATUS_NULL_ARGUMENT;
        nls::OutputBuffer out(output, outputSize);
        size_t in = 0;
        for (; in < inputLength && out.fits(2); ++in) {
            unsigned char byte = input[in];
            out.putUnit(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
        }
        *written = out.written();
        *used = in;
        return nls::completionStatus(in, inputLength);
    }
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) TEncodingConverter* NewTestUpperToUnicodeConverter()
{
    return new (std::nothrow) TestUpperConverter;
}

__attribute__((visibility("default"))) int TestConverterLibraryLiveConverters()
{
    return gLiveConverters;
}

}

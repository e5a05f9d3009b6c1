/*
 * Gives the conversion tests isolated data directories and a uniform way to run conversions.
 * NlsTest initialises the library on a TempDir whose registry files come from writeFile, and since
 * those are read only at initialisation, a changed file needs the terminate and initialise pair in
 * reinitializeWith. The conversion helpers size their own buffers and return status and bytes
 * together, while iconvConvert gives an independent result to compare with. The library's state is
 * global to the process, so each fixture must terminate what it initialised.
 */
#include "NlsTestSupport.h"

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace nlstest {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/nls-test-XXXXXX";
    // mkdtemp replaces the X letters in place, so it needs a writable array with a closing zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed");
    fPath = buffer.data();
}

TempDir::~TempDir()
{
    // The error_code form does not throw on a failed removal, which would end the process from a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(fPath, ignored);
}

void writeFile(const std::string& path, const std::string& content, unsigned mode)
{
    {
        // Truncating lets a test rewrite a registry file. The inner block closes the stream, so
        // the content has left its buffer before anyone reads the file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }
    // Whatever the umask: registry files that others can write are not read.
    chmod(path.c_str(), mode);
}

// An existing directory is accepted and simply gets the new mode, which lets a test open and close
// the same folder. The chmod is needed because mkdir applies the umask.
void makeDirectory(const std::string& path, unsigned mode)
{
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make " + path);
    chmod(path.c_str(), mode);
}

std::string ucs2(const std::u16string& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

std::u16string units(const std::string& bytes)
{
    // An odd last byte is dropped: 5 bytes give 2 units, and 4 bytes are copied.
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

Converted convertBuffer(const char* from, const char* to, const std::string& input, int size)
{
    // The default leaves room for 8 bytes per input byte plus 16, so 25 bytes of input get 216.
    if (size < 0)
        size = static_cast<int>(input.size() * 8 + 16);
    // For size 0 one byte is still allocated, so the pointer stays valid and the call is judged by
    // its size alone.
    std::vector<char> output(size > 0 ? size : 1);
    int written = -1;
    int status = NLS_ConvertBuffer(from, to, input.data(), static_cast<int>(input.size()),
                                   output.data(), size, &written);
    return {status, std::string(output.data(), written > 0 ? written : 0)};
}

// A failing piece does not end the run: the next piece is still fed, and its status replaces the
// earlier one.
Converted convertStream(const char* from, const char* to, const std::string& input,
                        const std::vector<size_t>& splits, int outputSize)
{
    EncodingConverter* converter = nullptr;
    Converted result{NLS_NewEncodingConverter(from, to, &converter), ""};
    if (!converter)
        return result;
    std::vector<char> output(outputSize + 8);
    size_t start = 0;
    std::vector<size_t> ends = splits;
    // The end of the input closes the last piece: a split at 2 in 5 bytes gives 0-2 and 2-5. Empty
    // input still makes one call.
    ends.push_back(input.size());
    for (size_t end : ends) {
        int written = 0;
        result.status = NLS_ConvertStreamBuffer(converter, input.data() + start,
                                                static_cast<int>(end - start), output.data(),
                                                outputSize, &written);
        result.bytes.append(output.data(), written);
        // Bounded, so that a converter that never stops fails the test instead of hanging.
        for (int rounds = 0; result.status == NLS_STATUS_PARTIAL && rounds < 100000; ++rounds) {
            int keptBefore = 0, keptAfter = 0;
            NLS_GetConversionOverflowSize(converter, &keptBefore);
            result.status = NLS_ConverterGetOverflow(converter, output.data(), outputSize, &written);
            result.bytes.append(output.data(), written);
            NLS_GetConversionOverflowSize(converter, &keptAfter);
            // Using up input without writing counts as progress, so both values must stand still.
            // The break leaves only this piece's loop.
            if (written == 0 && keptAfter == keptBefore) {
                result.stalled = true;
                break;
            }
        }
        start = end;
    }
    NLS_DeleteEncodingConverter(converter);
    return result;
}

std::optional<std::string> iconvConvert(const char* from, const char* to, const std::string& input)
{
    // iconv_open takes the target encoding first, the reverse of this function's order.
    iconv_t descriptor = iconv_open(to, from);
    if (descriptor == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string output(input.size() * 8 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
    // The call without input writes what a stateful encoding needs to return to its initial state;
    // without it the end could be missing.
    if (result != static_cast<size_t>(-1))
        result = iconv(descriptor, nullptr, nullptr, &out, &outLeft);
    iconv_close(descriptor);
    if (result == static_cast<size_t>(-1))
        return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
}

void NlsTest::SetUp()
{
    unsetenv("VT_NLS_DATADIRECTORY");
    makeDirectory(converterDirectory());
    NLS_EncInitialize(nullptr, fData.path().c_str());
}

void NlsTest::TearDown()
{
    NLS_EncTerminate();
}

void NlsTest::reinitializeWith(const std::string& file, const std::string& content)
{
    writeFile(converterDirectory() + file, content);
    NLS_EncTerminate();
    NLS_EncInitialize(nullptr, fData.path().c_str());
}

}  // namespace nlstest

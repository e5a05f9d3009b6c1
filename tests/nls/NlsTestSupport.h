// Shared helpers of the encoding-conversion tests: private temporary directories, UCS-2 byte
// strings, one-shot and stream conversions through the NLS_ interface, and glibc iconv as a
// reference.
#ifndef TESTS_NLS_NLSTESTSUPPORT_H
#define TESTS_NLS_NLSTESTSUPPORT_H

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nlsenc.h"

namespace nlstest {

/* A fresh directory made with mkdtemp, removed with everything in it at the end. */
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return fPath; }
    /* path() + "/" + name */
    std::string file(const std::string& name) const { return fPath + "/" + name; }

private:
    std::string fPath;
};

/* Writes a file with exactly `mode`. */
void writeFile(const std::string& path, const std::string& content, unsigned mode = 0644);
void makeDirectory(const std::string& path, unsigned mode = 0755);

/* UCS-2 bytes in machine order from UTF-16 text, and back. */
std::string ucs2(const std::u16string& text);
std::u16string units(const std::string& ucs2Bytes);

/* The result of a conversion. */
struct Converted {
    int status;
    std::string bytes;
    /* A stream conversion asked for more calls (status 2) that made no progress. */
    bool stalled = false;
};

/* NLS_ConvertBuffer with an output buffer of `size` bytes (default: plenty). */
Converted convertBuffer(const char* from, const char* to, const std::string& input,
                        int size = -1);

/*
 * Converts `input` through a stream converter: the input in pieces cut at `splits` (sorted
 * positions), each piece followed by NLS_ConverterGetOverflow calls while the status is 2,
 * with an output buffer of `outputSize` bytes. The status is the last one seen. A call that
 * says 2 and then neither writes nor consumes anything ends that piece's calls as stalled.
 */
Converted convertStream(const char* from, const char* to, const std::string& input,
                        const std::vector<size_t>& splits, int outputSize);

/* glibc iconv, or nothing when it refuses the input. */
std::optional<std::string> iconvConvert(const char* from, const char* to, const std::string& input);

/* Sets up a private data directory with an empty conv30/ and initialises the library on it;
 * terminates the library at the end. */
class NlsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string converterDirectory() const { return fData.path() + "/conv30/"; }
    /* Writes a registry file into conv30/ and initialises the library again. */
    void reinitializeWith(const std::string& file, const std::string& content);

    TempDir fData;
};

}  // namespace nlstest

#endif

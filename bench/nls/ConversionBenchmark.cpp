// Converting a few megabytes of UTF-8 and Latin-1 text with this library, beside glibc iconv
// and ICU. Each benchmark converts the whole text once per iteration into a buffer that is
// large enough; bytes per second count the input.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "nlsenc.h"

namespace {

// Measures nine conversion paths, each run by this library and by iconv, and all but the 4 KiB
// stream by ICU as well. The text functions build their input on first use and keep it in a
// static, so the competitors of one path read identical bytes. Each BM_ function passes charset
// names and such a text to one of three runners, which open converters and buffers first, time
// only the conversion loop, then set the byte count and close. The size here is a lower bound,
// because the generators stop after the append that reaches it.
constexpr size_t kTextBytes = 4 << 20;

/* Mostly ASCII prose with accented letters, symbols and some CJK, as UTF-8. */
const std::string& utf8Text()
{
    // The static is initialised by calling the lambda once. Arguments are evaluated before a
    // runner starts, so building the text falls outside its timed loop.
    static const std::string text = [] {
        // Some literals are split because a hex escape takes in every hex digit that follows:
        // "\x9F" directly before "e" would read as one longer escape. The four-byte entry lies
        // outside the BMP and becomes a surrogate pair in UTF-16.
        const char* words[] = {"the ", "database ", "caf\xC3\xA9 ", "na\xC3\xAFve ", "stra\xC3\x9F" "e ",
                               "\xE2\x82\xAC" "42 ", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E ",
                               "conversion ", "r\xC3\xA9sum\xC3\xA9 ", "\xF0\x9F\x98\x80 ",
                               "server ", "script\n"};
        // A fixed seed and the standardised mt19937 sequence give the same text in every run,
        // which keeps results comparable.
        std::mt19937 random(1);
        std::string result;
        while (result.size() < kTextBytes)
            result += words[random() % (sizeof words / sizeof words[0])];
        return result;
    }();
    return text;
}

/* Latin-1 prose: every byte value of the upper half occurs. */
const std::string& latin1Text()
{
    static const std::string text = [] {
        std::mt19937 random(2);
        std::string result;
        while (result.size() < kTextBytes) {
            // One round adds 25 bytes, five of them above 0x7F: four in the fixed words and one
            // random. The text therefore ends at 167,773 lines, or 4,194,325 bytes.
            result += "Caf\xE9 cr\xE8me, \xFC" "ber na\xEFve ";
            // The remainder runs from 0 to 0x5F, so the byte lies between 0xA0 and 0xFF and never
            // in the control range 0x80 to 0x9F.
            result += static_cast<char>(0xA0 + random() % 0x60);
            result += '\n';
        }
        return result;
    }();
    return text;
}

// Prepares input for the reverse benchmarks, outside any timing. It converts in a single call, so
// the output must have room for everything at once; four bytes per input byte covers the pairs
// used here, which at most double the size.
std::string convertWithIconv(const char* from, const char* to, const std::string& input)
{
    iconv_t descriptor = iconv_open(to, from);
    std::string output(input.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    iconv(descriptor, &in, &inLeft, &out, &outLeft);
    iconv_close(descriptor);
    // iconv lowers outLeft by what it writes, so the difference is the length of the result.
    output.resize(output.size() - outLeft);
    return output;
}

// Names UTF-16LE rather than UTF-16, so that iconv puts no byte order mark in front of the text.
// Characters outside the BMP are present as surrogate pairs, which the UCS-2 to UTF-8 runs then
// have to read.
const std::string& ucs2FromUTF8()
{
    static const std::string text = convertWithIconv("UTF-8", "UTF-16LE", utf8Text());
    return text;
}

// Each unit here is below 0x100, so converting back to Latin-1 meets no character that the target
// lacks.
const std::string& ucs2FromLatin1()
{
    static const std::string text = convertWithIconv("ISO-8859-1", "UTF-16LE", latin1Text());
    return text;
}

/* Converts the input with this library into an output of `outputSize` bytes (0: one that
 * holds everything), draining it after each call while output remains. */
void runLibrary(benchmark::State& state, const char* from, const char* to, const std::string& input,
                size_t outputSize = 0)
{
    // Initialising and terminating enclose the converter's whole life: it is made after the first
    // and deleted before the second.
    NLS_EncInitialize(nullptr, "/nonexistent-nls-data");
    EncodingConverter* converter = nullptr;
    NLS_NewEncodingConverter(from, to, &converter);
    std::vector<char> output(outputSize ? outputSize : input.size() * 4 + 16);
    int size = static_cast<int>(output.size());
    for (auto _ : state) {
        int written = 0;
        int status = NLS_ConvertStreamBuffer(converter, input.data(), static_cast<int>(input.size()),
                                             output.data(), size, &written);
        // A partial status means output is still waiting. Each call writes from the start of the
        // same buffer, so earlier pieces are overwritten and written ends up holding the size of
        // the last piece only.
        while (status == NLS_STATUS_PARTIAL)
            status = NLS_ConverterGetOverflow(converter, output.data(), size, &written);
        if (status != NLS_STATUS_OK)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(written);
    }
    // Counts input bytes, so rates of opposite directions are not per character: a 25-byte Latin-1
    // line counts as 50 bytes when it is read as UCS-2.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * input.size());
    NLS_DeleteEncodingConverter(converter);
    NLS_EncTerminate();
}

/* The same with glibc iconv. */
void runIconv(benchmark::State& state, const char* from, const char* to, const std::string& input,
              size_t outputSize = 0)
{
    iconv_t descriptor = iconv_open(to, from);
    std::vector<char> output(outputSize ? outputSize : input.size() * 4 + 16);
    for (auto _ : state) {
        // A call without buffers returns the descriptor to its initial state, so that an iteration
        // inherits nothing from the one before.
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        // Each pass starts again at the front of the output, while in and inLeft carry on where
        // the last call stopped. With 4096 bytes of UTF-16LE, one pass yields at most 2048 units.
        while (inLeft > 0) {
            char* out = output.data();
            size_t outLeft = output.size();
            // E2BIG only says that the output is full, which is expected when streaming. Any other
            // error would leave inLeft above zero and repeat forever, hence the break.
            if (iconv(descriptor, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) &&
                errno != E2BIG) {
                state.SkipWithError("iconv failed");
                break;
            }
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * input.size());
    iconv_close(descriptor);
}

// ICU converts through UTF-16 in a pivot buffer of 16,384 units, refilled as often as needed
// within one call. There is no output size parameter, as the output always has room for the whole
// result.
void runICU(benchmark::State& state, const char* from, const char* to, const std::string& input)
{
    UErrorCode error = U_ZERO_ERROR;
    UConverter* source = ucnv_open(from, &error);
    UConverter* target = ucnv_open(to, &error);
    std::vector<char> output(input.size() * 4 + 16);
    std::vector<UChar> pivot(1 << 14);
    for (auto _ : state) {
        char* out = output.data();
        const char* in = input.data();
        UChar* pivotSource = pivot.data();
        UChar* pivotTarget = pivot.data();
        // ICU functions return at once when handed a failed code, so it is cleared before each
        // conversion.
        error = U_ZERO_ERROR;
        // The two true arguments reset both converters at the start and mark the input as
        // complete, which makes every iteration a self-contained conversion.
        ucnv_convertEx(target, source, &out, output.data() + output.size(), &in,
                       input.data() + input.size(), pivot.data(), &pivotSource, &pivotTarget,
                       pivot.data() + pivot.size(), true, true, &error);
        if (U_FAILURE(error))
            state.SkipWithError("ICU failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * input.size());
    ucnv_close(source);
    ucnv_close(target);
}

// UTF-8 to UCS-2 and back.
void BM_UTF8ToUCS2_Library(benchmark::State& s) { runLibrary(s, "UTF-8", "ISO-10646-UCS-2", utf8Text()); }
void BM_UTF8ToUCS2_Iconv(benchmark::State& s) { runIconv(s, "UTF-8", "UTF-16LE", utf8Text()); }
void BM_UTF8ToUCS2_ICU(benchmark::State& s) { runICU(s, "UTF-8", "UTF-16LE", utf8Text()); }
// The same as a stream through an output of 4 KiB.
void BM_UTF8ToUCS2_Stream4K_Library(benchmark::State& s) { runLibrary(s, "UTF-8", "ISO-10646-UCS-2", utf8Text(), 4096); }
void BM_UTF8ToUCS2_Stream4K_Iconv(benchmark::State& s) { runIconv(s, "UTF-8", "UTF-16LE", utf8Text(), 4096); }
// All three competitors read the UTF-16LE bytes that iconv produced, so the library is given
// little-endian units under its own charset name.
void BM_UCS2ToUTF8_Library(benchmark::State& s) { runLibrary(s, "ISO-10646-UCS-2", "UTF-8", ucs2FromUTF8()); }
void BM_UCS2ToUTF8_Iconv(benchmark::State& s) { runIconv(s, "UTF-16LE", "UTF-8", ucs2FromUTF8()); }
void BM_UCS2ToUTF8_ICU(benchmark::State& s) { runICU(s, "UTF-16LE", "UTF-8", ucs2FromUTF8()); }
// Latin-1 to UCS-2 and back.
void BM_Latin1ToUCS2_Library(benchmark::State& s) { runLibrary(s, "latin1", "ISO-10646-UCS-2", latin1Text()); }
void BM_Latin1ToUCS2_Iconv(benchmark::State& s) { runIconv(s, "ISO-8859-1", "UTF-16LE", latin1Text()); }
void BM_Latin1ToUCS2_ICU(benchmark::State& s) { runICU(s, "ISO-8859-1", "UTF-16LE", latin1Text()); }
void BM_UCS2ToLatin1_Library(benchmark::State& s) { runLibrary(s, "ISO-10646-UCS-2", "latin1", ucs2FromLatin1()); }
void BM_UCS2ToLatin1_Iconv(benchmark::State& s) { runIconv(s, "UTF-16LE", "ISO-8859-1", ucs2FromLatin1()); }
void BM_UCS2ToLatin1_ICU(benchmark::State& s) { runICU(s, "UTF-16LE", "ISO-8859-1", ucs2FromLatin1()); }
// Latin-1 to UTF-8 and back: two stages here, through UTF-16 in the others.
void BM_Latin1ToUTF8_Library(benchmark::State& s) { runLibrary(s, "latin1", "UTF-8", latin1Text()); }
void BM_Latin1ToUTF8_Iconv(benchmark::State& s) { runIconv(s, "ISO-8859-1", "UTF-8", latin1Text()); }
void BM_Latin1ToUTF8_ICU(benchmark::State& s) { runICU(s, "ISO-8859-1", "UTF-8", latin1Text()); }

// Holds the Latin-1 prose as UTF-8, where each byte above 0x7F becomes two: a 25-byte line grows
// to 30.
const std::string& latin1AsUTF8()
{
    static const std::string text = convertWithIconv("ISO-8859-1", "UTF-8", latin1Text());
    return text;
}
void BM_UTF8ToLatin1_Library(benchmark::State& s) { runLibrary(s, "UTF-8", "latin1", latin1AsUTF8()); }
void BM_UTF8ToLatin1_Iconv(benchmark::State& s) { runIconv(s, "UTF-8", "ISO-8859-1", latin1AsUTF8()); }
void BM_UTF8ToLatin1_ICU(benchmark::State& s) { runICU(s, "UTF-8", "ISO-8859-1", latin1AsUTF8()); }

}  // namespace

// Benchmarks run in the order of registration, which puts the competitors of one path next to each
// other in the report.
BENCHMARK(BM_UTF8ToUCS2_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UTF8ToUCS2_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UTF8ToUCS2_ICU)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UTF8ToUCS2_Stream4K_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UTF8ToUCS2_Stream4K_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UCS2ToUTF8_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UCS2ToUTF8_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UCS2ToUTF8_ICU)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latin1ToUCS2_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latin1ToUCS2_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latin1ToUCS2_ICU)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UCS2ToLatin1_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UCS2ToLatin1_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UCS2ToLatin1_ICU)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latin1ToUTF8_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latin1ToUTF8_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latin1ToUTF8_ICU)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UTF8ToLatin1_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UTF8ToLatin1_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UTF8ToLatin1_ICU)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Shift_JIS and EUC-JP through the table converters beside glibc iconv and ICU: about 2 MB of
// Japanese text (kana, kanji, ASCII) decoded to UCS-2 and encoded back, per direction; and
// what making a table converter costs.

#include <iconv.h>
#include <unicode/ucnv.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "TEncodingConverter.h"
#include "tables/TTableEncodingConverter.h"
#include "tables/TableFactories.h"

namespace {

// Times decoding and encoding of two Japanese charsets by three implementations over one shared
// random text. The text is made once as UTF-16 units; the table encoders turn it into the
// Shift_JIS and EUC-JP inputs that all the decoders read, so decoding depends on those encoders.
// Every runner opens its converter and sizes its buffer before the timed loop and converts
// everything in one call per iteration. Only the creation benchmarks time the factory itself. 1 <<
// 20 units are 2,097,152 bytes of UCS-2.
constexpr size_t kUnits = 1 << 20;

// Lets unique_ptr give a converter back through its own release method instead of delete. Whatever
// a factory returns is owned this way throughout.
struct Release {
    void operator()(TEncodingConverter* c) const { c->ReleaseEncodingConverter(); }
};
using Converter = std::unique_ptr<TEncodingConverter, Release>;

/* Text that every converter here reads and writes alike: hiragana, katakana, common kanji,
 * ASCII letters and spaces (no backslash or tilde, whose readings differ on purpose). */
const std::u16string& sampleText()
{
    static const std::u16string text = [] {
        std::u16string pool;
        for (char16_t u = 0x3041; u <= 0x3093; ++u)
            pool += u;
        for (char16_t u = 0x30A1; u <= 0x30F3; ++u)
            pool += u;
        // The kanji range has gaps in Shift_JIS, so the encoder itself decides which candidates
        // enter the pool.
        Converter probe(NEWUNICODETOSJISENCODINGCONVERTER());
        // A step of 7 samples 2,986 code points across the range instead of trying all 20,896.
        for (char16_t u = 0x4E00; u < 0x9FA0; u += 7) {
            unsigned char out[4];
            size_t written = 0, used = 0;
            probe->Convert(out, &written, sizeof out, reinterpret_cast<const unsigned char*>(&u),
                           2, &used);
            // Exactly two bytes means a double-byte code was written; a candidate with any other
            // output length is left out.
            if (written == 2)
                pool += u;
        }
        for (char c = 'a'; c <= 'z'; ++c)
            pool += static_cast<char16_t>(c);
        // Four spaces in the pool make a space four times as likely as any single letter.
        pool += u"    ";
        std::mt19937 random(7);
        std::u16string result;
        result.reserve(kUnits);
        // Every unit is drawn independently from the pool with a fixed seed, so the text is the
        // same in each run and single-byte and double-byte characters mix irregularly.
        for (size_t i = 0; i < kUnits; ++i)
            result += pool[random() % pool.size()];
        return result;
    }();
    return text;
}

// Encodes the whole sample in one call, with room for two bytes per unit. Letters and spaces take
// one byte, so the result is shorter than the buffer and is cut to the written count.
std::string encodeWith(NLS_ConverterFactory factory)
{
    const std::u16string& text = sampleText();
    Converter converter(factory());
    std::string out(text.size() * 2 + 2, '\0');
    size_t written = 0, used = 0;
    converter->Convert(reinterpret_cast<unsigned char*>(&out[0]), &written, out.size(),
                       reinterpret_cast<const unsigned char*>(text.data()), text.size() * 2,
                       &used);
    out.resize(written);
    return out;
}

const std::string& shiftJisText()
{
    static const std::string text = encodeWith(NEWUNICODETOSJISENCODINGCONVERTER);
    return text;
}

const std::string& eucJpText()
{
    static const std::string text = encodeWith(NEWUNICODETOEUCJPENCODINGCONVERTER);
    return text;
}

// Sizes the output for the widest growth: a one-byte letter becomes a two-byte unit, so the result
// can be at most twice the input. The converter is made once and reused by all iterations.
void tablesDecode(benchmark::State& state, NLS_ConverterFactory factory, const std::string& in)
{
    Converter converter(factory());
    std::vector<unsigned char> out(in.size() * 2 + 2);
    for (auto _ : state) {
        size_t written = 0, used = 0;
        converter->Convert(out.data(), &written, out.size(),
                           reinterpret_cast<const unsigned char*>(in.data()), in.size(), &used);
        benchmark::DoNotOptimize(written);
    }
    // Decoders are rated by encoded bytes, encoders by UCS-2 bytes. The three implementations of
    // one direction count alike, but the two directions do not compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void tablesEncode(benchmark::State& state, NLS_ConverterFactory factory)
{
    const std::u16string& text = sampleText();
    Converter converter(factory());
    std::vector<unsigned char> out(text.size() * 2 + 2);
    for (auto _ : state) {
        size_t written = 0, used = 0;
        converter->Convert(out.data(), &written, out.size(),
                           reinterpret_cast<const unsigned char*>(text.data()), text.size() * 2,
                           &used);
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}

// Takes the target charset before the source, in the order of iconv_open. Serves both directions,
// since iconv sees only bytes.
void iconvRun(benchmark::State& state, const char* to, const char* from, const std::string& in)
{
    iconv_t cd = iconv_open(to, from);
    std::vector<char> out(in.size() * 2 + 16);
    for (auto _ : state) {
        // Puts the descriptor back into its initial state before the text is converted again from
        // its start.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        char* outPtr = out.data();
        size_t outLeft = out.size();
        iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        benchmark::DoNotOptimize(outLeft);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void icuDecode(benchmark::State& state, const char* charset, const std::string& in)
{
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charset, &error);
    // Counted in UChars, not bytes: an encoded byte gives at most one unit here, so the input
    // length is enough, with a little to spare.
    std::vector<UChar> out(in.size() + 16);
    for (auto _ : state) {
        // A failed code left from one iteration would make the next call return without
        // converting.
        error = U_ZERO_ERROR;
        // Needs no explicit reset, because ucnv_toUChars resets the converter's decoding state
        // itself.
        int32_t length = ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                       in.data(), static_cast<int32_t>(in.size()), &error);
        benchmark::DoNotOptimize(length);
    }
    ucnv_close(converter);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void icuEncode(benchmark::State& state, const char* charset)
{
    const std::u16string& text = sampleText();
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charset, &error);
    std::vector<char> out(text.size() * 2 + 16);
    for (auto _ : state) {
        error = U_ZERO_ERROR;
        // Takes the source length in units and returns the output length in bytes, the reverse of
        // decoding. It also resets the converter before it starts.
        int32_t length = ucnv_fromUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                         reinterpret_cast<const UChar*>(text.data()),
                                         static_cast<int32_t>(text.size()), &error);
        benchmark::DoNotOptimize(length);
    }
    ucnv_close(converter);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}

// Gives iconv the sample as raw bytes in the machine's own order, which matches the UTF-16LE named
// by the callers on a little-endian machine. The length is passed explicitly because ASCII letters
// contain a zero byte: 'a' is 61 00.
std::string ucs2Bytes()
{
    const std::u16string& text = sampleText();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

/* What a conversion of a short text pays before its first character: making the converter;
 * and the size of what is made. */
void tablesCreate(benchmark::State& state, NLS_ConverterFactory factory)
{
    for (auto _ : state) {
        // The converter goes out of scope at the end of each iteration, so the time covers
        // releasing it as well as making it.
        Converter converter(factory());
        benchmark::DoNotOptimize(converter.get());
    }
    // sizeof covers the object itself, not memory it may point to, and is the same figure for
    // every factory.
    state.counters["object_bytes"] = sizeof(TTableEncodingConverter);
}

void BM_ShiftJisDecode_Tables(benchmark::State& s) { tablesDecode(s, NEWSJISTOUNICODEENCODINGCONVERTER, shiftJisText()); }
void BM_ShiftJisDecode_Iconv(benchmark::State& s) { iconvRun(s, "UTF-16LE", "SHIFT_JIS", shiftJisText()); }
void BM_ShiftJisDecode_Icu(benchmark::State& s) { icuDecode(s, "Shift_JIS", shiftJisText()); }
void BM_ShiftJisEncode_Tables(benchmark::State& s) { tablesEncode(s, NEWUNICODETOSJISENCODINGCONVERTER); }
// The temporary string is built before the runner starts and lives until it returns, so the copy
// is not timed.
void BM_ShiftJisEncode_Iconv(benchmark::State& s) { iconvRun(s, "SHIFT_JIS", "UTF-16LE", ucs2Bytes()); }
void BM_ShiftJisEncode_Icu(benchmark::State& s) { icuEncode(s, "Shift_JIS"); }
void BM_EucJpDecode_Tables(benchmark::State& s) { tablesDecode(s, NEWEUCJPTOUNICODEENCODINGCONVERTER, eucJpText()); }
void BM_EucJpDecode_Iconv(benchmark::State& s) { iconvRun(s, "UTF-16LE", "EUC-JP", eucJpText()); }
void BM_EucJpDecode_Icu(benchmark::State& s) { icuDecode(s, "EUC-JP", eucJpText()); }
void BM_EucJpEncode_Tables(benchmark::State& s) { tablesEncode(s, NEWUNICODETOEUCJPENCODINGCONVERTER); }
void BM_EucJpEncode_Iconv(benchmark::State& s) { iconvRun(s, "EUC-JP", "UTF-16LE", ucs2Bytes()); }
void BM_EucJpEncode_Icu(benchmark::State& s) { icuEncode(s, "EUC-JP"); }

// Creation is sampled with one decoder and one encoder, from different charsets, rather than with
// all four factories.
void BM_ShiftJisCreateDecoder_Tables(benchmark::State& s) { tablesCreate(s, NEWSJISTOUNICODEENCODINGCONVERTER); }
void BM_EucJpCreateEncoder_Tables(benchmark::State& s) { tablesCreate(s, NEWUNICODETOEUCJPENCODINGCONVERTER); }

}  // namespace

// No unit is set, so times are reported in the benchmark library's default, nanoseconds.
BENCHMARK(BM_ShiftJisDecode_Tables);
BENCHMARK(BM_ShiftJisDecode_Iconv);
BENCHMARK(BM_ShiftJisDecode_Icu);
BENCHMARK(BM_ShiftJisEncode_Tables);
BENCHMARK(BM_ShiftJisEncode_Iconv);
BENCHMARK(BM_ShiftJisEncode_Icu);
BENCHMARK(BM_EucJpDecode_Tables);
BENCHMARK(BM_EucJpDecode_Iconv);
BENCHMARK(BM_EucJpDecode_Icu);
BENCHMARK(BM_EucJpEncode_Tables);
BENCHMARK(BM_EucJpEncode_Iconv);
BENCHMARK(BM_EucJpEncode_Icu);
BENCHMARK(BM_ShiftJisCreateDecoder_Tables);
BENCHMARK(BM_EucJpCreateEncoder_Tables);

BENCHMARK_MAIN();

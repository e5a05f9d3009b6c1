/*
 * Walks the units and switches between plain bytes and base64 runs as goesInRun decides. The bits
 * of an open run are in the local Base64Run and fShifted tells whether one is open, so both start
 * afresh in each call. Every write is preceded by a room check that covers the whole step, which
 * is why the closing code after the loop needs no check of its own.
 */
#include "TUnicodeToModifiedUTF7Converter.h"

#include <new>

#include "AlgorithmicFactories.h"
#include "ConversionSupport.h"
#include "EncodingNames.h"
#include "UTF7Codec.h"

namespace {


/* Units written in a run; '&' is written as "&-" outside one. */
bool goesInRun(uint16_t unit)
{
    return unit < 0x20 || unit >= 0x7F;
}

/* Room kept in a run for closing it: the pending bits and '-'. */
constexpr size_t kRunClosingRoom = 2;

}  // namespace

TUnicodeToModifiedUTF7Converter::TUnicodeToModifiedUTF7Converter()
    : TEncodingConverter(nls::kUCS2Name, nls::kModifiedUTF7Name, nullptr, nullptr, nullptr,
                         nls::kModifiedUTF7CharsetId, 6, nullptr, 0, kFromUnicode),
      fShifted(0)
{
    nls::modifiedUTF7Alphabet();
}

TUnicodeToModifiedUTF7Converter::~TUnicodeToModifiedUTF7Converter() = default;

int TUnicodeToModifiedUTF7Converter::Convert(unsigned char* output, size_t* written,
                                             size_t outputSize, const unsigned char* input,
                                             size_t inputLength, size_t* used)
{
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;
    const nls::UTF7Alphabet& alphabet = nls::modifiedUTF7Alphabet();
    nls::OutputBuffer out(output, outputSize);
    nls::Base64Run run(alphabet);
    fShifted = 0;
    bool stopped = false;
    size_t in = 0;
    for (; inputLength - in >= 2; in += 2) {
        uint16_t unit = nls::loadUnit(input + in);
        if (goesInRun(unit)) {
            size_t opening = fShifted ? 0 : 1;
            // U+00E9 alone becomes "&AOk-": one opening character, two full base64 characters,
            // then 'k' with the leftover bits and '-', which use the closing room.
            if (!out.fits(opening + run.charactersForUnit() + kRunClosingRoom)) {
                stopped = true;
                break;
            }
            if (!fShifted)
                out.putByte(alphabet.shiftCharacter);
            fShifted = 1;
            run.addUnit(unit, out);
            continue;
        }
        // A plain character first has to end an open run, so the bytes for closing it count
        // towards the room needed.
        size_t closing = fShifted ? run.closingCharacters() + 1 : 0;
        // Both bytes of "&-" must fit together, since a lone '&' would read as the start of a run.
        size_t length = unit == '&' ? 2 : 1;
        if (!out.fits(closing + length)) {
            stopped = true;
            break;
        }
        if (fShifted) {
            run.flush(out);
            out.putByte('-');
            fShifted = 0;
        }
        out.putByte(static_cast<unsigned char>(unit));
        if (unit == '&')
            out.putByte('-');
    }
    // Reached at the end of the input and after a stop alike. The leftover bits must be flushed
    // before '-', or the last unit would be incomplete.
    if (fShifted) {
        run.flush(out);
        out.putByte('-');
        fShifted = 0;
    }
    *written = out.written();
    *used = in;
    if (stopped)
        return NLS_STATUS_PARTIAL;
    out.terminateBytes();
    return nls::unitCompletionStatus(in, inputLength, 2);
}

TEncodingConverter* NEWUNICODETOMODIFIEDUTF7ENCODINGCONVERTER()
{
    return new (std::nothrow) TUnicodeToModifiedUTF7Converter;
}

#ifndef NLS_TABLES_TISO2022JPTOUNICODEENCODINGCONVERTER_H
#define NLS_TABLES_TISO2022JPTOUNICODEENCODINGCONVERTER_H

#include "TEncodingConverter.h"

/*
 * ISO-2022-JP to UCS-2. The escape state (ASCII, JIS X 0208, JIS X 0201 kana, JIS X 0212)
 * lives in the object from call to call; Reset does not clear it. ASCII, kana and JIS X 0208
 * text is translated into Shift_JIS and converted by an owned Shift_JIS converter; JIS X 0212
 * pairs are read through the JIS X 0212 table. `used` counts exactly the input whose output
 * was written, and the state matches it, so the rest can be passed again.
 * Status: the inner converter's, or -1014 when it could not be created.
 */
class TISO2022JPToUnicodeEncodingConverter : public TEncodingConverter {
public:
    TISO2022JPToUnicodeEncodingConverter();
    ~TISO2022JPToUnicodeEncodingConverter() override;

    /* The inner converter's size: length x 2 + 2. */
    void TargetBufferSize(const unsigned char* input, size_t length, size_t* size) override;
    /*
     * Null output, written, input or used, a size of 0 or a length of 0 give -1009. Returns
     * 1 when all input was used, 2 when the output filled up (or a 0 byte was reached), and
     * -1302 for an unknown escape (consumed; the text before it is converted) or an escape
     * or pair cut by the end of the input (left unconsumed, with a soft assertion), and
     * -1304 for a Shift_JIS lead byte copied in ASCII state and cut by the end of the input
     * (left unconsumed, to be read with the byte after it).
     * Without an inner converter: -1014, nothing written.
     */
    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override;

private:
    /* Input translated into Shift_JIS for the inner converter, and why the translation
     * stopped; for each byte the input position behind its character and the state after it,
     * so that a conversion stopped inside the segment can give the rest back. */
    struct Segment {
        static constexpr size_t kCapacity = 512;
        enum Stop { kNone, kPair0212, kCut, kUnknownEscape };
        unsigned char bytes[kCapacity];
        size_t ends[kCapacity];
        uint16_t states[kCapacity];
        size_t length;
        Stop stop;
        size_t stopLength;  // of an unknown escape
        size_t end;         // input position where the translation stopped

        void add(size_t inputEnd, uint16_t state)
        {
            ends[length] = inputEnd;
            states[length] = state;
            ++length;
        }
    };

    void Translate(const unsigned char* input, size_t length, size_t pos, Segment& segment);

    uint16_t fState;
    TEncodingConverter* fInner;
};

#endif

#ifndef NLS_TABLES_TUNICODETOISO2022JPENCODINGCONVERTER_H
#define NLS_TABLES_TUNICODETOISO2022JPENCODINGCONVERTER_H

#include "TEncodingConverter.h"

/*
 * UCS-2 to ISO-2022-JP: each unit is converted by an owned UCS-2-to-Shift_JIS converter and
 * written in ASCII, JIS X 0208 (ESC $ B) or JIS X 0201 kana (ESC ( I), switching with escapes.
 * The state lives in the object from call to call. A call that consumes all its input ends in
 * ASCII (ESC ( B) with a NUL after the output when it fits; a call stopped by a full output
 * consumes only the units it wrote and keeps the state for the next call.
 * Status: the inner converter's, or -1014 when it could not be created.
 */
class TUnicodeToISO2022JPEncodingConverter : public TEncodingConverter {
public:
    TUnicodeToISO2022JPEncodingConverter();
    ~TUnicodeToISO2022JPEncodingConverter() override;

    /* 4 x the inner converter's size + 6. */
    void TargetBufferSize(const unsigned char* input, size_t length, size_t* size) override;
    /* Null output, written or used (or null input with a length) give -1009. 1 when all
     * input was used; -1304 when only an odd last byte is left (half a unit, never
     * consumed); else 2. Without an inner converter: -1014, nothing written. */
    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override;

private:
    uint16_t fState;
    TEncodingConverter* fInner;
};

#endif

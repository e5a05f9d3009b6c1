#ifndef NLS_TENCODINGCONVERTER_H
#define NLS_TENCODINGCONVERTER_H

#include <cstddef>
#include <cstdint>

#include "NLSStatus.h"
#include "UnicodeTables.h"

/*
 * TEncodingConverter: the interface every converter answers, between one encoding and UCS-2
 * (16-bit units in the machine's byte order, passed as bytes, two per unit).
 *
 * A converter is created by a factory function (NLS_ConverterFactory) and destroyed with
 * ReleaseEncodingConverter(). It is used by one thread at a time.
 *
 * The base class keeps the description of a table-driven converter (table set, table lists,
 * loaded tables); the table engine of the table folder derives from it and fills the loaded
 * sets in its constructor. The algorithmic converters derive from it as well and override
 * Convert, or ConvertToUnicode and ConvertFromUnicode.
 *
 * Every conversion writes at most `outputSize` bytes and reads at most `inputLength` bytes.
 * A terminator (0 unit or NUL byte) follows the output only when it fits and is never counted
 * in `written`.
 */
class TEncodingConverter {
public:
    /* Values of the direction. */
    static constexpr char kToUnicode = 0;    /* from the encoding to UCS-2 */
    static constexpr char kFromUnicode = 1;  /* from UCS-2 to the encoding */

    /*
     * Stores the description; the status is 1. The names are constant strings that outlive
     * the converter. `characterSize` is the number of output bytes per input byte for
     * TargetBufferSize. The table arguments may be null for converters that use no tables.
     */
    TEncodingConverter(const char* fromName, const char* toName, const UnicodeTableSet* tableSet,
                       const UnicodeTableList* fromUnicodeTableList,
                       const UnicodeTableList* toUnicodeTableList, uint16_t charsetId,
                       uint16_t characterSize, const resourceMapTable* resourceMap,
                       unsigned tablesReady, char direction);

    TEncodingConverter(const TEncodingConverter&) = delete;
    TEncodingConverter& operator=(const TEncodingConverter&) = delete;

    /* Virtual operations, in the interface's slot order. */

    /* Forgets whatever state the converter keeps between calls; does nothing here. */
    virtual void Reset();
    virtual ~TEncodingConverter();
    /* Destroys the object (the way every owner gets rid of a converter). */
    virtual void ReleaseEncodingConverter();
    /* Sets `*size` to the output room the converter asks for to convert the input:
     * length x character size + 2 here. */
    virtual void TargetBufferSize(const unsigned char* input, size_t length, size_t* size);
    /*
     * Converts input[0..inputLength) into output[0..outputSize). Sets `*written` to the
     * output bytes produced and `*used` to the input bytes consumed; input behind `*used`
     * was not converted and is to be passed again. Returns 1 when all input was consumed,
     * 2 when it stopped early (output full), -1304 when what is left is a character (or unit)
     * cut by the end of the input, which is read once passed again with the input after it,
     * or another negative status of NLSStatus.h.
     * Here: ConvertFromUnicode when the direction is kFromUnicode, else ConvertToUnicode.
     */
    virtual int Convert(unsigned char* output, size_t* written, size_t outputSize,
                        const unsigned char* input, size_t inputLength, size_t* used);
    /* 1, or the failure met while the converter was built (-1010 for a missing table). */
    virtual int GetStatus();
    /* The two directions, with Convert's arguments and results. Without tables, nothing is
     * converted: `*written` and `*used` are 0 and the result is -1014. */
    virtual int ConvertToUnicode(unsigned char* output, size_t* written, size_t outputSize,
                                 const unsigned char* input, size_t inputLength, size_t* used);
    virtual int ConvertFromUnicode(unsigned char* output, size_t* written, size_t outputSize,
                                   const unsigned char* input, size_t inputLength, size_t* used);

    /* The pair's names, as given to the constructor. */
    const char* FromName() const { return fFromName; }
    const char* ToName() const { return fToName; }
    uint16_t CharsetId() const { return fCharsetId; }
    char Direction() const { return fDirection; }

protected:
    const UnicodeTableSet* fTableSet;
    const UnicodeTableList* fToUnicodeTableList;
    const UnicodeTableList* fFromUnicodeTableList;
    uint16_t fCharsetId;
    const char* fFromName;
    const char* fToName;
    unsigned fTablesReady;           /* the factory library's once-flag; kept, not used */
    const resourceMapTable* fResourceMap;  /* non-null: the converter uses tables */
    uint16_t fCharacterSize;
    char fDirection;
    uTableSet fFromUnicodeTables;    /* loaded when the direction is kFromUnicode */
    uTableSet fToUnicodeTables;      /* loaded when the direction is kToUnicode */
    uint16_t fTableCount;
    int fStatus;
};

/*
 * A factory: takes nothing, returns a new converter (the address of its TEncodingConverter
 * part), or null when it cannot be created. The caller owns the converter.
 */
typedef TEncodingConverter* (*NLS_ConverterFactory)(void);

#endif

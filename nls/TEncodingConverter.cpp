/*
 * Supplies the state and default behaviour that converters share. Convert picks one of two methods
 * by the direction given at construction, and the defaults of both convert nothing and report that
 * there is no converter. A working subclass therefore replaces Convert, as TEUCSToUnicodeConverter
 * does, or the method for its direction.
 */
#include "TEncodingConverter.h"

namespace {

void clearTableSet(uTableSet& set)
{
    for (int i = 0; i < 4; ++i) {
        set.mappingTables[i] = nullptr;
        set.shiftTables[i] = nullptr;
        set.ranges[i] = UnicodeTableRange{0, 0xFF, 0};
    }
}

}  // namespace

// The two table lists have the same type and come with the from-Unicode list first, the reverse of
// the initialisers below; swapped arguments would compile without a warning.
TEncodingConverter::TEncodingConverter(const char* fromName, const char* toName,
                                       const UnicodeTableSet* tableSet,
                                       const UnicodeTableList* fromUnicodeTableList,
                                       const UnicodeTableList* toUnicodeTableList,
                                       uint16_t charsetId, uint16_t characterSize,
                                       const resourceMapTable* resourceMap, unsigned tablesReady,
                                       char direction)
    : fTableSet(tableSet),
      fToUnicodeTableList(toUnicodeTableList),
      fFromUnicodeTableList(fromUnicodeTableList),
      fCharsetId(charsetId),
      fFromName(fromName),
      fToName(toName),
      fTablesReady(tablesReady),
      fResourceMap(resourceMap),
      fCharacterSize(characterSize),
      fDirection(direction),
      fTableCount(0),
      fStatus(NLS_STATUS_OK)
{
    // Both sets start with null tables, so a slot that is not filled later can be told by its null
    // pointer.
    clearTableSet(fFromUnicodeTables);
    clearTableSet(fToUnicodeTables);
}

void TEncodingConverter::Reset() {}

TEncodingConverter::~TEncodingConverter() = default;

void TEncodingConverter::ReleaseEncodingConverter()
{
    // The object must have been made with new and is gone after this call. The virtual destructor
    // lets it work for subclasses too.
    delete this;
}

void TEncodingConverter::TargetBufferSize(const unsigned char*, size_t length, size_t* size)
{
    // With a character size of 2, 10 input bytes give 22. The extra 2 bytes leave room for a
    // closing unit.
    if (size)
        *size = length * fCharacterSize + 2;
}

int TEncodingConverter::Convert(unsigned char* output, size_t* written, size_t outputSize,
                                const unsigned char* input, size_t inputLength, size_t* used)
{
    // A direction other than kFromUnicode counts as to Unicode.
    if (fDirection == kFromUnicode)
        return ConvertFromUnicode(output, written, outputSize, input, inputLength, used);
    return ConvertToUnicode(output, written, outputSize, input, inputLength, used);
}

int TEncodingConverter::GetStatus()
{
    return fStatus;
}

int TEncodingConverter::ConvertToUnicode(unsigned char*, size_t* written, size_t,
                                         const unsigned char*, size_t, size_t* used)
{
    // Zero counts tell the caller that no output was written and no input consumed; either pointer
    // may be null.
    if (written)
        *written = 0;
    if (used)
        *used = 0;
    return NLS_STATUS_NO_CONVERTER_OBJECT;
}

int TEncodingConverter::ConvertFromUnicode(unsigned char* output, size_t* written,
                                           size_t outputSize, const unsigned char* input,
                                           size_t inputLength, size_t* used)
{
    // The qualified name picks this class's refusal even if a subclass has its own
    // ConvertToUnicode, which would convert the wrong way.
    return TEncodingConverter::ConvertToUnicode(output, written, outputSize, input, inputLength,
                                                used);
}

/*
 * Each factory builds a new converter between UCS-2 and one encoding and hands it to the caller.
 * Except for ISO-2022-JP, it picks the constant record of its encoding and passes it to toUnicode
 * or fromUnicode, which differ in the order of the two names, the output size and the direction
 * constant. The ISO-2022-JP pair has no record and constructs its own converter classes. The only
 * state that changes here is one atomic flag per table library, shared by the library's encodings
 * in both directions. A null result means that the allocation failed.
 */
#include "TableFactories.h"

#include <atomic>
#include <new>

#include "EncodingNames.h"
#include "TISO2022JPToUnicodeEncodingConverter.h"
#include "TTableEncodingConverter.h"
#include "TUnicodeToISO2022JPEncodingConverter.h"
#include "TableSets.h"

namespace {

/* Everything a factory passes to a table converter of one encoding. */
struct TableEncoding {
    // Passed first by toUnicode and second by fromUnicode, with kUCS2Name in the other place.
    const char* name;
    const UnicodeTableSet* tableSet;
    // Both lists go to the converter whatever its direction, so each must hold the table ids that
    // tableSet names.
    const UnicodeTableList* fromUnicodeList;
    const UnicodeTableList* toUnicodeList;
    const resourceMapTable* resourceMap;
    // A pointer, because the records are const and several share one flag: kEucJp and kShiftJis
    // both use gJPNTablesReady.
    std::atomic<unsigned>* tablesReady;
    // The same number opens the table set and has an entry in resourceMap, written there in hex:
    // 260 for kShiftJis is 0x104. Keep the three in step.
    uint16_t charsetId;
    uint16_t fromUnicodeSize;  /* output bytes per input byte from UCS-2 */
};

/* The once-flags of the built-in libraries: set by their first factory call, otherwise unused. */
std::atomic<unsigned> gStaticTablesReady{0};
std::atomic<unsigned> gJPNTablesReady{0};
std::atomic<unsigned> gCCKTablesReady{0};
std::atomic<unsigned> gSBTablesReady{0};

using namespace nls;

const TableEncoding kMacRoman = {kMacRomanName, &macromanunicodetableset,
    gStaticUnicodeFromTableList, gStaticUnicodeToTableList, resourceTableStatic,
    &gStaticTablesReady, 6, 1};
// The factor 2 also covers the longest EUC-JP code: a UCS-2 unit is 2 input bytes, which allows 4
// output bytes, and a JIS X 0212 character takes 3 (0x8F and two more).
const TableEncoding kEucJp = {kEUCJPName, &eucunicodetableset, gJPNUnicodeFromTableList,
    gJPNUnicodeToTableList, resourceTableJPN, &gJPNTablesReady, 261, 2};
const TableEncoding kShiftJis = {kShiftJISName, &sjisunicodetableset, gJPNUnicodeFromTableList,
    gJPNUnicodeToTableList, resourceTableJPN, &gJPNTablesReady, 260, 2};
const TableEncoding kBig5 = {"Big5", &big5unicodetableset, gCCKUnicodeFromTableList,
    gCCKUnicodeToTableList, resourceTableCCK, &gCCKTablesReady, 263, 2};
// Despite the _1 in the name, the set refers to two tables, 0x118 and 0x119.
const TableEncoding kCns = {"cns11643_1", &cnsunicodetableset, gCCKUnicodeFromTableList,
    gCCKUnicodeToTableList, resourceTableCCK, &gCCKTablesReady, 265, 2};
const TableEncoding kGb = {"GB2312", &gbunicodetableset, gCCKUnicodeFromTableList,
    gCCKUnicodeToTableList, resourceTableCCK, &gCCKTablesReady, 264, 2};
const TableEncoding kKsc = {"KS_C_5601-1987", &ksc5061unicodetableset,
    gCCKUnicodeFromTableList, gCCKUnicodeToTableList, resourceTableCCK, &gCCKTablesReady, 284,
    2};

// These encodings differ only in name, set and id. The factor 1 is enough because a 2-byte unit
// becomes a single byte.
#define SINGLE_BYTE(var, name, set, id) \
    const TableEncoding var = {name, &set, gSBUnicodeFromTableList, gSBUnicodeToTableList, \
                               resourceTableSB, &gSBTablesReady, id, 1}
SINGLE_BYTE(kLatin2, "ISO_8859-2:1987", latin2tableset, 10);
SINGLE_BYTE(kLatin3, "ISO_8859-3:1988", latin3tableset, 14);
SINGLE_BYTE(kLatin4, "ISO_8859-4:1988", latin4tableset, 15);
// The digit is the ISO 8859 part, not the number of the Latin alphabet: this is the Cyrillic part
// 5, while the alphabet known as Latin-5 is part 9, here kLatin9.
SINGLE_BYTE(kLatin5, "ISO_8859-5:1988", latin5tableset, 16);
SINGLE_BYTE(kLatin6, "ISO_8859-6:1987", latin6tableset, 17);
SINGLE_BYTE(kLatin7, "ISO_8859-7:1987", latin7tableset, 18);
SINGLE_BYTE(kLatin8, "ISO_8859-8:1988", latin8tableset, 19);
SINGLE_BYTE(kLatin9, "ISO_8859-9:1989", latin9tableset, 20);
SINGLE_BYTE(kSymbol, "x-mac-symbol", symbolunicodetableset, 21);
SINGLE_BYTE(kDingbat, "x-mac-dingbats", dingbatunicodetableset, 22);
#undef SINGLE_BYTE

// Enough for every source encoding here: a one-byte code becomes one 2-byte unit, and longer codes
// need less than this per byte.
constexpr uint16_t kToUnicodeSize = 2;

TEncodingConverter* toUnicode(const TableEncoding& e)
{
    // The exchange sets the flag and returns its old value in one atomic step, so when several
    // threads make a library's first converter, exactly one passes 0. After a Shift_JIS converter,
    // the first EUC-JP one already passes 1.
    unsigned ready = e.tablesReady->exchange(1);
    // With nothrow, a failed allocation gives null and no constructor runs; the flag taken above
    // stays 1 even then.
    return new (std::nothrow) TTableEncodingConverter(e.name, nls::kUCS2Name, e.tableSet,
        e.fromUnicodeList, e.toUnicodeList, e.charsetId, kToUnicodeSize, e.resourceMap, ready,
        TEncodingConverter::kToUnicode);
}

TEncodingConverter* fromUnicode(const TableEncoding& e)
{
    // This is the flag toUnicode uses too, so whichever direction is asked for first takes the 0.
    unsigned ready = e.tablesReady->exchange(1);
    // The size comes from the record here, since the bytes per character depend on the target
    // encoding. Name order and direction constant must change together.
    return new (std::nothrow) TTableEncodingConverter(nls::kUCS2Name, e.name, e.tableSet,
        e.fromUnicodeList, e.toUnicodeList, e.charsetId, e.fromUnicodeSize, e.resourceMap, ready,
        TEncodingConverter::kFromUnicode);
}

}  // namespace

TEncodingConverter* NEWMACROMANTOUNICODEENCODINGCONVERTER() { return toUnicode(kMacRoman); }
TEncodingConverter* NEWUNICODETOMACROMANENCODINGCONVERTER() { return fromUnicode(kMacRoman); }

TEncodingConverter* NEWSJISTOUNICODEENCODINGCONVERTER() { return toUnicode(kShiftJis); }
TEncodingConverter* NEWUNICODETOSJISENCODINGCONVERTER() { return fromUnicode(kShiftJis); }
TEncodingConverter* NEWEUCJPTOUNICODEENCODINGCONVERTER() { return toUnicode(kEucJp); }
TEncodingConverter* NEWUNICODETOEUCJPENCODINGCONVERTER() { return fromUnicode(kEucJp); }

TEncodingConverter* NEWISO2022JPTOUNICODEENCODINGCONVERTER()
{
    return new (std::nothrow) TISO2022JPToUnicodeEncodingConverter();
}

TEncodingConverter* NEWUNICODETOISO2022JPENCODINGCONVERTER()
{
    // A non-null result does not promise a usable converter: if its inner Shift_JIS converter
    // could not be created, the object still exists and Convert returns -1014.
    return new (std::nothrow) TUnicodeToISO2022JPEncodingConverter();
}

// These four encodings share one pair of lists, so the table set decides which tables apply: 0x107
// for Big5, 0x11F for GB2312, and 0x2 for the low bytes of all four.
TEncodingConverter* NEWBIG5TOUNICODEENCODINGCONVERTER() { return toUnicode(kBig5); }
TEncodingConverter* NEWUNICODETOBIG5ENCODINGCONVERTER() { return fromUnicode(kBig5); }
TEncodingConverter* NEWGB23121TOUNICODEENCODINGCONVERTER() { return toUnicode(kGb); }
TEncodingConverter* NEWUNICODETOGB23121ENCODINGCONVERTER() { return fromUnicode(kGb); }
TEncodingConverter* NEWCNS116431TOUNICODEENCODINGCONVERTER() { return toUnicode(kCns); }
TEncodingConverter* NEWUNICODETOCNS116431ENCODINGCONVERTER() { return fromUnicode(kCns); }
TEncodingConverter* NEWKSC5601TOUNICODEENCODINGCONVERTER() { return toUnicode(kKsc); }
TEncodingConverter* NEWUNICODETOKSC5601ENCODINGCONVERTER() { return fromUnicode(kKsc); }

TEncodingConverter* NEWLATIN2TOUNICODEENCODINGCONVERTER() { return toUnicode(kLatin2); }
TEncodingConverter* NEWUNICODETOLATIN2ENCODINGCONVERTER() { return fromUnicode(kLatin2); }
TEncodingConverter* NEWLATIN3TOUNICODEENCODINGCONVERTER() { return toUnicode(kLatin3); }
TEncodingConverter* NEWUNICODETOLATIN3ENCODINGCONVERTER() { return fromUnicode(kLatin3); }
TEncodingConverter* NEWLATIN4TOUNICODEENCODINGCONVERTER() { return toUnicode(kLatin4); }
TEncodingConverter* NEWUNICODETOLATIN4ENCODINGCONVERTER() { return fromUnicode(kLatin4); }
TEncodingConverter* NEWLATIN5TOUNICODEENCODINGCONVERTER() { return toUnicode(kLatin5); }
TEncodingConverter* NEWUNICODETOLATIN5ENCODINGCONVERTER() { return fromUnicode(kLatin5); }
TEncodingConverter* NEWLATIN6TOUNICODEENCODINGCONVERTER() { return toUnicode(kLatin6); }
TEncodingConverter* NEWUNICODETOLATIN6ENCODINGCONVERTER() { return fromUnicode(kLatin6); }
TEncodingConverter* NEWLATIN7TOUNICODEENCODINGCONVERTER() { return toUnicode(kLatin7); }
TEncodingConverter* NEWUNICODETOLATIN7ENCODINGCONVERTER() { return fromUnicode(kLatin7); }
TEncodingConverter* NEWLATIN8TOUNICODEENCODINGCONVERTER() { return toUnicode(kLatin8); }
TEncodingConverter* NEWUNICODETOLATIN8ENCODINGCONVERTER() { return fromUnicode(kLatin8); }
TEncodingConverter* NEWLATIN9TOUNICODEENCODINGCONVERTER() { return toUnicode(kLatin9); }
TEncodingConverter* NEWUNICODETOLATIN9ENCODINGCONVERTER() { return fromUnicode(kLatin9); }
TEncodingConverter* NEWSYMBOLTOUNICODEENCODINGCONVERTER() { return toUnicode(kSymbol); }
TEncodingConverter* NEWUNICODETOSYMBOLENCODINGCONVERTER() { return fromUnicode(kSymbol); }
TEncodingConverter* NEWDINGBATTOUNICODEENCODINGCONVERTER() { return toUnicode(kDingbat); }
TEncodingConverter* NEWUNICODETODINGBATENCODINGCONVERTER() { return fromUnicode(kDingbat); }

// The three built-in converter tables that callers register with NLS_RegisterStaticLibrary.
// Their converters are the table-driven ones (and ISO-2022-JP on the Shift_JIS tables).
#include "EncodingNames.h"
#include "nlsenc.h"
#include "TableFactoryLinks.h"

namespace {

using nls::kUCS2Name;

// The encoding names below each appear in two records, once as source and once as target. Sharing
// one constant keeps both directions under the same spelling.
constexpr char kBig5Name[] = "Big5";
constexpr char kGB2312Name[] = "GB2312";
constexpr char kCNS116431Name[] = "cns11643_1";
constexpr char kKSC5601Name[] = "KS_C_5601-1987";

// A record holds the source name, the target name, the factory symbol and the factory itself. The
// string is what a lookup compares, and it need not resemble the function's name:
// "NewEUCJPToUnicodeConverter" stands for NEWEUCJPTOUNICODEENCODINGCONVERTER. The pairing is
// therefore kept by hand, and a string moved to another row would silently give the wrong
// converter. The null record must stay last, since TDLLLinker::RegisterStaticConverters stops at
// the first null symbol and would otherwise read past the array.
const NLS_StaticConverterEntry kJapaneseTable[] = {
    {nls::kShiftJISName, kUCS2Name, "NewSJISToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWSJISTOUNICODEENCODINGCONVERTER)},
    {nls::kEUCJPName, kUCS2Name, "NewEUCJPToUnicodeConverter", NLS_TABLE_FACTORY(NEWEUCJPTOUNICODEENCODINGCONVERTER)},
    {nls::kISO2022JPName, kUCS2Name, "NewISO2022JPToUnicodeConverter",
     NLS_TABLE_FACTORY(NEWISO2022JPTOUNICODEENCODINGCONVERTER)},
    {kUCS2Name, nls::kShiftJISName, "NewUnicodeToSJISEncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOSJISENCODINGCONVERTER)},
    {kUCS2Name, nls::kEUCJPName, "NewUnicodeToEUCJPConverter", NLS_TABLE_FACTORY(NEWUNICODETOEUCJPENCODINGCONVERTER)},
    {kUCS2Name, nls::kISO2022JPName, "NewUnicodeToISO2022JPConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOISO2022JPENCODINGCONVERTER)},
    {nullptr, nullptr, nullptr, nullptr},
};

// The two GB2312 factories carry an extra 1 in their function names (GB23121) that the symbol
// strings lack; lookups go by the string. Symbols must differ in more than case, because the
// linker's cache would take "NewBig5..." and "NewBIG5..." for the same key.
const NLS_StaticConverterEntry kChineseKoreanTable[] = {
    {kBig5Name, kUCS2Name, "NewBIG5ToUnicodeEncodingConverter", NLS_TABLE_FACTORY(NEWBIG5TOUNICODEENCODINGCONVERTER)},
    {kGB2312Name, kUCS2Name, "NewGB2312ToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWGB23121TOUNICODEENCODINGCONVERTER)},
    {kCNS116431Name, kUCS2Name, "NewCNS116431ToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWCNS116431TOUNICODEENCODINGCONVERTER)},
    {kUCS2Name, kBig5Name, "NewUnicodeToBIG5EncodingConverter", NLS_TABLE_FACTORY(NEWUNICODETOBIG5ENCODINGCONVERTER)},
    {kUCS2Name, kGB2312Name, "NewUnicodeToGB2312EncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOGB23121ENCODINGCONVERTER)},
    {kUCS2Name, kCNS116431Name, "NewUnicodeToCNS116431EncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOCNS116431ENCODINGCONVERTER)},
    {kKSC5601Name, kUCS2Name, "NewKSC5601ToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWKSC5601TOUNICODEENCODINGCONVERTER)},
    {kUCS2Name, kKSC5601Name, "NewUnicodeToKSC5601EncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOKSC5601ENCODINGCONVERTER)},
    {nullptr, nullptr, nullptr, nullptr},
};

// The number after "Latin" is the part number of ISO 8859, not the customary number of the Latin
// alphabet: "NewLatin5ToUnicodeEncodingConverter" goes with ISO_8859-5, the Cyrillic part, while
// the alphabet usually called Latin-5 is ISO_8859-9. The encoding names are written out in both
// directions here, so a change to one, its year included, has to be made in both records.
const NLS_StaticConverterEntry kSingleByteTable[] = {
    {"ISO_8859-2:1987", kUCS2Name, "NewLatin2ToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWLATIN2TOUNICODEENCODINGCONVERTER)},
    {kUCS2Name, "ISO_8859-2:1987", "NewUnicodeToLatin2EncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOLATIN2ENCODINGCONVERTER)},
    {"ISO_8859-3:1988", kUCS2Name, "NewLatin3ToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWLATIN3TOUNICODEENCODINGCONVERTER)},
    {kUCS2Name, "ISO_8859-3:1988", "NewUnicodeToLatin3EncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOLATIN3ENCODINGCONVERTER)},
    {"ISO_8859-4:1988", kUCS2Name, "NewLatin4ToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWLATIN4TOUNICODEENCODINGCONVERTER)},
    {kUCS2Name, "ISO_8859-4:1988", "NewUnicodeToLatin4EncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOLATIN4ENCODINGCONVERTER)},
    {"ISO_8859-5:1988", kUCS2Name, "NewLatin5ToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWLATIN5TOUNICODEENCODINGCONVERTER)},
    {kUCS2Name, "ISO_8859-5:1988", "NewUnicodeToLatin5EncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOLATIN5ENCODINGCONVERTER)},
    {"ISO_8859-6:1987", kUCS2Name, "NewLatin6ToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWLATIN6TOUNICODEENCODINGCONVERTER)},
    {kUCS2Name, "ISO_8859-6:1987", "NewUnicodeToLatin6EncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOLATIN6ENCODINGCONVERTER)},
    {"ISO_8859-7:1987", kUCS2Name, "NewLatin7ToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWLATIN7TOUNICODEENCODINGCONVERTER)},
    {kUCS2Name, "ISO_8859-7:1987", "NewUnicodeToLatin7EncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOLATIN7ENCODINGCONVERTER)},
    {"ISO_8859-8:1988", kUCS2Name, "NewLatin8ToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWLATIN8TOUNICODEENCODINGCONVERTER)},
    {kUCS2Name, "ISO_8859-8:1988", "NewUnicodeToLatin8EncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOLATIN8ENCODINGCONVERTER)},
    {"ISO_8859-9:1989", kUCS2Name, "NewLatin9ToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWLATIN9TOUNICODEENCODINGCONVERTER)},
    {kUCS2Name, "ISO_8859-9:1989", "NewUnicodeToLatin9EncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOLATIN9ENCODINGCONVERTER)},
    {"x-mac-dingbats", kUCS2Name, "NewDingbatToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWDINGBATTOUNICODEENCODINGCONVERTER)},
    {"x-mac-symbol", kUCS2Name, "NewSymbolToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWSYMBOLTOUNICODEENCODINGCONVERTER)},
    {kUCS2Name, "x-mac-dingbats", "NewUnicodeToDingbatEncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETODINGBATENCODINGCONVERTER)},
    {kUCS2Name, "x-mac-symbol", "NewUnicodeToSymbolEncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOSYMBOLENCODINGCONVERTER)},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

extern "C" {
// The tables themselves are local to this file, so these pointers are the way to reach them. In
// C++ a const variable has internal linkage, even inside an extern "C" block, unless an earlier
// declaration makes it extern; other files can link to these names only with such a declaration
// ahead of this point.
const NLS_StaticConverterEntry* const _STATICLINK_VTJPN_ = kJapaneseTable;
// A pointer carries no length, so the null record is all that tells a reader where the table ends.
const NLS_StaticConverterEntry* const _STATICLINK_VTCCK_ = kChineseKoreanTable;
// The pointer is a constant initialised with an address, so it is set before any dynamic
// initialiser runs.
const NLS_StaticConverterEntry* const _STATICLINK_VTSB_ = kSingleByteTable;
}

// The three built-in converter tables that callers register with NLS_RegisterStaticLibrary.
// Their converters are the table-driven ones (and ISO-2022-JP on the Shift_JIS tables).
#include "EncodingNames.h"
#include "nlsenc.h"
#include "tables/TableFactories.h"

namespace {

using nls::kUCS2Name;

constexpr char kBig5Name[] = "Big5";
constexpr char kGB2312Name[] = "GB2312";
constexpr char kCNS116431Name[] = "cns11643_1";
constexpr char kKSC5601Name[] = "KS_C_5601-1987";

const NLS_StaticConverterEntry kJapaneseTable[] = {
    {nls::kShiftJISName, kUCS2Name, "NewSJISToUnicodeEncodingConverter",
     NEWSJISTOUNICODEENCODINGCONVERTER},
    {nls::kEUCJPName, kUCS2Name, "NewEUCJPToUnicodeConverter", NEWEUCJPTOUNICODEENCODINGCONVERTER},
    {nls::kISO2022JPName, kUCS2Name, "NewISO2022JPToUnicodeConverter",
     NEWISO2022JPTOUNICODEENCODINGCONVERTER},
    {kUCS2Name, nls::kShiftJISName, "NewUnicodeToSJISEncodingConverter",
     NEWUNICODETOSJISENCODINGCONVERTER},
    {kUCS2Name, nls::kEUCJPName, "NewUnicodeToEUCJPConverter", NEWUNICODETOEUCJPENCODINGCONVERTER},
    {kUCS2Name, nls::kISO2022JPName, "NewUnicodeToISO2022JPConverter",
     NEWUNICODETOISO2022JPENCODINGCONVERTER},
    {nullptr, nullptr, nullptr, nullptr},
};

const NLS_StaticConverterEntry kChineseKoreanTable[] = {
    {kBig5Name, kUCS2Name, "NewBIG5ToUnicodeEncodingConverter", NEWBIG5TOUNICODEENCODINGCONVERTER},
    {kGB2312Name, kUCS2Name, "NewGB2312ToUnicodeEncodingConverter",
     NEWGB23121TOUNICODEENCODINGCONVERTER},
    {kCNS116431Name, kUCS2Name, "NewCNS116431ToUnicodeEncodingConverter",
     NEWCNS116431TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, kBig5Name, "NewUnicodeToBIG5EncodingConverter", NEWUNICODETOBIG5ENCODINGCONVERTER},
    {kUCS2Name, kGB2312Name, "NewUnicodeToGB2312EncodingConverter",
     NEWUNICODETOGB23121ENCODINGCONVERTER},
    {kUCS2Name, kCNS116431Name, "NewUnicodeToCNS116431EncodingConverter",
     NEWUNICODETOCNS116431ENCODINGCONVERTER},
    {kKSC5601Name, kUCS2Name, "NewKSC5601ToUnicodeEncodingConverter",
     NEWKSC5601TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, kKSC5601Name, "NewUnicodeToKSC5601EncodingConverter",
     NEWUNICODETOKSC5601ENCODINGCONVERTER},
    {nullptr, nullptr, nullptr, nullptr},
};

const NLS_StaticConverterEntry kSingleByteTable[] = {
    {"ISO_8859-2:1987", kUCS2Name, "NewLatin2ToUnicodeEncodingConverter",
     NEWLATIN2TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, "ISO_8859-2:1987", "NewUnicodeToLatin2EncodingConverter",
     NEWUNICODETOLATIN2ENCODINGCONVERTER},
    {"ISO_8859-3:1988", kUCS2Name, "NewLatin3ToUnicodeEncodingConverter",
     NEWLATIN3TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, "ISO_8859-3:1988", "NewUnicodeToLatin3EncodingConverter",
     NEWUNICODETOLATIN3ENCODINGCONVERTER},
    {"ISO_8859-4:1988", kUCS2Name, "NewLatin4ToUnicodeEncodingConverter",
     NEWLATIN4TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, "ISO_8859-4:1988", "NewUnicodeToLatin4EncodingConverter",
     NEWUNICODETOLATIN4ENCODINGCONVERTER},
    {"ISO_8859-5:1988", kUCS2Name, "NewLatin5ToUnicodeEncodingConverter",
     NEWLATIN5TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, "ISO_8859-5:1988", "NewUnicodeToLatin5EncodingConverter",
     NEWUNICODETOLATIN5ENCODINGCONVERTER},
    {"ISO_8859-6:1987", kUCS2Name, "NewLatin6ToUnicodeEncodingConverter",
     NEWLATIN6TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, "ISO_8859-6:1987", "NewUnicodeToLatin6EncodingConverter",
     NEWUNICODETOLATIN6ENCODINGCONVERTER},
    {"ISO_8859-7:1987", kUCS2Name, "NewLatin7ToUnicodeEncodingConverter",
     NEWLATIN7TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, "ISO_8859-7:1987", "NewUnicodeToLatin7EncodingConverter",
     NEWUNICODETOLATIN7ENCODINGCONVERTER},
    {"ISO_8859-8:1988", kUCS2Name, "NewLatin8ToUnicodeEncodingConverter",
     NEWLATIN8TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, "ISO_8859-8:1988", "NewUnicodeToLatin8EncodingConverter",
     NEWUNICODETOLATIN8ENCODINGCONVERTER},
    {"ISO_8859-9:1989", kUCS2Name, "NewLatin9ToUnicodeEncodingConverter",
     NEWLATIN9TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, "ISO_8859-9:1989", "NewUnicodeToLatin9EncodingConverter",
     NEWUNICODETOLATIN9ENCODINGCONVERTER},
    {"x-mac-dingbats", kUCS2Name, "NewDingbatToUnicodeEncodingConverter",
     NEWDINGBATTOUNICODEENCODINGCONVERTER},
    {"x-mac-symbol", kUCS2Name, "NewSymbolToUnicodeEncodingConverter",
     NEWSYMBOLTOUNICODEENCODINGCONVERTER},
    {kUCS2Name, "x-mac-dingbats", "NewUnicodeToDingbatEncodingConverter",
     NEWUNICODETODINGBATENCODINGCONVERTER},
    {kUCS2Name, "x-mac-symbol", "NewUnicodeToSymbolEncodingConverter",
     NEWUNICODETOSYMBOLENCODINGCONVERTER},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

extern "C" {
const NLS_StaticConverterEntry* const _STATICLINK_VTJPN_ = kJapaneseTable;
const NLS_StaticConverterEntry* const _STATICLINK_VTCCK_ = kChineseKoreanTable;
const NLS_StaticConverterEntry* const _STATICLINK_VTSB_ = kSingleByteTable;
}

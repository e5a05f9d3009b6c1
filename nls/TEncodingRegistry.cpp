/*
 * Keeps the known conversions, the encoding aliases and the Java names in four TRegistry tables
 * and creates converters and detectors from them. The constructor adds the built-in entries;
 * Initialize then adds those of the registry files, and RegisterStaticConverters those of further
 * built-in tables. A request for a converter turns both names into canonical ones through
 * fAliases, finds the pair in fEncodings, has fLinker resolve the entry's library and symbol to a
 * function, and calls that function as the factory. Building, file reading and creation share
 * fStatus. fMutex is recursive because public methods call one another while holding it.
 */
#include "TEncodingRegistry.h"

#include <cstring>
#include <new>

#include "AlgorithmicFactories.h"
#include "EncodingNames.h"
#include "LibraryLoadPolicy.h"
#include "NLSAssert.h"
#include "NLSMutex.h"
#include "RegistryFileReader.h"
#include "TEncodingDetector.h"
#include "TableFactoryLinks.h"

using nls::kStaticLibraryName;
using nls::kUCS2Name;

// Each encoding appears twice, once per direction, with UCS-2 on the other side. The list has no
// record with a null symbol at its end, unlike the tables given to RegisterStaticConverters, so
// its length travels as kStaticEntryCount. Change that constant together with the list: a count
// that is too large would leave zeroed records, whose null names the constructor would pass on.
const NLS_StaticConverterEntry TEncodingRegistry::fStaticEntryList[kStaticEntryCount] = {
    {nls::kLatin1Name, kUCS2Name, "NewLatin1ToUnicodeEncodingConverter",
     NEWLATIN1TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, nls::kLatin1Name, "NewUnicodeToLatin1EncodingConverter",
     NEWUNICODETOLATIN1ENCODINGCONVERTER},
    {nls::kMacRomanName, kUCS2Name, "NewMacRomanToUnicodeEncodingConverter",
     NLS_TABLE_FACTORY(NEWMACROMANTOUNICODEENCODINGCONVERTER)},
    {kUCS2Name, nls::kMacRomanName, "NewUnicodeToMacRomanEncodingConverter",
     NLS_TABLE_FACTORY(NEWUNICODETOMACROMANENCODINGCONVERTER)},
    {nls::kUCS4Name, kUCS2Name, "NewUCS4ToUnicodeEncodingConverter",
     NEWUCS4TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, nls::kUCS4Name, "NewUnicodeToUCS4EncodingConverter",
     NEWUNICODETOUCS4ENCODINGCONVERTER},
    {nls::kEscapedUnicodeName, kUCS2Name, "NewEUCSToUnicodeEncodingConverter",
     NEWEUCSTOUNICODEENCODINGCONVERTER},
    {kUCS2Name, nls::kEscapedUnicodeName, "NewUnicodeToEUCSEncodingConverter",
     NEWUNICODETOEUCSENCODINGCONVERTER},
    {nls::kUTF8Name, kUCS2Name, "NewUTF8ToUnicodeEncodingConverter",
     NEWUTF8TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, nls::kUTF8Name, "NewUnicodeToUTF8EncodingConverter",
     NEWUNICODETOUTF8ENCODINGCONVERTER},
    {nls::kUTF7Name, kUCS2Name, "NewUTF7ToUnicodeEncodingConverter",
     NEWUTF7TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, nls::kUTF7Name, "NewUnicodeToUTF7EncodingConverter",
     NEWUNICODETOUTF7ENCODINGCONVERTER},
    {nls::kModifiedUTF7Name, kUCS2Name, "NewModifiedUTF7ToUnicodeEncodingConverter",
     NEWMODIFIEDUTF7TOUNICODEENCODINGCONVERTER},
    {kUCS2Name, nls::kModifiedUTF7Name, "NewUnicodeToModifiedUTF7EncodingConverter",
     NEWUNICODETOMODIFIEDUTF7ENCODINGCONVERTER},
};

// Each row is an alias followed by its canonical name. The ASCII names lead to Latin-1 because its
// first 128 codes are those of ASCII. No built-in converter carries the EUC-JP name, so its pairs
// can be found only after a registry file or a registered table has added them.
const char* const TEncodingRegistry::fStaticAliasList[kStaticAliasCount][2] = {
    {"us-ascii", nls::kLatin1Name},
    {"ansi_x3.4-1968", nls::kLatin1Name},
    {"iso-ir-6", nls::kLatin1Name},
    {"ansi_x3.4-1986", nls::kLatin1Name},
    {"iso_646.irv:1991", nls::kLatin1Name},
    {"ascii", nls::kLatin1Name},
    {"iso646-us", nls::kLatin1Name},
    {"us", nls::kLatin1Name},
    {"ibm367", nls::kLatin1Name},
    {"cp367", nls::kLatin1Name},
    {"csascii", nls::kLatin1Name},
    {"latin1", nls::kLatin1Name},
    {"iso-ir-100", nls::kLatin1Name},
    {"l1", nls::kLatin1Name},
    {"ibm819", nls::kLatin1Name},
    {"cp819", nls::kLatin1Name},
    {"ISO-8859-1-Windows-3.0-Latin-1", nls::kLatin1Name},
    {"ISO-8859-1-Windows-3.1-Latin-1", nls::kLatin1Name},
    {"iso_8859-1", nls::kLatin1Name},
    {"iso-8859-1", nls::kLatin1Name},
    {"UTF_8", nls::kUTF8Name},
    {"UNICODE-1-1-UTF-8", nls::kUTF8Name},
    {"UTF_7", nls::kUTF7Name},
    {"UTF-7", nls::kUTF7Name},
    {"csUnicode11UTF7", nls::kUTF7Name},
    {"IMAP-UTF-7", nls::kModifiedUTF7Name},
    {"IMAP_UTF_7", nls::kModifiedUTF7Name},
    {nls::kUCS4Name, nls::kUCS4Name},
    {nls::kEscapedUnicodeName, nls::kEscapedUnicodeName},
    {kUCS2Name, kUCS2Name},
    {"csUnicode11", kUCS2Name},
    {"ISO-10646-UCS-BASIC", kUCS2Name},
    {"csUnicodeASCII", kUCS2Name},
    {"ISO-10646-Unicode-Latin1", kUCS2Name},
    {"csUnicodeLatin1", kUCS2Name},
    {"ISO-10646", kUCS2Name},
    {"ISO-10646-J-1", kUCS2Name},
    {"euc-jp", nls::kEUCJPName},
    {"euc_jp", nls::kEUCJPName},
};

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// A null pattern matches every name here, although IsPattern does not count null as a pattern.
// Only the first character is tested for '*', so "*abc" also matches everything.
bool patternMatches(const char* pattern, const char* name)
{
    return !pattern || pattern[0] == '*' || TRegistry::keysEqual(pattern, name);
}

/* Names that can be listed must fit the callers' 64-byte buffers. */
bool listableName(const char* name)
{
    return name && std::strlen(name) <= nls::kMaxRegistryWordLength;
}

}  // namespace

// A failure leaves the object constructed, with the reason in fStatus, because nothing is thrown
// for it here. Until the last line is reached the status is never NLS_STATUS_OK.
TEncodingRegistry::TEncodingRegistry(const char* converterDirectory)
    : fLinker(nullptr), fStatus(NLS_STATUS_LINKER_NOT_READY)
{
    NLSMutex guard;
    fLinker = new (std::nothrow) TDLLLinker(fStaticEntryList, kStaticEntryCount, converterDirectory);
    if (!fEncodings.valid() || !fAliases.valid() || !fJavaToCanonical.valid() ||
        !fCanonicalToJava.valid() || !fLinker || fLinker->GetStatus() != NLS_STATUS_OK) {
        NLS_SOFT_ASSERT();
        // The pointer is cleared after the delete because the destructor still runs on this object
        // and deletes fLinker again; the methods that need the linker also test it for null.
        delete fLinker;
        fLinker = nullptr;
        fStatus = NLS_STATUS_NO_MEMORY;
        return;
    }
    // Both names of a pair become their own alias, so that normalising a canonical name returns it
    // unchanged. The 14 entries make 28 such calls, and UCS-2 is in every pair, so its name is
    // added repeatedly with the same value.
    for (const NLS_StaticConverterEntry& entry : fStaticEntryList) {
        if (!addEncoding(entry.fromName, entry.toName, kStaticLibraryName, entry.symbol, "#") ||
            !addAlias(fAliases, entry.fromName, entry.fromName) ||
            !addAlias(fAliases, entry.toName, entry.toName)) {
            NLS_SOFT_ASSERT();
            fStatus = NLS_STATUS_NO_MEMORY;
            return;
        }
    }
    for (const auto& alias : fStaticAliasList) {
        if (!addAlias(fAliases, alias[0], alias[1])) {
            NLS_SOFT_ASSERT();
            fStatus = NLS_STATUS_NO_MEMORY;
            return;
        }
    }
    fStatus = NLS_STATUS_OK;
}

TEncodingRegistry::~TEncodingRegistry()
{
    delete fLinker;
}

// The entry's constructor may throw when memory runs out. The exception is turned into false here,
// so callers have one kind of failure to handle, whether the entry or the table ran out of room.
bool TEncodingRegistry::addAlias(TRegistry& table, const char* name, const char* canonical)
{
    TAliasEntry* entry = nullptr;
    try {
        entry = new TAliasEntry(name, canonical);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return table.addEntry(entry);
}

bool TEncodingRegistry::addEncoding(const char* from, const char* to, const char* library,
                                    const char* symbol, const char* detector)
{
    TEncodingEntry* entry = nullptr;
    try {
        entry = new TEncodingEntry(from, to, library, symbol, detector);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return fEncodings.addEntry(entry);
}

// fMutex is taken before the caller's lock, the same order as in normalizeLocked. Taking them the
// other way round in one place could deadlock two threads.
int TEncodingRegistry::Initialize(const char* directory)
{
    Guard lock(fMutex);
    NLSMutex guard;
    fStatus = NLS_STATUS_OK;
    if (!directory) {
        NLS_SOFT_ASSERT();
        return fStatus;
    }
    try {
        fDirectory = directory;
    } catch (const std::bad_alloc&) {
        NLS_SOFT_ASSERT();
        fStatus = NLS_STATUS_NO_MEMORY;
        return fStatus;
    }
    // The result starts as OK and a file that cannot be opened leaves it so, which makes a
    // directory without registry files a success. The && chain reads aliasreg.txt only after
    // encreg.txt was read completely, and javareg.txt only after both.
    int result = NLS_STATUS_OK;
    if (readFile("encreg.txt", &TEncodingRegistry::ReadEncodingRegistry, &result) &&
        readFile("aliasreg.txt", &TEncodingRegistry::ReadAliasRegistry, &result))
        readFile("javareg.txt", &TEncodingRegistry::ReadJavaAliasRegistry, &result);
    fStatus = result;
    return fStatus;
}

// Returns true only when the file was opened, accepted and read to its end. `*result` is written
// when memory runs out or the reader has run; otherwise it keeps the caller's value.
bool TEncodingRegistry::readFile(const char* name,
                                 int (TEncodingRegistry::*reader)(std::FILE*), int* result)
{
    std::FILE* file = nullptr;
    try {
        // The two strings are joined without a separator, so the directory must end in '/':
        // "conv/" gives "conv/encreg.txt", but "conv" would give "convencreg.txt".
        const std::string path = fDirectory + name;
        file = std::fopen(path.c_str(), "r");
        if (!file)
            return false;  // a missing file ends the reading, without an error
        // A file that others can write could name any library for any pair: it counts as
        // missing.
        if (!nls::isTrustedConverterFile(fDirectory, path)) {
            NLS_SOFT_ASSERT();
            std::fclose(file);
            return false;
        }
    } catch (const std::bad_alloc&) {
        // The exception can come before the file is open, from joining the path, or after it, so
        // `file` is declared outside the try block and tested before it is closed.
        NLS_SOFT_ASSERT();
        if (file)
            std::fclose(file);
        *result = NLS_STATUS_NO_MEMORY;
        return false;
    }
    *result = (this->*reader)(file);
    std::fclose(file);
    if (*result != NLS_STATUS_OK) {
        NLS_SOFT_ASSERT();
        return false;
    }
    return true;
}

// The order of the array is the order of the words in a record. No buffer size is passed on, so
// every caller must supply the 64 bytes per word that the header asks for.
int TEncodingRegistry::ReadOneEncodingLine(std::FILE* file, char* from, char* to, char* library,
                                           char* symbol, char* detector)
{
    char* const words[] = {from, to, library, symbol, detector};
    return nls::readRegistryRecord(file, 5, words) ? 1 : 0;
}

int TEncodingRegistry::ReadOneAliasLine(std::FILE* file, char* first, char* second)
{
    char* const words[] = {first, second};
    return nls::readRegistryRecord(file, 2, words) ? 1 : 0;
}

// Only the source name becomes its own alias; a target name not yet known is added by
// normalizeLocked when first asked for. Since newer entries shadow older ones, a record whose
// source is "latin1" would make that name canonical in place of the built-in alias. Records added
// before a failure stay.
int TEncodingRegistry::ReadEncodingRegistry(std::FILE* file)
{
    Guard lock(fMutex);
    char from[64], to[64], library[64], symbol[64], detector[64];
    while (ReadOneEncodingLine(file, from, to, library, symbol, detector)) {
        if (!addEncoding(from, to, library, symbol, detector) || !addAlias(fAliases, from, from)) {
            NLS_SOFT_ASSERT();
            return NLS_STATUS_NO_MEMORY;
        }
    }
    return NLS_STATUS_OK;
}

// Aliases are not followed further than one step, because normalizeLocked does a single look-up.
// With the records "a b" and "b c", the name a yields b, not c, so the second word must already be
// the canonical name.
int TEncodingRegistry::ReadAliasRegistry(std::FILE* file)
{
    Guard lock(fMutex);
    char alias[64], canonical[64];
    while (ReadOneAliasLine(file, alias, canonical)) {
        if (!addAlias(fAliases, alias, canonical)) {
            NLS_SOFT_ASSERT();
            return NLS_STATUS_NO_MEMORY;
        }
    }
    return NLS_STATUS_OK;
}

// Each record is stored in both directions, each in its own table. With "J1 C" followed by "J2 C",
// both Java names lead to C, while C leads to J2, the newer entry.
int TEncodingRegistry::ReadJavaAliasRegistry(std::FILE* file)
{
    Guard lock(fMutex);
    char java[64], canonical[64];
    while (ReadOneAliasLine(file, java, canonical)) {
        if (!addAlias(fJavaToCanonical, java, canonical) ||
            !addAlias(fCanonicalToJava, canonical, java)) {
            NLS_SOFT_ASSERT();
            return NLS_STATUS_NO_MEMORY;
        }
    }
    return NLS_STATUS_OK;
}

int TEncodingRegistry::AliasCount() const
{
    Guard lock(fMutex);
    return fAliases.count();
}

int TEncodingRegistry::EncodingCount() const
{
    Guard lock(fMutex);
    return fEncodings.count();
}

int TEncodingRegistry::GetStatus() const
{
    Guard lock(fMutex);
    return fStatus;
}

const char* TEncodingRegistry::NormalizeEncodingName(const char* name)
{
    Guard lock(fMutex);
    return normalizeLocked(name);
}

// The caller must hold fMutex. Asking for an unknown name adds it, so mere look-ups can raise
// AliasCount(), and the methods that normalise cannot be const.
const char* TEncodingRegistry::normalizeLocked(const char* name)
{
    if (!name)
        return "";
    if (auto* alias = static_cast<TAliasEntry*>(fAliases.lookup(name, nullptr)))
        return alias->CanonicalName();
    bool added;
    {
        // This inner block limits the caller's lock to the adding; the look-ups need only fMutex.
        NLSMutex guard;
        added = addAlias(fAliases, name, name);
    }
    if (!added) {
        NLS_SOFT_ASSERT();
        return "";
    }
    // The name is looked up again so that the result comes from the stored entry, which lives as
    // long as the registry, and not from the caller's pointer, which may be a short-lived buffer.
    return static_cast<TAliasEntry*>(fAliases.lookup(name, nullptr))->CanonicalName();
}

const char* TEncodingRegistry::JavaToCanonicalName(const char* javaName) const
{
    Guard lock(fMutex);
    auto* entry = static_cast<TAliasEntry*>(fJavaToCanonical.lookup(javaName, nullptr));
    return entry ? entry->CanonicalName() : nullptr;
}

const char* TEncodingRegistry::CanonicalToJavaName(const char* name) const
{
    Guard lock(fMutex);
    auto* entry = static_cast<TAliasEntry*>(fCanonicalToJava.lookup(name, nullptr));
    // CanonicalName() gives the Java name here, because ReadJavaAliasRegistry stored the pair in
    // this table with its sides swapped.
    return entry ? entry->CanonicalName() : nullptr;
}

const TEncodingEntry* TEncodingRegistry::FindEncodingEntry(const char* from, const char* to)
{
    Guard lock(fMutex);
    const char* fromName = normalizeLocked(from);
    const char* toName = normalizeLocked(to);
    return static_cast<TEncodingEntry*>(fEncodings.lookup(fromName, toName));
}

// For Latin-1 to UTF-8, `*first` is Latin-1 to UCS-2 and `*second` is UCS-2 to UTF-8. Both are
// assigned even when the result is false, so one of them may then be non-null.
bool TEncodingRegistry::FindTwoStageRoute(const char* from, const char* to,
                                          const TEncodingEntry** first,
                                          const TEncodingEntry** second)
{
    Guard lock(fMutex);
    *first = FindEncodingEntry(from, kUCS2Name);
    *second = FindEncodingEntry(kUCS2Name, to);
    return *first && *second;
}

bool TEncodingRegistry::IsPattern(const char* name)
{
    return name && name[0] == '*';
}

// Callers hold fMutex. fStatus takes the linker's status only when the symbol is not found;
// success leaves an earlier value in place, so the returned pointer, not the status, tells whether
// it worked.
NLS_EntryFunction TEncodingRegistry::findFunction(const char* library, const char* symbol)
{
    if (!fLinker)
        return nullptr;
    NLS_EntryFunction function = fLinker->NLS_FindSymbolInLibrary(library, symbol);
    if (!function) {
        NLS_SOFT_ASSERT();
        fStatus = fLinker->GetStatus();
    }
    return function;
}

// Only a direct entry counts. A pair reachable just through UCS-2 gives null and
// NLS_STATUS_NO_CONVERTER; its two halves can be had from FindTwoStageRoute and created one by one
// with the other overload.
TEncodingConverter* TEncodingRegistry::CreateEncodingConverter(const char* from, const char* to)
{
    Guard lock(fMutex);
    const TEncodingEntry* entry = FindEncodingEntry(from, to);
    if (!entry) {
        fStatus = NLS_STATUS_NO_CONVERTER;
        return nullptr;
    }
    return CreateEncodingConverter(entry);
}

TEncodingConverter* TEncodingRegistry::CreateEncodingConverter(const TEncodingEntry* entry)
{
    Guard lock(fMutex);
    if (!entry) {
        NLS_SOFT_ASSERT();
        fStatus = fLinker ? fLinker->GetStatus() : NLS_STATUS_NO_MEMORY;
        return nullptr;
    }
    NLS_EntryFunction function = findFunction(entry->LibraryName(), entry->ConverterSymbol());
    if (!function)
        return nullptr;
    // The linker returns a general function type, so the cast is correct only if the entry's
    // symbol names a function of type NLS_ConverterFactory. The factory runs with fMutex held, and
    // a null from it is passed on.
    return reinterpret_cast<NLS_ConverterFactory>(function)();
}

TEncodingDetector* TEncodingRegistry::CreateEncodingDetector(const char* name)
{
    Guard lock(fMutex);
    auto* entry = static_cast<TEncodingEntry*>(fEncodings.lookup(normalizeLocked(name), ""));
    if (!entry) {
        NLS_SOFT_ASSERT();
        fStatus = fLinker ? fLinker->GetStatus() : NLS_STATUS_NO_MEMORY;
        return nullptr;
    }
    // An encoding without a detector is an ordinary answer: null, with no assertion and with
    // fStatus unchanged, unlike the missing entry above.
    if (!entry->HasDetector())
        return nullptr;
    NLS_EntryFunction function = findFunction(entry->LibraryName(), entry->DetectorSymbol());
    if (!function)
        return nullptr;
    return reinterpret_cast<NLS_DetectorFactory>(function)();
}

// Adds to `*count` without clearing it, so the caller must set it to 0 first.
void TEncodingRegistry::ApplyCompare(const char* from, const char* to, const char** fromNames,
                                     const char** toNames, int slots, int* count)
{
    Guard lock(fMutex);
    // Counting goes on after the arrays are full. With 5 matches and 3 slots, 3 pairs are stored
    // and the count grows by 5, which shows the caller that the list was cut. Null arrays give a
    // pure count.
    auto store = [&](const TEncodingEntry* entry) {
        if (fromNames && toNames && *count < slots) {
            fromNames[*count] = entry->FromName();
            toNames[*count] = entry->ToName();
        }
        ++*count;
    };
    // In this branch names are compared with the entries as given, without the alias table. An
    // alias paired with "*" therefore matches only entries that carry that very name, whereas two
    // plain names are normalised by FindEncodingEntry.
    if (IsPattern(from) || IsPattern(to)) {
        TRegistryEnumeration entries(fEncodings);
        while (auto* entry = static_cast<TEncodingEntry*>(entries.next())) {
            if (patternMatches(from, entry->FromName()) && patternMatches(to, entry->ToName()))
                store(entry);
        }
        return;
    }
    if (const TEncodingEntry* entry = FindEncodingEntry(from, to))
        store(entry);
}

int TEncodingRegistry::EnumerateEncodingConverters(const char* from, const char* to)
{
    Guard lock(fMutex);
    int count = 0;
    ApplyCompare(from, to, nullptr, nullptr, 0, &count);
    // Latin-1 to UTF-8 has no built-in entry of its own but has both halves, so it counts as 1.
    // ListEncodingConverters has no such step and would store nothing for that pair.
    if (count == 0 && !IsPattern(from) && !IsPattern(to)) {
        const TEncodingEntry* first = nullptr;
        const TEncodingEntry* second = nullptr;
        return FindTwoStageRoute(from, to, &first, &second) ? 1 : 0;
    }
    return count;
}

void TEncodingRegistry::ListEncodingConverters(const char* from, const char* to,
                                               const char** fromNames, const char** toNames,
                                               int slots, int* count)
{
    ApplyCompare(from, to, fromNames, toNames, slots, count);
}

void TEncodingRegistry::RegisterStaticConverters(const NLS_StaticConverterEntry* table)
{
    Guard lock(fMutex);
    if (!table || !fLinker)
        return;
    // The linker learns the table before the entries are added, since these name the built-in
    // library and are resolved through the linker.
    fLinker->RegisterStaticConverters(table);
    for (const NLS_StaticConverterEntry* record = table; record->symbol; ++record) {
        // A null or overlong name skips just this record, while a failed addition below ends the
        // loop and keeps what was already added.
        if (!listableName(record->fromName) || !listableName(record->toName)) {
            NLS_SOFT_ASSERT();
            continue;
        }
        if (!addEncoding(record->fromName, record->toName, kStaticLibraryName, record->symbol,
                         "#") ||
            !addAlias(fAliases, record->fromName, record->fromName) ||
            !addAlias(fAliases, record->toName, record->toName)) {
            NLS_SOFT_ASSERT();
            return;
        }
    }
}

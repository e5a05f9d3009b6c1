#ifndef NLS_TENCODINGREGISTRY_H
#define NLS_TENCODINGREGISTRY_H

#include <cstdio>
#include <mutex>
#include <string>

#include "NLSStaticConverterEntry.h"
#include "TDLLLinker.h"
#include "TRegistry.h"

class TEncodingDetector;

/*
 * TEncodingRegistry: every converter the process can create, every alias of an encoding name
 * and the Java names. Filled from the built-in tables, from encreg.txt, aliasreg.txt and
 * javareg.txt in the converter directory, and from registered built-in tables; newer entries
 * shadow older ones. Entries are never removed, so the names it hands out stay valid as long
 * as the registry.
 *
 * Thread safety: every operation is serialised by an internal mutex. The caller's lock
 * (NLSMutex) is taken around building, file reading and the adding of unknown names.
 */
class TEncodingRegistry {
public:
    static constexpr int kStaticEntryCount = 14;
    static constexpr int kStaticAliasCount = 39;
    /* The built-in converters (all in the built-in library) and aliases. */
    static const NLS_StaticConverterEntry fStaticEntryList[kStaticEntryCount];
    static const char* const fStaticAliasList[kStaticAliasCount][2];

    /* Builds the tables, the linker over the converter directory (made absolute now) and the
     * built-in entries. Status 1, or -1002 when something could not be allocated. */
    explicit TEncodingRegistry(const char* converterDirectory);
    virtual ~TEncodingRegistry();
    TEncodingRegistry(const TEncodingRegistry&) = delete;
    TEncodingRegistry& operator=(const TEncodingRegistry&) = delete;

    /* Reads encreg.txt, aliasreg.txt, javareg.txt from `directory` (ending in '/'), in that
     * order, stopping at the first file that cannot be opened. A file that fails the trust
     * check of LibraryLoadPolicy.h counts as one that cannot be opened, with a soft assertion.
     * Returns the status. */
    int Initialize(const char* directory);
    int ReadEncodingRegistry(std::FILE* file);
    int ReadAliasRegistry(std::FILE* file);
    int ReadJavaAliasRegistry(std::FILE* file);
    /* One record into 64-byte buffers: 1 with a record read, 0 at the end. */
    int ReadOneEncodingLine(std::FILE* file, char* from, char* to, char* library, char* symbol,
                            char* detector);
    int ReadOneAliasLine(std::FILE* file, char* first, char* second);

    int AliasCount() const;
    int EncodingCount() const;
    int GetStatus() const;

    /* The canonical name; an unknown name is added as its own alias. "" for null. */
    const char* NormalizeEncodingName(const char* name);
    /* Java look-ups: the stored name, or null. Names are looked up as given. */
    const char* JavaToCanonicalName(const char* javaName) const;
    const char* CanonicalToJavaName(const char* name) const;

    /* The entry of a pair (names normalised first), or null. */
    const TEncodingEntry* FindEncodingEntry(const char* from, const char* to);
    /* The two halves of the route from -> "ISO-10646-UCS-2" -> to (names normalised
     * first): true with both stored when the registry has both entries, else false. */
    bool FindTwoStageRoute(const char* from, const char* to, const TEncodingEntry** first,
                           const TEncodingEntry** second);
    /* A name that matches every name in look-ups of lists and counts: one starting with '*'. */
    static bool IsPattern(const char* name);
    /* A new converter for a pair or an entry, or null (status -1301, -1300 or -1306). */
    TEncodingConverter* CreateEncodingConverter(const char* from, const char* to);
    TEncodingConverter* CreateEncodingConverter(const TEncodingEntry* entry);
    /* A new detector for an encoding, or null. */
    TEncodingDetector* CreateEncodingDetector(const char* name);

    /* The number of pairs matching (names or '*' patterns); for two plain names with no
     * direct entry, 1 when a two-stage route exists. */
    int EnumerateEncodingConverters(const char* from, const char* to);
    /* Stores up to `slots` matching pairs; `*count` gets the number of matches. */
    void ListEncodingConverters(const char* from, const char* to, const char** fromNames,
                                const char** toNames, int slots, int* count);
    void ApplyCompare(const char* from, const char* to, const char** fromNames,
                      const char** toNames, int slots, int* count);

    /* Adds a built-in table's converters (up to its null symbol). */
    void RegisterStaticConverters(const NLS_StaticConverterEntry* table);

    /* The linker (for inspection). */
    TDLLLinker* Linker() { return fLinker; }

private:
    bool addAlias(TRegistry& table, const char* name, const char* canonical);
    bool addEncoding(const char* from, const char* to, const char* library, const char* symbol,
                     const char* detector);
    bool readFile(const char* name, int (TEncodingRegistry::*reader)(std::FILE*),
                  int* result);
    const char* normalizeLocked(const char* name);
    NLS_EntryFunction findFunction(const char* library, const char* symbol);

    TRegistry fEncodings;
    TRegistry fAliases;
    TRegistry fJavaToCanonical;
    TRegistry fCanonicalToJava;
    TDLLLinker* fLinker;
    std::string fDirectory;
    int fStatus;
    mutable std::recursive_mutex fMutex;
};

#endif

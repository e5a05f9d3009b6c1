/*
 * Builds the registry's entries and hands out their keys. Each entry keeps its names in its own
 * strings, so the pointers returned by its accessors stay valid as long as the entry does.
 */
#include "RegistryEntries.h"

TRegistryEntry::~TRegistryEntry() = default;

const char* TRegistryEntry::SecondKey() const
{
    return nullptr;
}

TAliasEntry::TAliasEntry(const char* name, const char* canonicalName)
    : fName(name), fCanonicalName(canonicalName)
{
}

const char* TAliasEntry::FirstKey() const
{
    return fName.c_str();
}

// No name may be null, because std::string cannot be built from a null pointer.
TEncodingEntry::TEncodingEntry(const char* fromName, const char* toName, const char* libraryName,
                               const char* converterSymbol, const char* detectorSymbol)
    : fToName(toName),
      fFromName(fromName),
      fLibraryName(libraryName),
      fConverterSymbol(converterSymbol),
      fDetectorSymbol(detectorSymbol)
{
}

const char* TEncodingEntry::FirstKey() const
{
    return fFromName.c_str();
}

const char* TEncodingEntry::SecondKey() const
{
    return fToName.c_str();
}

TEntryPoint::TEntryPoint(NLS_EntryFunction function, const char* symbol)
    : fFunction(function), fSymbol(symbol)
{
}

const char* TEntryPoint::FirstKey() const
{
    return fSymbol.c_str();
}

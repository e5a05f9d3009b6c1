#ifndef NLS_REGISTRYENTRIES_H
#define NLS_REGISTRYENTRIES_H

#include <string>

#include "NLSStaticConverterEntry.h"

/*
 * The entries of the registry's hash tables (TRegistry). Each entry has a first key and an
 * optional second key; keys are compared without regard to ASCII case.
 */
class TRegistryEntry {
public:
    virtual ~TRegistryEntry();
    virtual const char* FirstKey() const = 0;
    /* Null for entries looked up by their first key only. */
    virtual const char* SecondKey() const;
};

/* A name and the canonical name it stands for (aliases, and both directions of Java names). */
class TAliasEntry : public TRegistryEntry {
public:
    TAliasEntry(const char* name, const char* canonicalName);
    const char* FirstKey() const override;
    const char* Name() const { return fName.c_str(); }
    const char* CanonicalName() const { return fCanonicalName.c_str(); }

private:
    std::string fName;
    std::string fCanonicalName;
};

/* A converter the registry can create: the pair, the library that holds the factory, the
 * factory symbol and the detector symbol ("#" for none). Keyed (from, to). */
class TEncodingEntry : public TRegistryEntry {
public:
    TEncodingEntry(const char* fromName, const char* toName, const char* libraryName,
                   const char* converterSymbol, const char* detectorSymbol);
    const char* FirstKey() const override;
    const char* SecondKey() const override;

    const char* FromName() const { return fFromName.c_str(); }
    const char* ToName() const { return fToName.c_str(); }
    const char* LibraryName() const { return fLibraryName.c_str(); }
    const char* ConverterSymbol() const { return fConverterSymbol.c_str(); }
    const char* DetectorSymbol() const { return fDetectorSymbol.c_str(); }
    bool HasDetector() const { return fDetectorSymbol != "#"; }

private:
    std::string fToName;
    std::string fFromName;
    std::string fLibraryName;
    std::string fConverterSymbol;
    std::string fDetectorSymbol;
};

/* A resolved factory symbol in a library's symbol cache. */
class TEntryPoint : public TRegistryEntry {
public:
    TEntryPoint(NLS_EntryFunction function, const char* symbol);
    const char* FirstKey() const override;
    NLS_EntryFunction Function() const { return fFunction; }

private:
    NLS_EntryFunction fFunction;
    std::string fSymbol;
};

#endif

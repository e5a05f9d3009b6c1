#ifndef NLS_TDLLLINKER_H
#define NLS_TDLLLINKER_H

#include <string>

#include "NLSStaticConverterEntry.h"
#include "TRegistry.h"

/* A (symbol, function) pair of the built-in library. */
struct NLS_StaticSymbol {
    const char* symbol;
    NLS_EntryFunction function;
};

/* A node of the linker's library list. */
struct NLS_Library {
    char name[64];
    int referenceCount;
    NLS_Library* next;
    void* handle;                 /* dynamic-loader handle; null for the built-in library */
    NLS_StaticSymbol* builtIns;   /* only the built-in library has them */
    int builtInCount;
    TRegistry* symbolCache;       /* TEntryPoint entries, 7 buckets */
};

/*
 * TDLLLinker resolves factory symbols of registry entries. The built-in library
 * "@@staticconvertersINTERNAL@@" is always first in the list; its symbols come from the
 * registry's own table (exact spelling) and from registered tables (cached, any case). Other
 * libraries are shared objects in the converter directory, loaded on first use under the rules
 * of LibraryLoadPolicy.h and reference-counted. Not locked: the registry serialises its use.
 */
class TDLLLinker {
public:
    static constexpr int kSymbolCacheBuckets = 7;

    /* The built-in library gets the symbols of entries[0..count). The directory is taken as an
     * absolute path now (a relative one from the current directory). Status 1, or -1002. */
    TDLLLinker(const NLS_StaticConverterEntry* entries, int count, const char* directory);
    /* Unloads every library as often as it was loaded. */
    virtual ~TDLLLinker();
    TDLLLinker(const TDLLLinker&) = delete;
    TDLLLinker& operator=(const TDLLLinker&) = delete;

    /* Loads a library, or counts one more use of a loaded one. 1, or -1300 when it cannot be
     * loaded (also for a name or a file the load policy refuses, without calling the loader),
     * or -1002 when there was no memory to try. */
    int NLS_LoadLibrary(const char* name);
    /* The node of a loaded library (names compared exactly), or null. */
    NLS_Library* NLS_FindLibrary(const char* name);
    /* Counts one use less; at 0 the library is closed. 1, or -1300 when it is not loaded. */
    int NLS_UnloadLibrary(const char* name);
    /* The function behind a symbol, loading the library first when needed; null when the
     * library cannot be loaded (status -1300) or has no such symbol (status -1306). The
     * library's node is stored in `*library` when it is given. */
    NLS_EntryFunction NLS_FindSymbolInLibrary(const char* libraryName, const char* symbol,
                                              NLS_Library** library = nullptr);

    int Platform_LoadDynamicLibrary(NLS_Library* library);
    int Platform_UnloadDynamicLibrary(NLS_Library* library);
    NLS_EntryFunction Platform_FindSymbolInLibrary(NLS_Library* library, const char* symbol);

    /* Adds the symbols of a table (up to its null symbol) to the built-in library's cache. */
    void RegisterStaticConverters(const NLS_StaticConverterEntry* table);

    int GetStatus() const { return fStatus; }
    /* The converter directory (absolute, ending in '/'). */
    int SetDefaultLibraryPath(const char* path);
    const char* GetDefaultLibraryPath();

private:
    NLS_Library* newLibraryNode(const char* name);
    void destroyLibraryNode(NLS_Library* library);

    int fStatus;
    std::string fDirectory;
    NLS_Library* fLibraries;
};

#endif

/*
 * Finds the function behind a factory symbol, in the built-in table or in a shared object.
 * NLS_FindSymbolInLibrary finds or loads the library's node, then Platform_FindSymbolInLibrary
 * tries the node's cache before the built-in array or dlsym, and caches what it finds.
 * RegisterStaticConverters fills the cache of the list's head, so the built-in node has to stay
 * there. fStatus is shared by these calls and holds the latest result, so it must be read before
 * the next call.
 */
#include "TDLLLinker.h"

#include <dlfcn.h>

#include <cstring>
#include <new>

#include "EncodingNames.h"
#include "LibraryLoadPolicy.h"
#include "NLSAssert.h"
#include "NLSStatus.h"

TDLLLinker::TDLLLinker(const NLS_StaticConverterEntry* entries, int count, const char* directory)
    : fStatus(NLS_STATUS_LINKER_NOT_READY), fLibraries(nullptr)
{
    if (SetDefaultLibraryPath(directory) != NLS_STATUS_OK) {
        NLS_SOFT_ASSERT();
        return;
    }
    // Setting the path has just made the status OK; it goes back to not ready until the built-in
    // library is in place.
    fStatus = NLS_STATUS_LINKER_NOT_READY;
    NLS_Library* builtIn = newLibraryNode(nls::kStaticLibraryName);
    NLS_StaticSymbol* symbols =
        count > 0 ? new (std::nothrow) NLS_StaticSymbol[count] : nullptr;
    // With a count of 0 a null array is normal, and only registered tables then supply built-in
    // symbols.
    if (!builtIn || (count > 0 && !symbols)) {
        NLS_SOFT_ASSERT();
        delete[] symbols;
        if (builtIn)
            destroyLibraryNode(builtIn);
        fStatus = NLS_STATUS_NO_MEMORY;
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Only the pointer is kept, so the strings of the caller's table must outlive the linker.
        symbols[i].symbol = entries[i].symbol;
        symbols[i].function = reinterpret_cast<NLS_EntryFunction>(entries[i].function);
    }
    // From here the node owns the array, and destroyLibraryNode frees it.
    builtIn->builtIns = symbols;
    builtIn->builtInCount = count;
    fLibraries = builtIn;
    fStatus = NLS_STATUS_OK;
}

TDLLLinker::~TDLLLinker()
{
    // Each round takes one use off the head, so a library with a count of 3 stays for three rounds
    // before the next one becomes the head.
    while (fLibraries)
        NLS_UnloadLibrary(fLibraries->name);
}

NLS_Library* TDLLLinker::newLibraryNode(const char* name)
{
    // The field includes the NUL, so 63 characters fit and 64 do not.
    if (std::strlen(name) >= sizeof(NLS_Library::name))
        return nullptr;
    // The parentheses zero the members; the null tests on handle and builtIns, and the clean-up
    // after a failure below, depend on that.
    NLS_Library* library = new (std::nothrow) NLS_Library();
    if (!library)
        return nullptr;
    std::strcpy(library->name, name);
    library->referenceCount = 1;
    library->symbolCache = new (std::nothrow) TRegistry(kSymbolCacheBuckets);
    if (!library->symbolCache || !library->symbolCache->valid()) {
        destroyLibraryNode(library);
        return nullptr;
    }
    return library;
}

// Frees memory only. An open handle has to be closed first, as NLS_UnloadLibrary does.
void TDLLLinker::destroyLibraryNode(NLS_Library* library)
{
    delete library->symbolCache;
    delete[] library->builtIns;
    delete library;
}

NLS_Library* TDLLLinker::NLS_FindLibrary(const char* name)
{
    if (!fLibraries) {
        NLS_SOFT_ASSERT();
        return nullptr;
    }
    for (NLS_Library* library = fLibraries; library; library = library->next) {
        if (name && std::strcmp(library->name, name) == 0)
            return library;
    }
    return nullptr;
}

int TDLLLinker::NLS_LoadLibrary(const char* name)
{
    if (NLS_Library* loaded = NLS_FindLibrary(name)) {
        ++loaded->referenceCount;
        fStatus = NLS_STATUS_OK;
        return fStatus;
    }
    int status = NLS_STATUS_LOAD_FAILED;
    NLS_Library* library = nullptr;
    if (nls::isLoadableLibraryName(name)) {
        library = newLibraryNode(name);
        status = library ? Platform_LoadDynamicLibrary(library) : NLS_STATUS_NO_MEMORY;
    }
    if (status != NLS_STATUS_OK) {
        NLS_SOFT_ASSERT();
        // The node is not in the list yet, so it can be freed without unlinking.
        if (library)
            destroyLibraryNode(library);
        fStatus = status == NLS_STATUS_NO_MEMORY ? status : NLS_STATUS_LOAD_FAILED;
        return fStatus;
    }
    // Newer libraries come right after the built-in one.
    if (fLibraries) {
        // Loading A and then B gives built-in, B, A.
        library->next = fLibraries->next;
        fLibraries->next = library;
    } else {
        fLibraries = library;
    }
    fStatus = NLS_STATUS_OK;
    return fStatus;
}

int TDLLLinker::NLS_UnloadLibrary(const char* name)
{
    NLS_Library* library = NLS_FindLibrary(name);
    if (!library) {
        NLS_SOFT_ASSERT();
        fStatus = NLS_STATUS_LOAD_FAILED;
        return fStatus;
    }
    if (--library->referenceCount <= 0) {
        Platform_UnloadDynamicLibrary(library);
        // Walking the links rather than the nodes lets the head be removed like any other node.
        // The walk ends because the node was found in this list.
        NLS_Library** link = &fLibraries;
        while (*link != library)
            link = &(*link)->next;
        *link = library->next;
        // The destructor passes the node's own name, so `name` may not be used after this.
        destroyLibraryNode(library);
    }
    fStatus = NLS_STATUS_OK;
    return fStatus;
}

int TDLLLinker::Platform_LoadDynamicLibrary(NLS_Library* library)
{
    if (fDirectory.empty() || !nls::isLoadableLibraryName(library->name))
        return NLS_STATUS_LOAD_FAILED;
    std::string file;
    try {
        file = nls::libraryFilePath(fDirectory, library->name);
        if (!nls::isTrustedConverterFile(fDirectory, file))
            return NLS_STATUS_LOAD_FAILED;
    } catch (const std::bad_alloc&) {
        return NLS_STATUS_NO_MEMORY;
    }
    library->handle = dlopen(file.c_str(), RTLD_LAZY);
    // Takes the pending error text away, so that a later dlerror call does not report this load.
    dlerror();
    return library->handle ? NLS_STATUS_OK : NLS_STATUS_LOAD_FAILED;
}

int TDLLLinker::Platform_UnloadDynamicLibrary(NLS_Library* library)
{
    if (library->handle) {
        dlclose(library->handle);
        library->handle = nullptr;
    }
    return NLS_STATUS_OK;
}

NLS_EntryFunction TDLLLinker::Platform_FindSymbolInLibrary(NLS_Library* library,
                                                           const char* symbol)
{
    // The cache comes first, so a registered symbol wins over one of the same name in the built-in
    // array. The cast holds because this class adds only TEntryPoint entries. As the cache ignores
    // case, a symbol once found by its exact spelling is afterwards found in any case.
    if (auto* cached = static_cast<TEntryPoint*>(library->symbolCache->lookup(symbol, nullptr))) {
        fStatus = NLS_STATUS_OK;
        return cached->Function();
    }
    NLS_EntryFunction function = nullptr;
    if (library->builtIns) {
        for (int i = 0; i < library->builtInCount && !function; ++i) {
            if (library->builtIns[i].symbol && std::strcmp(library->builtIns[i].symbol, symbol) == 0)
                function = library->builtIns[i].function;
        }
    } else if (library->handle) {
        void* address = dlsym(library->handle, symbol);
        dlerror();
        function = reinterpret_cast<NLS_EntryFunction>(address);
    }
    if (!function) {
        NLS_SOFT_ASSERT();
        fStatus = NLS_STATUS_SYMBOL_MISSING;
        return nullptr;
    }
    TEntryPoint* entry = nullptr;
    try {
        entry = new TEntryPoint(function, symbol);
    } catch (const std::bad_alloc&) {
    }
    // A symbol that cannot be cached is still usable.
    library->symbolCache->addEntry(entry);
    fStatus = NLS_STATUS_OK;
    return function;
}

NLS_EntryFunction TDLLLinker::NLS_FindSymbolInLibrary(const char* libraryName, const char* symbol,
                                                      NLS_Library** libraryOut)
{
    if (libraryOut)
        *libraryOut = nullptr;
    if (!libraryName || !symbol) {
        NLS_SOFT_ASSERT();
        fStatus = NLS_STATUS_SYMBOL_MISSING;
        return nullptr;
    }
    NLS_Library* library = NLS_FindLibrary(libraryName);
    // Only the load counts a use: ten lookups in a library that was not loaded before leave its
    // count at 1.
    if (!library) {
        if (NLS_LoadLibrary(libraryName) != NLS_STATUS_OK) {
            NLS_SOFT_ASSERT();
            return nullptr;
        }
        library = NLS_FindLibrary(libraryName);
    }
    // Stored before the symbol is sought, so the caller gets the node even when the symbol is
    // missing.
    if (libraryOut)
        *libraryOut = library;
    return Platform_FindSymbolInLibrary(library, symbol);
}

void TDLLLinker::RegisterStaticConverters(const NLS_StaticConverterEntry* table)
{
    if (!table || !fLibraries)
        return;
    for (const NLS_StaticConverterEntry* record = table; record->symbol; ++record) {
        TEntryPoint* entry = nullptr;
        try {
            entry = new TEntryPoint(reinterpret_cast<NLS_EntryFunction>(record->function),
                                    record->symbol);
        } catch (const std::bad_alloc&) {
        }
        // A failure ends the registration, but the symbols added before it stay.
        if (!fLibraries->symbolCache->addEntry(entry)) {
            NLS_SOFT_ASSERT();
            return;
        }
    }
}

int TDLLLinker::SetDefaultLibraryPath(const char* path)
{
    try {
        fDirectory = nls::absoluteDirectory(path);
    } catch (const std::bad_alloc&) {
        // An empty directory makes Platform_LoadDynamicLibrary refuse each later load; libraries
        // already loaded are unaffected.
        fDirectory.clear();
        fStatus = NLS_STATUS_NO_MEMORY;
        return fStatus;
    }
    fStatus = NLS_STATUS_OK;
    return fStatus;
}

const char* TDLLLinker::GetDefaultLibraryPath()
{
    if (fDirectory.empty())
        NLS_SOFT_ASSERT();
    // The pointer is good only until the directory is set again.
    return fDirectory.c_str();
}

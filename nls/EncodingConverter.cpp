/*
 * Connects two encoding names to a converter and feeds it a stream, and also manages the registry
 * that all objects in the process share. The static look-ups and the constructor obtain that
 * registry through one lazy path, which initialises it on first use. The constructor then pins the
 * registry, resolves both names and picks a direct or chained converter. After that, convert()
 * drives the converter and stores what it left unread, and nextBuffer() drains this store through
 * the same code. Where both mutexes are held, gInitializationMutex is taken first and gStateMutex
 * second, and new code must keep that order.
 */
#include "EncodingConverter.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "NLSAssert.h"
#include "TEncodingRegistry.h"
#include "TTwoStageConverter.h"

const char EncodingConverter::kDefaultConverterPath[] = "conv30/";
std::shared_ptr<TEncodingRegistry> EncodingConverter::fgRegistry;
char* EncodingConverter::fgConverterPath = nullptr;

namespace {

// Guards the process-wide pointers, so that converters built on several threads at once see
// one registry. The registries replaced by a later initialisation are kept (their names were
// handed out) until the library is terminated.
std::mutex gStateMutex;
std::vector<std::shared_ptr<TEncodingRegistry>> gReplacedRegistries;
// Serialises initialisation, so that threads whose first calls find no registry make one.
std::mutex gInitializationMutex;

const char kEnvironmentVariable[] = "VT_NLS_DATADIRECTORY";

/* The canonical name in a registry already at hand; "*" for null. */
const char* normalizedIn(TEncodingRegistry& registry, const char* name)
{
    return name ? registry.NormalizeEncodingName(name) : "*";
}

}  // namespace

// ---- process-wide state ----

const char* EncodingConverter::getDataDirectory()
{
    // The path is set up on first request. The pointer is tested again below because
    // setDataDirectory leaves it null when allocation fails, and the relative "conv30/" is then
    // returned.
    if (!fgConverterPath)
        setDataDirectory(nullptr);
    return fgConverterPath ? fgConverterPath : kDefaultConverterPath;
}

void EncodingConverter::setDataDirectory(const char* directory)
{
    // The old string is freed here, so a pointer obtained earlier from getDataDirectory must not
    // be used after this call.
    std::free(fgConverterPath);
    fgConverterPath = nullptr;
    const char* base = (directory && *directory) ? directory : ".";
    size_t length = std::strlen(base);
    // An empty argument has already become ".", so length is at least 1 and this index is valid.
    bool slash = base[length - 1] == '/';
    // sizeof counts the terminator of "conv30/", 8 bytes in all. For "data" the total is 4 + 1 + 8
    // = 13, which holds "data/conv30/" and its final 0; "data/" needs the same 13, without the
    // added slash.
    size_t total = length + (slash ? 0 : 1) + sizeof kDefaultConverterPath;
    char* path = static_cast<char*>(std::malloc(total));
    if (!path) {
        NLS_SOFT_ASSERT();
        return;
    }
    std::memcpy(path, base, length);
    if (!slash)
        path[length++] = '/';
    std::memcpy(path + length, kDefaultConverterPath, sizeof kDefaultConverterPath);
    fgConverterPath = path;
}

namespace {

/* Under gInitializationMutex. */
void initializeHoldingLock(const char* directory)
{
    // An empty environment variable counts as unset. Null then passes on to setDataDirectory,
    // which turns it into ".".
    if (!directory || !*directory) {
        const char* environment = std::getenv(kEnvironmentVariable);
        directory = (environment && *environment) ? environment : nullptr;
    }
    // The directory must be set first, because the registry is constructed from
    // getDataDirectory().
    EncodingConverter::setDataDirectory(directory);
    EncodingConverter::initializeEncodingRegistry();
}

}  // namespace

void EncodingConverter::initialize(const char* directory)
{
    // This mutex is not recursive. Code that already holds it, such as registryInitializingLazily,
    // has to call initializeHoldingLock directly, or it would deadlock here.
    std::lock_guard<std::mutex> lock(gInitializationMutex);
    initializeHoldingLock(directory);
}

void EncodingConverter::initializeEncodingRegistry()
{
    // The registry is built and filled in a local variable before gStateMutex is taken. Other
    // threads can go on using the current one meanwhile, and they see the new one after its
    // Initialize call has returned.
    std::shared_ptr<TEncodingRegistry> registry;
    try {
        registry = std::make_shared<TEncodingRegistry>(getDataDirectory());
    } catch (const std::bad_alloc&) {
        NLS_SOFT_ASSERT();
    }
    if (registry && registry->Linker())
        registry->Initialize(registry->Linker()->GetDefaultLibraryPath());
    std::lock_guard<std::mutex> lock(gStateMutex);
    if (fgRegistry) {
        try {
            // Stored before fgRegistry is overwritten, since dropping the last reference would
            // destroy the names that callers still hold.
            gReplacedRegistries.push_back(fgRegistry);
        } catch (const std::bad_alloc&) {
            // The current registry stays: the names it handed out must stay valid.
            NLS_SOFT_ASSERT();
            return;
        }
    }
    // After a failed allocation this stores null, so the next lazy look-up starts another
    // initialisation.
    fgRegistry = registry;
}

std::shared_ptr<TEncodingRegistry> EncodingConverter::getEncodingRegistry()
{
    // The shared pointer is copied under the lock, so the caller's reference keeps the registry
    // alive even if another thread replaces or deletes it right afterwards.
    std::lock_guard<std::mutex> lock(gStateMutex);
    return fgRegistry;
}

void EncodingConverter::deleteEncodingRegistry()
{
    std::shared_ptr<TEncodingRegistry> current;
    std::vector<std::shared_ptr<TEncodingRegistry>> replaced;
    {
        std::lock_guard<std::mutex> lock(gStateMutex);
        // Swapping leaves the process-wide pointer empty without destroying anything under the
        // lock. A later lazy look-up will build a fresh registry.
        current.swap(fgRegistry);
        replaced.swap(gReplacedRegistries);
    }
    // Destroyed here, outside the lock, unless converters still hold them.
}

std::shared_ptr<TEncodingRegistry> EncodingConverter::registryInitializingLazily()
{
    // The usual case returns here without waiting for an initialisation in progress.
    if (auto registry = getEncodingRegistry())
        return registry;
    std::lock_guard<std::mutex> lock(gInitializationMutex);
    // Checked a second time because another thread may have finished initialising while this one
    // waited. Without it, both would build a registry and the second would replace the first.
    if (auto registry = getEncodingRegistry())
        return registry;
    initializeHoldingLock(nullptr);
    return getEncodingRegistry();
}

int EncodingConverter::registerStaticLibrary(const NLS_StaticConverterEntry* table)
{
    if (!table) {
        NLS_SOFT_ASSERT();
        return NLS_STATUS_NULL_ARGUMENT;
    }
    // The table goes into the registry that is current at this moment, which is created first when
    // there is none, so a table may be registered before initialize() is called.
    if (auto registry = registryInitializingLazily())
        registry->RegisterStaticConverters(table);
    else
        NLS_SOFT_ASSERT();
    return NLS_STATUS_OK;
}

// ---- name look-ups ----

const char* EncodingConverter::normalizedEncodingName(const char* name)
{
    // Null is answered before the registry is touched, so this call does not trigger
    // initialisation. The two Java look-ups below fetch the registry first, even for null.
    if (!name)
        return "*";
    auto registry = registryInitializingLazily();
    return registry ? normalizedIn(*registry, name) : "";
}

const char* EncodingConverter::normalizedJavaName(const char* javaName)
{
    auto registry = registryInitializingLazily();
    if (!javaName)
        return "*";
    return registry ? registry->JavaToCanonicalName(javaName) : nullptr;
}

const char* EncodingConverter::javaEncodingName(const char* name)
{
    auto registry = registryInitializingLazily();
    if (!name)
        return "*";
    return registry ? registry->CanonicalToJavaName(name) : nullptr;
}

int EncodingConverter::exists(const char* fromName, const char* toName)
{
    auto registry = registryInitializingLazily();
    if (!registry) {
        NLS_SOFT_ASSERT();
        return 0;
    }
    const char* from = normalizedIn(*registry, fromName);
    const char* to = normalizedIn(*registry, toName);
    // The enumeration result is reduced to 0 or 1, so callers learn whether a route exists and not
    // how many.
    return registry->EnumerateEncodingConverters(from, to) != 0 ? 1 : 0;
}

size_t EncodingConverter::resultBufferSize(const unsigned char* input, size_t length,
                                           const char* fromName, const char* toName)
{
    if (!registryInitializingLazily()) {
        NLS_SOFT_ASSERT();
        return 0;
    }
    // A complete converter is built for this one question and then destroyed. Callers with an
    // EncodingConverter at hand save that work by asking its targetBufferSize. If no converter is
    // found for the pair, the result stays 0.
    EncodingConverter* converter = new (std::nothrow) EncodingConverter(fromName, toName);
    if (!converter) {
        NLS_SOFT_ASSERT();
        return 0;
    }
    size_t size = converter->targetBufferSize(input, length);
    delete converter;
    return size;
}

size_t EncodingConverter::unicodeStringLength(const uint16_t* units)
{
    // Counts 16-bit units, not bytes: the units 0x41, 0x42, 0 give 2, which is 4 bytes of text.
    size_t length = 0;
    if (units) {
        while (units[length])
            ++length;
    }
    return length;
}

int EncodingConverter::intermidiateCSIDForUnicodeConversion(int charsetId)
{
    switch (charsetId) {
    case 515:
        return 260;
    case 525:
        return 1292;
    default:
        return 0;
    }
}

// ---- the converter object ----

EncodingConverter::EncodingConverter(const char* fromName, const char* toName)
    : fStatus(NLS_STATUS_OK), fFromName(""), fToName(""), fRemainderStart(0), fConverter(nullptr)
{
    // Stored in the member before any name is resolved, because fFromName and fToName point into
    // this registry for the whole life of the object.
    fRegistry = registryInitializingLazily();
    if (!fRegistry) {
        NLS_SOFT_ASSERT();
        fStatus = NLS_STATUS_NO_CONVERTER;
        return;
    }
    // Named by the registry kept, which owns the names.
    fFromName = normalizedIn(*fRegistry, fromName);
    fToName = normalizedIn(*fRegistry, toName);
    fConverter = createConverter(*fRegistry);
    if (!fConverter) {
        // createConverter sets a more precise status when one half of a chain fails. The general
        // code is used when it left the status at OK, meaning that no route was found.
        if (fStatus == NLS_STATUS_OK)
            fStatus = NLS_STATUS_NO_CONVERTER;
        NLS_SOFT_ASSERT();
        return;
    }
    // A converter can exist and still report a failure. It is kept all the same, so callers should
    // check status() before converting.
    fStatus = fConverter->GetStatus();
}

TEncodingConverter* EncodingConverter::createConverter(TEncodingRegistry& registry)
{
    // A direct converter is preferred, and the route through UCS-2 is looked up when there is
    // none.
    if (TEncodingConverter* direct = registry.CreateEncodingConverter(fFromName, fToName))
        return direct;
    const TEncodingEntry* firstEntry = nullptr;
    const TEncodingEntry* secondEntry = nullptr;
    if (!registry.FindTwoStageRoute(fFromName, fToName, &firstEntry, &secondEntry))
        return nullptr;
    TEncodingConverter* first = registry.CreateEncodingConverter(firstEntry);
    if (!first) {
        fStatus = NLS_STATUS_BAD_SOURCE;
        return nullptr;
    }
    TEncodingConverter* second = registry.CreateEncodingConverter(secondEntry);
    if (!second) {
        // No chain owns the first half yet, so it has to be released here or it would leak. The
        // same holds for both halves when the chain itself cannot be allocated.
        first->ReleaseEncodingConverter();
        fStatus = NLS_STATUS_BAD_TARGET;
        return nullptr;
    }
    TEncodingConverter* twoStage =
        new (std::nothrow) TTwoStageConverter(fFromName, fToName, first, second);
    if (!twoStage) {
        first->ReleaseEncodingConverter();
        second->ReleaseEncodingConverter();
        fStatus = NLS_STATUS_NO_CONVERTER;
    }
    return twoStage;
}

EncodingConverter::~EncodingConverter()
{
    // Before the registry reference goes: the converter's code may live in its libraries.
    if (fConverter)
        fConverter->ReleaseEncodingConverter();
    fConverter = nullptr;
}

size_t EncodingConverter::convert(const unsigned char* input, size_t length, unsigned char* output,
                                  size_t size)
{
    if (!fConverter) {
        fStatus = NLS_STATUS_NO_CONVERTER_OBJECT;
        return 0;
    }
    // The kept input comes first. Converted from where it lies when no new input joins it, so
    // that draining a large remainder through a small output costs no copies.
    size_t keptLength = fRemainder.size() - fRemainderStart;
    std::vector<unsigned char> joined;
    const unsigned char* source = input;
    size_t sourceLength = length;
    bool fromRemainder = false;
    if (keptLength > 0 && length == 0) {
        source = fRemainder.data() + fRemainderStart;
        sourceLength = keptLength;
        fromRemainder = true;
    } else if (keptLength > 0) {
        // The text is joined in a separate vector, so a failed allocation leaves fRemainder
        // untouched and the caller can repeat the call with the same input.
        try {
            joined.reserve(keptLength + length);
            joined.assign(fRemainder.begin() + fRemainderStart, fRemainder.end());
            joined.insert(joined.end(), input, input + length);
        } catch (const std::bad_alloc&) {
            NLS_SOFT_ASSERT();
            fStatus = NLS_STATUS_NO_MEMORY;
            return 0;
        }
        source = joined.data();
        sourceLength = joined.size();
    }
    size_t written = 0;
    size_t used = 0;
    fStatus = fConverter->Convert(output, &written, size, source, sourceLength, &used);
    // Out of memory before anything was taken: everything stays as it was.
    if (fStatus == NLS_STATUS_NO_MEMORY && used == 0 && written == 0)
        return 0;
    // Both counts are limited before they serve as offsets. A used count beyond the source would
    // move fRemainderStart past the end of the kept bytes and make later size subtractions wrap
    // around.
    if (used > sourceLength)
        used = sourceLength;
    if (written > size)
        written = size;
    if (fromRemainder) {
        // Moving the start is enough, with no bytes shifted: 1000 kept bytes of which 100 were
        // used leave a start of 100.
        fRemainderStart += used;
    } else if (keptLength > 0) {
        // The joined text is kept from where the converter stopped.
        fRemainder.swap(joined);
        fRemainderStart = used;
    } else {
        // The unread tail is copied because the caller's buffer need not outlive this call. If 3
        // of 5 bytes were used, 2 are kept.
        try {
            fRemainder.assign(input + used, input + length);
            fRemainderStart = 0;
        } catch (const std::bad_alloc&) {
            NLS_SOFT_ASSERT();
            fRemainder.clear();
            fRemainderStart = 0;
            fStatus = NLS_STATUS_NO_MEMORY;
        }
    }
    // Once everything is consumed the store is emptied, so the start index does not grow from one
    // call to the next.
    if (fRemainderStart == fRemainder.size()) {
        fRemainder.clear();
        fRemainderStart = 0;
    }
    return written;
}

size_t EncodingConverter::targetBufferSize(const unsigned char* input, size_t length) const
{
    size_t size = 0;
    if (fConverter)
        fConverter->TargetBufferSize(input, length, &size);
    return size;
}

size_t EncodingConverter::nextBuffer(unsigned char* output, size_t size)
{
    if (!output || size == 0) {
        NLS_SOFT_ASSERT();
        fStatus = NLS_STATUS_NULL_ARGUMENT;
        return 0;
    }
    return convert(nullptr, 0, output, size);
}

void EncodingConverter::reset()
{
    // Kept input and converter state are dropped together, since either one left over would leak
    // the old stream into the next. The converter itself stays, so the object can be used again.
    fRemainder.clear();
    fRemainderStart = 0;
    fLeftover.clear();
    if (fConverter)
        fConverter->Reset();
    fStatus = NLS_STATUS_OK;
}

size_t EncodingConverter::remainderSize()
{
    // This query overwrites the status of the last conversion, so read status() first if it is
    // still needed.
    fStatus = NLS_STATUS_OK;
    return fRemainder.size() - fRemainderStart;
}

size_t EncodingConverter::leftoverSize()
{
    fStatus = NLS_STATUS_OK;
    return fLeftover.size();
}

size_t EncodingConverter::leftover(unsigned char* output, size_t size)
{
    size_t count = std::min(size, fLeftover.size());
    if (count > 0)
        std::memcpy(output, fLeftover.data(), count);
    // The status is settled before the erase, which shortens fLeftover and would spoil the
    // comparison.
    fStatus = count < fLeftover.size() ? NLS_STATUS_PARTIAL : NLS_STATUS_OK;
    fLeftover.erase(fLeftover.begin(), fLeftover.begin() + count);
    return count;
}

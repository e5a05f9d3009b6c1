#ifndef NLS_ENCODINGCONVERTER_H
#define NLS_ENCODINGCONVERTER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "NLSStaticConverterEntry.h"
#include "TEncodingConverter.h"

class TEncodingRegistry;

/*
 * EncodingConverter: the object through which conversion runs. Built from two encoding names,
 * it takes a direct converter from the current registry or, when there is none, chains
 * source -> "ISO-10646-UCS-2" -> target (TTwoStageConverter).
 *
 * It converts as a stream: what the converter did not consume of one call's input is kept and
 * converted first by the next call (convert with new input, or nextBuffer without).
 *
 * It keeps the registry it was built from alive (names, converter libraries), so it may
 * outlive NLS_EncTerminate. Not locked: one thread at a time.
 */
class EncodingConverter {
public:
    /* Status 1 when a converter was found, else -1301 (-1007, -1008 for a two-stage half
     * that could not be created, or the converter's own failure such as -1010). */
    EncodingConverter(const char* fromName, const char* toName);
    ~EncodingConverter();
    EncodingConverter(const EncodingConverter&) = delete;
    EncodingConverter& operator=(const EncodingConverter&) = delete;

    int status() const { return fStatus; }
    /* The canonical names (owned by the registry). */
    const char* fromName() const { return fFromName; }
    const char* toName() const { return fToName; }

    /*
     * Converts the kept input followed by input[0..length) into output[0..size); returns the
     * bytes written. The status becomes the converter's (1, 2 or negative); unconsumed input
     * is kept. Without a converter: status -1014, 0. Without memory: -1002; when nothing was
     * written the call took nothing (the kept input stays, the new input is to be passed
     * again), else the unconsumed rest could not be kept.
     */
    size_t convert(const unsigned char* input, size_t length, unsigned char* output, size_t size);
    /* The output size this converter asks for the input, or 0 without a converter. */
    size_t targetBufferSize(const unsigned char* input, size_t length) const;
    /* Converts the kept input only. Null output or size 0: status -1009, 0. */
    size_t nextBuffer(unsigned char* output, size_t size);
    /* Drops the kept input and resets the converter. Status 1. */
    void reset();
    /* Kept input bytes (status 1). */
    size_t remainderSize();
    /* Kept converted output: nothing in this library fills it (status 1). */
    size_t leftoverSize();
    /* Copies and empties kept output; status 2 when `size` was too small, else 1. */
    size_t leftover(unsigned char* output, size_t size);

    /* 1 when a direct or two-stage converter exists for the pair, else 0. */
    static int exists(const char* fromName, const char* toName);
    /* The output size the pair's converter asks for the input, or 0 without a converter. */
    static size_t resultBufferSize(const unsigned char* input, size_t length, const char* fromName,
                                   const char* toName);
    /* The canonical name; "*" for null; "" when no registry can be made. */
    static const char* normalizedEncodingName(const char* name);
    /* Java look-ups; "*" for null, null when unknown. */
    static const char* normalizedJavaName(const char* javaName);
    static const char* javaEncodingName(const char* name);

    /* The converter directory ("<data directory>/conv30/"); set to "./conv30/" first when none
     * is set. */
    static const char* getDataDirectory();
    /* Sets the converter directory from a data directory (null or empty: "."). */
    static void setDataDirectory(const char* directory);
    /* Makes a new current registry over the converter directory and reads its files; the one
     * before is kept until deleteEncodingRegistry. */
    static void initializeEncodingRegistry();
    /* The current registry, or null. */
    static std::shared_ptr<TEncodingRegistry> getEncodingRegistry();
    /* Drops the current registry and the ones it replaced; each is destroyed once no converter
     * or list refers to it. */
    static void deleteEncodingRegistry();
    /* Adds a built-in table to the current registry. 1; -1009 for null. */
    static int registerStaticLibrary(const NLS_StaticConverterEntry* table);

    /* Units before the first 0 unit (0 for null). */
    static size_t unicodeStringLength(const uint16_t* units);
    /* 515 gives 260, 525 gives 1292, anything else 0. */
    static int intermidiateCSIDForUnicodeConversion(int charsetId);

    /* Chooses the data directory (the argument when non-empty, else $VT_NLS_DATADIRECTORY when
     * set and non-empty, else none), sets the converter directory from it and makes a new
     * current registry. */
    static void initialize(const char* directory);

    static const char kDefaultConverterPath[];

private:
    /* Process-wide: the current registry and the converter directory (a heap string). */
    static std::shared_ptr<TEncodingRegistry> fgRegistry;
    static char* fgConverterPath;

    /* The current registry, made with defaults when there is none. */
    static std::shared_ptr<TEncodingRegistry> registryInitializingLazily();
    TEncodingConverter* createConverter(TEncodingRegistry& registry);

    int fStatus;
    const char* fFromName;
    const char* fToName;
    std::vector<unsigned char> fLeftover;
    std::vector<unsigned char> fRemainder;  /* kept input: fRemainder[fRemainderStart..) */
    size_t fRemainderStart;
    std::shared_ptr<TEncodingRegistry> fRegistry;
    TEncodingConverter* fConverter;
};

#endif

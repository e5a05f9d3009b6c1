/*
 * Turns handle-based C calls into calls on EncodingConverter, EncondingConverterList and the
 * detector, and reports results through status codes and out-parameters. Arguments are checked
 * before a handle is used, and text passes from char to unsigned char on its way in. Converter and
 * list handles are objects made here with new, which the caller gives back through the matching
 * delete function. Set-up installs the lock and then builds the registry; shut-down drops the
 * registry first and the lock last.
 */
#include "nlsenc.h"

#include <new>

#include "EncodingConverter.h"
#include "EncondingConverterList.h"
#include "EncodingDetection.h"
#include "NLSAssert.h"
#include "NLSMutex.h"

namespace {

// Plain char may be signed, so byte 0xA4 could read as -92; as unsigned char it is 164 and
// compares correctly with byte ranges.
const unsigned char* bytes(const char* text)
{
    return reinterpret_cast<const unsigned char*>(text);
}

unsigned char* bytes(char* text)
{
    return reinterpret_cast<unsigned char*>(text);
}

/* -1009 for missing or negative arguments, with nothing reported written. */
int refuseArguments(int* written)
{
    // The count pointer may itself be the missing argument, so it is tested before zero is stored.
    if (written)
        *written = 0;
    return NLS_STATUS_NULL_ARGUMENT;
}

}  // namespace

extern "C" {

int NLS_EncInitialize(const MutexImplementation* lock, const char* directory)
{
    // The lock goes in first because building the registry already calls its functions. A null
    // lock leaves the installed one in place.
    if (lock)
        NLSMutex::setImplementation(lock);
    EncodingConverter::initialize(directory);
    return NLS_STATUS_OK;
}

int NLS_EncTerminate(void)
{
    // The registry is dropped while the caller's lock is still installed; the reverse order would
    // take the lock away before that work.
    EncodingConverter::deleteEncodingRegistry();
    NLSMutex::setImplementation(nullptr);
    return NLS_STATUS_OK;
}

int NLS_RegisterStaticLibrary(const NLS_StaticConverterEntry* table)
{
    return EncodingConverter::registerStaticLibrary(table);
}

int NLS_EncodingConverterExists(const char* fromName, const char* toName)
{
    return EncodingConverter::exists(fromName, toName);
}

int NLS_ConvertBuffer(const char* fromName, const char* toName, const char* input, int length,
                      char* output, int size, int* written)
{
    // Stricter than the stream call: a size of 0 is refused, and so is a null input even when the
    // length is 0.
    if (!fromName || !toName || !input || !output || !written || size <= 0 || length < 0) {
        NLS_SOFT_ASSERT();
        return refuseArguments(written);
    }
    EncodingConverter* converter = new (std::nothrow) EncodingConverter(fromName, toName);
    if (!converter) {
        NLS_SOFT_ASSERT();
        *written = 0;
        return NLS_STATUS_NO_CONVERTER_OBJECT;
    }
    *written = static_cast<int>(converter->convert(bytes(input), length, bytes(output), size));
    // The status lives in the converter, so it is copied out before the object goes. Input kept
    // for a next call is lost with it, so after status 2 the caller has to convert again with more
    // room or use a handle.
    int status = converter->status();
    delete converter;
    return status;
}

int NLS_NewEncodingConverter(const char* fromName, const char* toName,
                             EncodingConverter** converter)
{
    if (!fromName || !toName || !converter) {
        NLS_SOFT_ASSERT();
        // The handle is cleared on failure too, so the caller never sees a stale pointer in it.
        if (converter)
            *converter = nullptr;
        return NLS_STATUS_NULL_ARGUMENT;
    }
    EncodingConverter* made = new (std::nothrow) EncodingConverter(fromName, toName);
    if (!made) {
        NLS_SOFT_ASSERT();
        *converter = nullptr;
        return NLS_STATUS_NO_MEMORY;
    }
    int status = made->status();
    // A constructor cannot return a code, so failure to find a converter shows up in the status of
    // the new object. Such an object is deleted here, and the caller owns a handle only when the
    // status is OK.
    if (status != NLS_STATUS_OK) {
        delete made;
        made = nullptr;
    }
    *converter = made;
    return status;
}

int NLS_DeleteEncodingConverter(EncodingConverter* converter)
{
    if (!converter)
        return NLS_STATUS_NULL_ARGUMENT;
    delete converter;
    return NLS_STATUS_OK;
}

int NLS_ConvertStreamBuffer(EncodingConverter* converter, const char* input, int length,
                            char* output, int size, int* written)
{
    // A null input is accepted with length 0, which adds nothing to the input kept from earlier
    // calls. A size of 0 passes as well.
    if (!converter || !written || length < 0 || size < 0 || (!input && length > 0))
        return refuseArguments(written);
    *written = static_cast<int>(converter->convert(bytes(input), length, bytes(output), size));
    // Read after convert(), because it describes the outcome of that call.
    return converter->status();
}

int NLS_GetConversionOverflowSize(EncodingConverter* converter, int* size)
{
    // With 3 bytes kept the answer is 21; with nothing kept it is 0.
    if (!converter || !size)
        return NLS_STATUS_NULL_ARGUMENT;
    *size = static_cast<int>(converter->remainderSize() * 7);
    return NLS_STATUS_OK;
}

int NLS_ConverterGetOverflow(EncodingConverter* converter, char* output, int size, int* written)
{
    if (!converter || !written || size < 0)
        return refuseArguments(written);
    *written = static_cast<int>(converter->nextBuffer(bytes(output), size));
    return converter->status();
}

int NLS_ResetEncodingConverter(EncodingConverter* converter)
{
    if (!converter)
        return NLS_STATUS_NULL_ARGUMENT;
    converter->reset();
    return NLS_STATUS_OK;
}

int NLS_GetConversionRemSize(EncodingConverter* converter, int* size)
{
    if (!converter || !size)
        return NLS_STATUS_NULL_ARGUMENT;
    *size = static_cast<int>(converter->leftoverSize());
    return NLS_STATUS_OK;
}

int NLS_GetConversionRem(EncodingConverter* converter, char* output, int size, int* written)
{
    if (!converter || !written || size < 0)
        return refuseArguments(written);
    *written = static_cast<int>(converter->leftover(bytes(output), size));
    return converter->status();
}

int NLS_NewEncodingConverterEnumeration(const char* fromPattern, const char* toPattern,
                                        EncondingConverterList** list)
{
    if (!list)
        return NLS_STATUS_NULL_ARGUMENT;
    *list = new (std::nothrow) EncondingConverterList(fromPattern, toPattern);
    // The nothrow new leaves null in the caller's handle on failure, so the handle is set on both
    // paths.
    if (!*list) {
        NLS_SOFT_ASSERT();
        return NLS_STATUS_ENUMERATION_FAILED;
    }
    return NLS_STATUS_OK;
}

int NLS_DeleteEncodingConverterEnumeration(EncondingConverterList* list)
{
    if (!list)
        return NLS_STATUS_NULL_ARGUMENT;
    delete list;
    return NLS_STATUS_OK;
}

int NLS_CountEncodingConverters(EncondingConverterList* list, int* count)
{
    if (!list || !count)
        return NLS_STATUS_NULL_ARGUMENT;
    *count = list->count();
    return NLS_STATUS_OK;
}

int NLS_GetEncodingConverterListItem(EncondingConverterList* list, int index, char* fromName,
                                     char* toName)
{
    // The tests run left to right, so count() is reached only with a non-null list. With a count
    // of 3 the indexes 0 to 2 pass; an empty list refuses every index.
    if (!list || !fromName || !toName || index < 0 || index >= list->count())
        return NLS_STATUS_NULL_ARGUMENT;
    list->index(index, fromName, toName);
    return NLS_STATUS_OK;
}

int NLS_GetResultBufferSize(const char* input, int length, const char* fromName,
                            const char* toName)
{
    // The caller cannot tell this 0 from the 0 given for a pair without a converter.
    if (length < 0)
        return 0;
    return static_cast<int>(
        EncodingConverter::resultBufferSize(bytes(input), length, fromName, toName));
}

const char* NLS_GetNormalizedEncodingName(const char* name)
{
    return EncodingConverter::normalizedEncodingName(name);
}

const char* NLS_GetEncodingNameFromJava(const char* javaName)
{
    return EncodingConverter::normalizedJavaName(javaName);
}

const char* NLS_GetJavaEncodingName(const char* name)
{
    return EncodingConverter::javaEncodingName(name);
}

int NLS_DetectEncodingForBuffer(const char* buffer, int length, _NLS_AUTO_DETECT_RESULT* result,
                                void*, int* found)
{
    return nls::detectEncodingForBuffer(bytes(buffer), length, result, found);
}

int NLS_DetectEncodingForUCS2(const char*, int, _NLS_AUTO_DETECT_RESULT* result, void*,
                              int* found)
{
    // The buffer is not looked at, and either out-pointer may be null. The reserved field keeps
    // whatever the caller had in it.
    if (result) {
        result->encodingName = "ISO_8859-1:1987";
        result->count = 1;
        result->invalid = 0;
    }
    if (found)
        *found = 1;
    return NLS_STATUS_OK;
}

}

#ifndef NLS_NLSENC_H
#define NLS_NLSENC_H

#include <stdint.h>

#include "NLSMutex.h"
#include "NLSStaticConverterEntry.h"
#include "NLSStatus.h"

/*
 * The NLS_ interface of the encoding-conversion library: plain functions over opaque converter
 * and list handles. Names are NUL-terminated byte strings, compared without regard to ASCII
 * case and normalised through the alias table; an unknown name becomes its own alias.
 * "ISO-10646-UCS-2" (16-bit units in the machine's byte order) is the pivot of every
 * conversion that has no direct converter.
 *
 * State: one process-wide registry, made by NLS_EncInitialize or lazily by the first call
 * that needs it, and dropped by NLS_EncTerminate. NLS_EncInitialize and NLS_EncTerminate
 * must not run while other threads use the library. A converter or list handle is used by
 * one thread at a time; it keeps the registry it was made from (and the converter libraries
 * of that registry) alive until it is deleted, so it may be deleted after NLS_EncTerminate.
 *
 * Every output buffer is written only within the size given; a negative length or size is
 * refused with NLS_STATUS_NULL_ARGUMENT.
 */

class EncodingConverter;
class EncondingConverterList;

/* The result record of detection. The name is a constant string owned by the library. */
typedef struct _NLS_AUTO_DETECT_RESULT {
    const char* encodingName;
    int32_t count;      /* valid multi-byte sequences, or 1 for a Japanese guess */
    int32_t reserved;
    int32_t invalid;    /* the NLS_ functions set it to 0 */
} _NLS_AUTO_DETECT_RESULT;

/* Names returned by the look-ups fit buffers of this size (NLS_GetEncodingConverterListItem). */
#define NLS_MAX_NAME_BUFFER 64

extern "C" {

/*
 * Makes a new current registry. `lock` (may be null: keep the one installed) is copied; its
 * functions are called around registry building, file reading and the adding of unknown
 * names. The converter directory is `directory` + "/conv30/" (when non-null and non-empty),
 * else $VT_NLS_DATADIRECTORY + "/conv30/" (when set and non-empty), else "./conv30/"; a
 * relative directory is resolved against the current directory now. The registry reads
 * encreg.txt, aliasreg.txt and javareg.txt from it. Always returns 1.
 */
int NLS_EncInitialize(const MutexImplementation* lock, const char* directory);

/* Drops the current registry (it is destroyed, with its converter libraries, once no
 * converter or list refers to it) and the lock copy. Always returns 1. */
int NLS_EncTerminate(void);

/* Adds the converters of a built-in table (ended by a record with a null symbol) to the
 * current registry; they shadow earlier entries of the same pairs. 1; -1009 for null. */
int NLS_RegisterStaticLibrary(const NLS_StaticConverterEntry* table);

/* 1 when a direct or two-stage converter exists for the pair, else 0. */
int NLS_EncodingConverterExists(const char* fromName, const char* toName);

/*
 * Converts input[0..length) into output[0..size) in one call; `*written` gets the bytes
 * written. Returns the converter's status (1, 2, or a negative code); -1009 (written 0) for a
 * null pointer, a size of 0 or a negative length; -1014 (written 0) when the pair has no
 * converter.
 */
int NLS_ConvertBuffer(const char* fromName, const char* toName, const char* input, int length,
                      char* output, int size, int* written);

/* Creates a converter handle. On status 1 `*converter` holds it, else null (-1009 for a null
 * argument, -1002 when out of memory, -1301 when the pair has no converter). */
int NLS_NewEncodingConverter(const char* fromName, const char* toName,
                             EncodingConverter** converter);
/* Deletes a handle. 1; -1009 for null. */
int NLS_DeleteEncodingConverter(EncodingConverter* converter);

/*
 * Stream conversion: converts the input kept from the previous call followed by
 * input[0..length) into output[0..size); what the converter did not consume is kept for the
 * next call (or NLS_ConverterGetOverflow). Returns the converter's status: 1 when everything
 * was converted, 2 when output ran out (call NLS_ConverterGetOverflow), -1304 when a character
 * is cut by the end of the input (pass the next buffer), -1002 when out of memory (with
 * nothing written the call took nothing: pass the same input again). -1009 for a null
 * converter or a negative length or size.
 */
int NLS_ConvertStreamBuffer(EncodingConverter* converter, const char* input, int length,
                            char* output, int size, int* written);
/* The output room reported for the kept input: its length x 7. 1; -1009 for null. */
int NLS_GetConversionOverflowSize(EncodingConverter* converter, int* size);
/* Converts the kept input (no new input). Status as NLS_ConvertStreamBuffer; -1009 for null
 * or no output room. */
int NLS_ConverterGetOverflow(EncodingConverter* converter, char* output, int size, int* written);
/* Drops the kept input and the converter's state. 1; -1009 for null. */
int NLS_ResetEncodingConverter(EncodingConverter* converter);
/* Kept converted output: always none in this library. 1 (size 0); -1009 for null. */
int NLS_GetConversionRemSize(EncodingConverter* converter, int* size);
int NLS_GetConversionRem(EncodingConverter* converter, char* output, int size, int* written);

/* Lists the registered pairs matching two names or patterns (a name starting with '*' matches
 * every name). 1 with `*list` set, or -1015 when the list could not be allocated. */
int NLS_NewEncodingConverterEnumeration(const char* fromPattern, const char* toPattern,
                                        EncondingConverterList** list);
int NLS_DeleteEncodingConverterEnumeration(EncondingConverterList* list);
int NLS_CountEncodingConverters(EncondingConverterList* list, int* count);
/* Copies the names of pair `index` (0..count-1) into buffers of NLS_MAX_NAME_BUFFER bytes.
 * 1; -1009 for a null list or an index out of range. */
int NLS_GetEncodingConverterListItem(EncondingConverterList* list, int index, char* fromName,
                                     char* toName);

/* The output size the converter asks for to convert the input; 0 when no converter exists. */
int NLS_GetResultBufferSize(const char* input, int length, const char* fromName,
                            const char* toName);

/* Name look-ups. The results point into the registry (or are constant strings); they stay
 * valid until NLS_EncTerminate. A null name gives "*". */
const char* NLS_GetNormalizedEncodingName(const char* name);
/* The canonical name for a Java encoding name, or null when unknown. */
const char* NLS_GetEncodingNameFromJava(const char* javaName);
/* The Java name of a canonical name, or null when unknown. */
const char* NLS_GetJavaEncodingName(const char* name);

/* Guesses the encoding of a buffer: UTF-8, or Shift_JIS, EUC-JP or ISO-2022-JP. 1 with
 * `*found` 1 and the result filled, or -1016 with `*found` 0 and the result untouched. */
int NLS_DetectEncodingForBuffer(const char* buffer, int length, _NLS_AUTO_DETECT_RESULT* result,
                                void* unused, int* found);
/* Answers "ISO_8859-1:1987" with count 1 for any buffer. Always 1. */
int NLS_DetectEncodingForUCS2(const char* buffer, int length, _NLS_AUTO_DETECT_RESULT* result,
                              void* unused, int* found);

/* The built-in converter tables (Japanese; Chinese and Korean; single-byte), for
 * NLS_RegisterStaticLibrary. */
extern const NLS_StaticConverterEntry* const _STATICLINK_VTJPN_;
extern const NLS_StaticConverterEntry* const _STATICLINK_VTCCK_;
extern const NLS_StaticConverterEntry* const _STATICLINK_VTSB_;

}

#endif

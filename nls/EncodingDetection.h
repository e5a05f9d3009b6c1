#ifndef NLS_ENCODINGDETECTION_H
#define NLS_ENCODINGDETECTION_H

#include "nlsenc.h"

/*
 * Guessing the encoding of a byte buffer: UTF-8 by counting well-formed multi-byte sequences,
 * the Japanese encodings by escape sequences and byte ranges. Stateless and reentrant; every
 * function reads only buffer[0..length).
 */

/* Charset ids of the Japanese answers; 0 means certainly none, 1 nothing Japanese found. */
enum {
    NLS_CSID_NONE = 0,
    NLS_CSID_NOT_JAPANESE = 1,
    NLS_CSID_SHIFT_JIS = 260,
    NLS_CSID_EUC_JP = 261,
    NLS_CSID_ISO_2022_JP = 515
};

extern "C" {

/* 1 certainly Shift_JIS, 0 certainly not, -1 cannot tell. */
int isSJIS(const unsigned char* buffer, int length);
/* 1 certainly EUC-JP, 0 certainly not, -1 cannot tell. */
int isEUCJP(const unsigned char* buffer, int length);
/* Sets the result's name to "UTF-8", its count to the complete well-formed multi-byte
 * sequences and its invalid word to 1 when an ill-formed byte ends the scan (else 0). A
 * sequence cut by the end of the buffer is neither counted nor invalid. */
void AutoDetect_UTF8(const unsigned char* buffer, int length, _NLS_AUTO_DETECT_RESULT* result);
/* Counts ISO-2022-JP escape sequences while the bytes stay below 0x80 (name "Shift_JIS");
 * the first byte at or above 0x80 sets the invalid word and ends the scan. */
void AutoDetect_JIS(const unsigned char* buffer, int length, _NLS_AUTO_DETECT_RESULT* result);
/* 515, 260, 261, 0 or 1; ties are decided by the default charset id (260 or 261). */
int detect_JCSID(int defaultCharsetId, const unsigned char* buffer, int length);

}

namespace nls {

/* A scan for well-formed UTF-8 lead and continuation bytes (up to four-byte forms). */
struct UTF8Scan {
    int count;     /* complete multi-byte sequences before the scan ended */
    bool invalid;  /* an ill-formed byte ended the scan */
    bool cut;      /* the buffer ended inside a sequence */
};
UTF8Scan scanUTF8(const unsigned char* buffer, int length);

/* Whether an ISO-2022-JP escape sequence that detection recognises (ESC $ B, ESC $ @,
 * ESC ( J, ESC ( I, ESC $ ( D) starts at buffer[index]. */
bool startsJISEscape(const unsigned char* buffer, int length, int index);

/* NLS_DetectEncodingForBuffer: UTF-8 when it is valid with at least one multi-byte sequence,
 * else the Japanese guess; 1 with `*found` 1, or -1016 with `*found` 0. */
int detectEncodingForBuffer(const unsigned char* buffer, int length,
                            _NLS_AUTO_DETECT_RESULT* result, int* found);

}  // namespace nls

#endif

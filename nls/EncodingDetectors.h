#ifndef NLS_ENCODINGDETECTORS_H
#define NLS_ENCODINGDETECTORS_H

#include "TEncodingDetector.h"

/*
 * The detector objects, one question each. The registry could create them by symbol; nothing
 * in this library does.
 */

/* UTF-8: adds the complete well-formed multi-byte sequences to the result's count, and one to
 * its invalid word (ending the scan) at the first ill-formed byte or a sequence cut by the end
 * of the buffer. Sets no name and clears nothing. 1; -1009 for a null result, or a null buffer
 * with a length. */
class TUTF8Detector : public TEncodingDetector {
public:
    void DetectorEncoding(char* name) override;
    int DetectBufferEncoding(const unsigned char* buffer, int length,
                             _NLS_AUTO_DETECT_RESULT* result) override;
};

/* EUC-JP and Shift_JIS: set their name with count 0 for every buffer. 1; -1009 for a null
 * buffer or result or a length of 0 or less. */
class TEUCDetector : public TEncodingDetector {
public:
    void DetectorEncoding(char* name) override;
    int DetectBufferEncoding(const unsigned char* buffer, int length,
                             _NLS_AUTO_DETECT_RESULT* result) override;
};

class TSJISDetector : public TEncodingDetector {
public:
    void DetectorEncoding(char* name) override;
    int DetectBufferEncoding(const unsigned char* buffer, int length,
                             _NLS_AUTO_DETECT_RESULT* result) override;
};

/* ISO-2022-JP: name "ISO_2022_JP", count 1 when the buffer holds a recognised escape
 * sequence, else 0. 1; -1009 as above. */
class TJISDetector : public TEncodingDetector {
public:
    void DetectorEncoding(char* name) override;
    int DetectBufferEncoding(const unsigned char* buffer, int length,
                             _NLS_AUTO_DETECT_RESULT* result) override;
};

/* Factories: a new detector that the caller owns, or null. */
TEncodingDetector* NEWUTF8ENCODINGDETECTOR();
TEncodingDetector* NEWEUCJPDETECTOR();
TEncodingDetector* NEWSHIFTJISDETECTOR();
TEncodingDetector* NEWJISDETECTOR();

#endif

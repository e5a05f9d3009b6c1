#ifndef NLS_TENCODINGDETECTOR_H
#define NLS_TENCODINGDETECTOR_H

#include "nlsenc.h"

/*
 * TEncodingDetector: the interface of the detector objects, each answering one question about
 * a buffer. Created by a factory (NLS_DetectorFactory), destroyed with ReleaseEncodingDetector.
 */
class TEncodingDetector {
public:
    /* Destroys the object. */
    virtual void ReleaseEncodingDetector();
    /* Copies the detector's encoding name into `name` (at most 64 bytes with the NUL). */
    virtual void DetectorEncoding(char* name) = 0;
    /* Examines buffer[0..length) and records the answer in `result`; returns a status. */
    virtual int DetectBufferEncoding(const unsigned char* buffer, int length,
                                     _NLS_AUTO_DETECT_RESULT* result) = 0;
    virtual ~TEncodingDetector();
};

/* A detector factory: takes nothing, returns a new detector that the caller owns, or null. */
typedef TEncodingDetector* (*NLS_DetectorFactory)(void);

#endif

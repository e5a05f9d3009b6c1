/*
 * Gives each encoding question its own detector object: a factory creates it, DetectBufferEncoding
 * runs it over a buffer, and ReleaseEncodingDetector ends it. The UTF-8 detector adds to what the
 * result already holds, while the other three set the answer anew through setAnswer. Of those
 * three, only the JIS one looks at the bytes.
 */
#include "EncodingDetectors.h"

#include <cstring>
#include <new>

#include "EncodingDetection.h"

void TEncodingDetector::ReleaseEncodingDetector()
{
    // The object deletes itself, so it must have come from new, as the factories make it; the
    // pointer is dead afterwards.
    delete this;
}

TEncodingDetector::~TEncodingDetector() = default;

namespace {

bool argumentsValid(const unsigned char* buffer, int length, const _NLS_AUTO_DETECT_RESULT* result)
{
    return buffer && result && length > 0;
}

void setAnswer(_NLS_AUTO_DETECT_RESULT* result, const char* name, int count)
{
    result->encodingName = name;
    result->count = count;
    result->reserved = 0;
    result->invalid = 0;
}

/* The answer of a detector that names its encoding without counting anything. */
int answerWithoutCounting(const unsigned char* buffer, int length,
                          _NLS_AUTO_DETECT_RESULT* result, const char* name)
{
    if (!argumentsValid(buffer, length, result))
        return NLS_STATUS_NULL_ARGUMENT;
    setAnswer(result, name, 0);
    return NLS_STATUS_OK;
}

}  // namespace

void TUTF8Detector::DetectorEncoding(char* name)
{
    std::strcpy(name, "UTF_8");
}

int TUTF8Detector::DetectBufferEncoding(const unsigned char* buffer, int length,
                                        _NLS_AUTO_DETECT_RESULT* result)
{
    // A null buffer of length 0 passes here, unlike in argumentsValid, and adds nothing.
    if (!result || (!buffer && length > 0))
        return NLS_STATUS_NULL_ARGUMENT;
    nls::UTF8Scan scan = nls::scanUTF8(buffer, length);
    // Adds instead of setting, so the caller clears the result first; buffers with 3 and then 2
    // sequences give 5.
    result->count += scan.count;
    if (scan.invalid || scan.cut)
        ++result->invalid;
    return NLS_STATUS_OK;
}

void TEUCDetector::DetectorEncoding(char* name)
{
    // With 45 characters this is the longest of the four names, so the caller's buffer needs at
    // least 46 bytes.
    std::strcpy(name, "Extended_UNIX_Code_Packed_Format_for_Japanese");
}

int TEUCDetector::DetectBufferEncoding(const unsigned char* buffer, int length,
                                       _NLS_AUTO_DETECT_RESULT* result)
{
    return answerWithoutCounting(buffer, length, result, "EUC_JP");
}

void TSJISDetector::DetectorEncoding(char* name)
{
    std::strcpy(name, "Shift_JIS");
}

int TSJISDetector::DetectBufferEncoding(const unsigned char* buffer, int length,
                                        _NLS_AUTO_DETECT_RESULT* result)
{
    return answerWithoutCounting(buffer, length, result, "SHIFT_JIS");
}

void TJISDetector::DetectorEncoding(char* name)
{
    std::strcpy(name, "JIS_C6226-1983");
}

int TJISDetector::DetectBufferEncoding(const unsigned char* buffer, int length,
                                       _NLS_AUTO_DETECT_RESULT* result)
{
    if (!argumentsValid(buffer, length, result))
        return NLS_STATUS_NULL_ARGUMENT;
    int found = 0;
    // Ends at the first escape sequence, so the count is 0 or 1 however many follow.
    for (int i = 0; i < length && !found; ++i)
        found = nls::startsJISEscape(buffer, length, i) ? 1 : 0;
    setAnswer(result, "ISO_2022_JP", found);
    return NLS_STATUS_OK;
}

TEncodingDetector* NEWUTF8ENCODINGDETECTOR()
{
    return new (std::nothrow) TUTF8Detector;
}

TEncodingDetector* NEWEUCJPDETECTOR()
{
    return new (std::nothrow) TEUCDetector;
}

TEncodingDetector* NEWSHIFTJISDETECTOR()
{
    return new (std::nothrow) TSJISDetector;
}

TEncodingDetector* NEWJISDETECTOR()
{
    return new (std::nothrow) TJISDetector;
}

/*
 * Guesses the encoding of a byte buffer, choosing between UTF-8 and three Japanese encodings.
 * detectEncodingForBuffer tries UTF-8 first and otherwise asks detect_JCSID, which looks for
 * escape sequences, then for bytes that settle the matter alone, and finally weighs the verdicts
 * of isEUCJP and isSJIS. These two answer 1 for proven, 0 for impossible and -1 for undecided. No
 * state is kept between calls, so each buffer is judged by itself.
 */
#include "EncodingDetection.h"

#include "EncodingNames.h"

namespace {

constexpr unsigned char kEscape = 0x1B;

bool inRange(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

bool isEUCTrail(unsigned char byte)
{
    return inRange(byte, 0xA1, 0xFE);
}

}  // namespace

namespace nls {

// Matches ESC $ B, ESC $ @, ESC $ ( D, ESC ( J and ESC ( I. The length test covers the three bytes
// read in every case, and the four-byte form checks its extra byte separately. ESC ( B is not
// matched.
bool startsJISEscape(const unsigned char* buffer, int length, int index)
{
    int left = length - index;
    if (left < 3 || buffer[index] != kEscape)
        return false;
    unsigned char first = buffer[index + 1];
    unsigned char second = buffer[index + 2];
    if (first == '$')
        return second == 'B' || second == '@' || (second == '(' && left >= 4 && buffer[index + 3] == 'D');
    if (first == '(')
        return second == 'J' || second == 'I';
    return false;
}

// Counts complete multi-byte sequences, with `expected` holding the continuation bytes still due.
// For E3 81 82 41 it goes 2, 1, 0, the count becomes 1, and 41 is passed over as ASCII.
UTF8Scan scanUTF8(const unsigned char* buffer, int length)
{
    UTF8Scan scan{0, false, false};
    int expected = 0;
    for (int i = 0; i < length; ++i) {
        unsigned char byte = buffer[i];
        if (expected == 0) {
            if (byte < 0x80)
                continue;
            if ((byte & 0xE0) == 0xC0) {
                expected = 1;
            } else if ((byte & 0xF0) == 0xE0) {
                expected = 2;
            } else if ((byte & 0xF8) == 0xF0) {
                expected = 3;
            } else {
                scan.invalid = true;
                return scan;
            }
        } else if ((byte & 0xC0) != 0x80) {
            scan.invalid = true;
            return scan;
        } else if (--expected == 0) {
            ++scan.count;
        }
    }
    // A sequence broken off by the end of the buffer is reported as cut, not as invalid: E3 81
    // gives count 0 and cut true.
    scan.cut = expected != 0;
    return scan;
}

int detectEncodingForBuffer(const unsigned char* buffer, int length,
                            _NLS_AUTO_DETECT_RESULT* result, int* found)
{
    // A null buffer is treated as empty, which no test below recognises, so the call ends as not
    // detected.
    if (!buffer || length < 0)
        length = 0;
    _NLS_AUTO_DETECT_RESULT utf8{};
    AutoDetect_UTF8(buffer, length, &utf8);
    const char* name = nullptr;
    int count = 1;
    // At least one multi-byte sequence is required. Plain ASCII is valid UTF-8 but has a count of
    // 0, so it moves on to the Japanese tests, where an escape sequence can still identify it.
    if (!utf8.invalid && utf8.count > 0) {
        name = kUTF8Name;
        count = utf8.count;
    } else {
        int charsetId = detect_JCSID(NLS_CSID_EUC_JP, buffer, length);
        if (charsetId == NLS_CSID_SHIFT_JIS)
            name = kShiftJISName;
        else if (charsetId == NLS_CSID_EUC_JP)
            name = kEUCJPName;
        else if (charsetId == NLS_CSID_ISO_2022_JP)
            name = kISO2022JPName;
    }
    // On failure the result structure is left as the caller passed it, and just the found flag is
    // written.
    if (!name) {
        if (found)
            *found = 0;
        return NLS_STATUS_NOT_DETECTED;
    }
    if (result) {
        result->encodingName = name;
        result->count = count;
        result->invalid = 0;
    }
    if (found)
        *found = 1;
    return NLS_STATUS_OK;
}

}  // namespace nls

extern "C" {

int isSJIS(const unsigned char* buffer, int length)
{
    int i = 0;
    while (i < length) {
        unsigned char byte = buffer[i];
        // Single-byte characters: ASCII and the range A0 to DF.
        if (byte < 0x80 || inRange(byte, 0xA0, 0xDF)) {
            ++i;
            continue;
        }
        if (byte == 0x80 || byte >= 0xF0)
            return 0;
        if (i == length - 1)
            return -1;
        unsigned char trail = buffer[i + 1];
        if (trail < 0x40 || trail > 0xFC)
            return 0;
        // Leads 81 to 9F other than 8E and 8F prove Shift-JIS, as in 82 A0. 8E and 8F also
        // introduce characters in EUC-JP, so they count as proof when the trail is A0 or lower,
        // which EUC-JP does not allow.
        if (byte <= 0x9F) {
            if (byte != 0x8E && byte != 0x8F)
                return 1;
            if (trail <= 0xA0)
                return 1;
        }
        i += 2;
    }
    return -1;
}

int isEUCJP(const unsigned char* buffer, int length)
{
    int i = 0;
    while (i < length) {
        unsigned char byte = buffer[i];
        if (byte < 0x80 || byte == 0xA0) {
            ++i;
            continue;
        }
        if (byte == 0xFF)
            return 0;
        if (i == length - 1)
            return -1;
        unsigned char trail = buffer[i + 1];
        // 8E introduces a two-byte character and 8F a three-byte one. Their trails are checked
        // separately so that the scan stays on character boundaries.
        if (byte == 0x8E) {
            if (!inRange(trail, 0xA1, 0xDF))
                return 0;
            i += 2;
        } else if (byte == 0x8F) {
            if (!isEUCTrail(trail))
                return 0;
            if (i + 2 >= length)
                return -1;
            if (!isEUCTrail(buffer[i + 2]))
                return 0;
            // Reached when both bytes after 8F are present and valid; a buffer ending earlier
            // gives -1.
            i += 3;
        } else if (byte >= 0xF0) {
            // Leads F0 to FE are the one case that returns 1, because isSJIS rejects every lead
            // from F0 up.
            return isEUCTrail(trail) ? 1 : 0;
        } else {
            if (!isEUCTrail(trail))
                return 0;
            i += 2;
        }
    }
    return -1;
}

void AutoDetect_UTF8(const unsigned char* buffer, int length, _NLS_AUTO_DETECT_RESULT* result)
{
    nls::UTF8Scan scan = nls::scanUTF8(buffer, length);
    result->encodingName = nls::kUTF8Name;
    // The name is filled in whatever the outcome, so callers must look at invalid and count. A cut
    // sequence at the end is not reported here.
    result->count = scan.count;
    result->invalid = scan.invalid ? 1 : 0;
}

void AutoDetect_JIS(const unsigned char* buffer, int length, _NLS_AUTO_DETECT_RESULT* result)
{
    result->encodingName = nls::kShiftJISName;
    result->count = 0;
    result->invalid = 0;
    for (int i = 0; i < length; ++i) {
        if (buffer[i] >= 0x80) {
            // 8-bit bytes do not occur in 7-bit JIS text. The scan stops here, and count keeps the
            // escapes found so far.
            result->invalid = 1;
            return;
        }
        if (nls::startsJISEscape(buffer, length, i))
            ++result->count;
    }
}

int detect_JCSID(int defaultCharsetId, const unsigned char* buffer, int length)
{
    int i = 0;
    // Escapes are looked for up to the first 8-bit byte other than A0; later ones are ignored.
    for (; i < length && (buffer[i] < 0x80 || buffer[i] == 0xA0); ++i) {
        if (nls::startsJISEscape(buffer, length, i))
            return NLS_CSID_ISO_2022_JP;
    }
    while (i < length) {
        unsigned char byte = buffer[i];
        if (byte == 0x80 || byte == 0xFF)
            return NLS_CSID_NONE;
        if (inRange(byte, 0x81, 0x8D))
            return NLS_CSID_SHIFT_JIS;
        if (inRange(byte, 0xF0, 0xFE))
            return NLS_CSID_EUC_JP;
        // These bytes fit both encodings. Breaking without advancing lets the two validators below
        // start at this character.
        if (inRange(byte, 0x8E, 0x9F) || inRange(byte, 0xA1, 0xDF))
            break;
        // Leads E0 to EF occur in both encodings, so the next byte decides: E0 80 is Shift-JIS and
        // E0 FD is EUC-JP. A next byte from A1 to FC settles nothing, so the pair and any ASCII
        // after it are skipped.
        if (inRange(byte, 0xE0, 0xEF)) {
            if (i == length - 1) {
                // A lead cut by the end leaves an empty rest, which gives not Japanese below.
                i = length;
                break;
            }
            unsigned char next = buffer[i + 1];
            if (next < 0x41)
                return NLS_CSID_NONE;
            if (next <= 0xA0)
                return NLS_CSID_SHIFT_JIS;
            if (next > 0xFC)
                return NLS_CSID_EUC_JP;
            i += 2;
            while (i < length && buffer[i] < 0x80)
                ++i;
            continue;
        }
        // 0xA0, and 7-bit bytes met after it: skipped.
        ++i;
    }
    const unsigned char* rest = buffer + i;
    int restLength = length - i;
    int euc = isEUCJP(rest, restLength);
    int sjis = isSJIS(rest, restLength);
    // Proof by one validator comes before elimination of the other, and EUC-JP wins if both claim
    // proof.
    if (euc == 1)
        return NLS_CSID_EUC_JP;
    if (sjis == 1)
        return NLS_CSID_SHIFT_JIS;
    if (euc == 0 && sjis == -1)
        return NLS_CSID_SHIFT_JIS;
    if (euc == -1 && sjis == 0)
        return NLS_CSID_EUC_JP;
    if (restLength <= 0)
        return NLS_CSID_NOT_JAPANESE;
    // Both verdicts are equal from here on, both -1 or both 0. A4 A2 passes both validators, so
    // the caller's default decides, or EUC-JP when the default is neither encoding. Two rejections
    // give not Japanese.
    if (defaultCharsetId == NLS_CSID_SHIFT_JIS)
        return sjis == -1 ? NLS_CSID_SHIFT_JIS : NLS_CSID_NOT_JAPANESE;
    if (defaultCharsetId == NLS_CSID_EUC_JP)
        return euc == -1 ? NLS_CSID_EUC_JP : NLS_CSID_NOT_JAPANESE;
    return (euc == -1 && sjis == -1) ? NLS_CSID_EUC_JP : NLS_CSID_NOT_JAPANESE;
}

}

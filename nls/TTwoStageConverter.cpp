/*
 * Chains two converters through a UCS-2 buffer that outlives the call. Convert first lets
 * takeInput append newly decoded text behind what is kept, then offers the kept text to the second
 * stage and advances fKeptStart by what that stage took. The bytes reported as used are those the
 * first stage consumed, even if their text is still waiting in the buffer. A caller therefore has
 * to go on calling, with or without input, until the result is no longer NLS_STATUS_PARTIAL.
 */
#include "TTwoStageConverter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ConversionSupport.h"
#include "NLSAssert.h"

TTwoStageConverter::TTwoStageConverter(const char* fromName, const char* toName,
                                       TEncodingConverter* firstStage,
                                       TEncodingConverter* secondStage)
    : TEncodingConverter(fromName, toName, nullptr, nullptr, nullptr, 0, 2, nullptr, 0,
                         kToUnicode),
      fCapacity(0),
      fKeptStart(0),
      fKeptEnd(0),
      fDeferredStatus(NLS_STATUS_OK),
      fSecondStage(secondStage),
      fFirstStage(firstStage)
{
}

TTwoStageConverter::~TTwoStageConverter()
{
    if (fSecondStage)
        fSecondStage->ReleaseEncodingConverter();
    if (fFirstStage)
        fFirstStage->ReleaseEncodingConverter();
}

void TTwoStageConverter::Reset()
{
    fIntermediate.reset();
    fCapacity = fKeptStart = fKeptEnd = 0;
    fDeferredStatus = NLS_STATUS_OK;
    fFirstStage->Reset();
    fSecondStage->Reset();
}

void TTwoStageConverter::TargetBufferSize(const unsigned char* input, size_t length, size_t* size)
{
    size_t intermediateSize = 0;
    fFirstStage->TargetBufferSize(input, length, &intermediateSize);
    // The UCS-2 text does not exist yet, so the second stage gets only its length. Kept bytes are
    // added because they are delivered ahead of the new text.
    fSecondStage->TargetBufferSize(nullptr, intermediateSize + keptLength(), size);
}

// Decodes input behind the kept bytes and returns the first stage's status. With outputSize 10 and
// inputLength 4 the room is 2 * 10 + 4 = 24 bytes, on top of the kept ones.
int TTwoStageConverter::takeInput(size_t outputSize, const unsigned char* input,
                                  size_t inputLength, size_t* used)
{
    // Each input byte gives at most one unit; room for a terminator on top. What is kept (a
    // held-back surrogate at most) moves to the front.
    size_t room = 2 * std::max(outputSize, inputLength) + 4;
    size_t keptBytes = keptLength();
    if (fCapacity < keptBytes + room) {
        // Without memory nothing changes: the kept text stays, the input is not taken.
        std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[keptBytes + room]);
        if (!larger) {
            NLS_SOFT_ASSERT();
            return NLS_STATUS_NO_MEMORY;
        }
        if (keptBytes > 0)
            std::memcpy(larger.get(), kept(), keptBytes);
        fIntermediate = std::move(larger);
        fCapacity = keptBytes + room;
    } else if (keptBytes > 0) {
        // The kept bytes may overlap their new place at the front, which memcpy does not allow.
        std::memmove(fIntermediate.get(), kept(), keptBytes);
    }
    fKeptStart = 0;
    fKeptEnd = keptBytes;
    size_t produced = 0;
    int status = fFirstStage->Convert(fIntermediate.get() + keptBytes, &produced, room, input,
                                      inputLength, used);
    // The clamp keeps fKeptEnd inside the buffer even if the stage reports more than the room it
    // was given.
    fKeptEnd = keptBytes + std::min(produced, room);
    *used = std::min(*used, inputLength);
    // Output room and a character cut by the end of the input are ordinary in a stream.
    if (status != NLS_STATUS_OK && status != NLS_STATUS_PARTIAL &&
        status != NLS_STATUS_CHARACTER_SPLIT)
        NLS_SOFT_ASSERT();
    return status;
}

int TTwoStageConverter::Convert(unsigned char* output, size_t* written, size_t outputSize,
                                const unsigned char* input, size_t inputLength, size_t* used)
{
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;
    *written = 0;
    *used = 0;

    // New input waits until the kept text is delivered (apart from a held-back surrogate).
    bool onlyHeldBack = keptLength() == 0 ||
                        (keptLength() == 2 && nls::isHighSurrogate(nls::loadUnit(kept())));
    int firstStatus = NLS_STATUS_OK;
    if (inputLength > 0 && onlyHeldBack) {
        firstStatus = takeInput(outputSize, input, inputLength, used);
        if (firstStatus == NLS_STATUS_NO_MEMORY)
            return firstStatus;
    }

    // Only whole 2-byte units go to the second stage.
    size_t deliverable = keptLength() & ~size_t(1);
    // If the last unit is a high surrogate, it stays in the buffer so that the second stage gets
    // both halves of the pair in one call.
    bool heldBack = deliverable >= 2 && nls::isHighSurrogate(nls::loadUnit(kept() + deliverable - 2));
    if (heldBack)
        deliverable -= 2;
    if (deliverable > 0) {
        size_t taken = 0;
        fSecondStage->Convert(output, written, outputSize, kept(), deliverable, &taken);
        fKeptStart += std::min(taken, deliverable);
        // Text is left over, so the caller must call again. A failure of the first stage is stored
        // meanwhile, because returning it now would announce it ahead of the text that precedes
        // it.
        if (taken < deliverable) {
            if (firstStatus < 0)
                fDeferredStatus = firstStatus;
            return NLS_STATUS_PARTIAL;
        }
    }
    // All deliverable text is out, so a stored failure is reported now, and once only. A new
    // failure from this call goes first and leaves the stored one in place.
    if (firstStatus >= 0 && fDeferredStatus < 0) {
        firstStatus = fDeferredStatus;
        fDeferredStatus = NLS_STATUS_OK;
    }
    // A full intermediate buffer is not an error for the caller: unread input then shows up as
    // NLS_STATUS_PARTIAL below.
    if (firstStatus < 0 && firstStatus != NLS_STATUS_OUTPUT_FULL)
        return firstStatus;
    if (*used < inputLength)
        return NLS_STATUS_PARTIAL;
    return heldBack ? NLS_STATUS_CHARACTER_SPLIT : NLS_STATUS_OK;
}

#include "TTwoStageConverter.h"

#include <algorithm>
#include <new>

#include "ConversionSupport.h"
#include "NLSAssert.h"

TTwoStageConverter::TTwoStageConverter(const char* fromName, const char* toName,
                                       TEncodingConverter* firstStage,
                                       TEncodingConverter* secondStage)
    : TEncodingConverter(fromName, toName, nullptr, nullptr, nullptr, 0, 2, nullptr, 0,
                         kToUnicode),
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
    fIntermediate.clear();
    fIntermediate.shrink_to_fit();
    fDeferredStatus = NLS_STATUS_OK;
    fFirstStage->Reset();
    fSecondStage->Reset();
}

void TTwoStageConverter::TargetBufferSize(const unsigned char* input, size_t length, size_t* size)
{
    size_t intermediateSize = 0;
    fFirstStage->TargetBufferSize(input, length, &intermediateSize);
    fSecondStage->TargetBufferSize(nullptr, intermediateSize + fIntermediate.size(), size);
}

int TTwoStageConverter::takeInput(size_t outputSize, const unsigned char* input,
                                  size_t inputLength, size_t* used)
{
    // Each input byte gives at most one unit; room for a terminator on top.
    size_t room = 2 * std::max(outputSize, inputLength) + 4;
    size_t kept = fIntermediate.size();
    fIntermediate.resize(kept + room);
    size_t produced = 0;
    int status = fFirstStage->Convert(fIntermediate.data() + kept, &produced, room, input,
                                      inputLength, used);
    fIntermediate.resize(kept + std::min(produced, room));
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
    bool onlyHeldBack = fIntermediate.empty() ||
                        (fIntermediate.size() == 2 &&
                         nls::isHighSurrogate(nls::loadUnit(fIntermediate.data())));
    int firstStatus = NLS_STATUS_OK;
    if (inputLength > 0 && onlyHeldBack) {
        try {
            firstStatus = takeInput(outputSize, input, inputLength, used);
        } catch (const std::bad_alloc&) {
            NLS_SOFT_ASSERT();
            fIntermediate.clear();
            return NLS_STATUS_NO_MEMORY;
        }
    }

    size_t deliverable = fIntermediate.size() & ~size_t(1);
    bool heldBack = deliverable >= 2 &&
                    nls::isHighSurrogate(nls::loadUnit(fIntermediate.data() + deliverable - 2));
    if (heldBack)
        deliverable -= 2;
    if (deliverable > 0) {
        size_t taken = 0;
        fSecondStage->Convert(output, written, outputSize, fIntermediate.data(), deliverable,
                              &taken);
        fIntermediate.erase(fIntermediate.begin(),
                            fIntermediate.begin() + std::min(taken, deliverable));
        if (taken < deliverable) {
            if (firstStatus < 0)
                fDeferredStatus = firstStatus;
            return NLS_STATUS_PARTIAL;
        }
    }
    if (firstStatus >= 0 && fDeferredStatus < 0) {
        firstStatus = fDeferredStatus;
        fDeferredStatus = NLS_STATUS_OK;
    }
    if (firstStatus < 0 && firstStatus != NLS_STATUS_OUTPUT_FULL)
        return firstStatus;
    if (*used < inputLength)
        return NLS_STATUS_PARTIAL;
    return heldBack ? NLS_STATUS_CHARACTER_SPLIT : NLS_STATUS_OK;
}

#ifndef NLS_TTWOSTAGECONVERTER_H
#define NLS_TTWOSTAGECONVERTER_H

#include <memory>

#include "TEncodingConverter.h"

/*
 * TTwoStageConverter: source -> UCS-2 -> target through two converters that it owns.
 *
 * UCS-2 text that the second stage could not take (output full) is kept and delivered first by
 * the next call, also by a call without input; new input is taken only once it is delivered.
 * A high surrogate at the end of the UCS-2 text is held back until the unit after it is
 * known. A failure of the first stage (-1302, -1304) is the result once its text is delivered.
 * Without memory for the UCS-2 text: -1002, nothing taken or written, the kept text stays.
 */
class TTwoStageConverter : public TEncodingConverter {
public:
    /* Takes ownership of both stages (neither may be null). */
    TTwoStageConverter(const char* fromName, const char* toName, TEncodingConverter* firstStage,
                       TEncodingConverter* secondStage);
    /* Drops the kept UCS-2 text and resets both stages. */
    void Reset() override;
    ~TTwoStageConverter() override;
    /* The first stage's size for the input, then the second stage's for that many bytes. */
    void TargetBufferSize(const unsigned char* input, size_t length, size_t* size) override;
    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override;

private:
    int takeInput(size_t outputSize, const unsigned char* input, size_t inputLength, size_t* used);
    size_t keptLength() const { return fKeptEnd - fKeptStart; }
    const unsigned char* kept() const { return fIntermediate.get() + fKeptStart; }

    /* UCS-2 not yet taken by the second stage: fIntermediate[fKeptStart..fKeptEnd). */
    std::unique_ptr<unsigned char[]> fIntermediate;
    size_t fCapacity;
    size_t fKeptStart;
    size_t fKeptEnd;
    int fDeferredStatus;  /* a first-stage failure, reported once its text is delivered */
    TEncodingConverter* fSecondStage;
    TEncodingConverter* fFirstStage;
};

#endif

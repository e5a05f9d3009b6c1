/*
 * Takes a snapshot of the matching converter pairs in the constructor; the other methods only read
 * it. The constructor normalises both names, sizes the arrays, lets the registry fill them, and
 * tries a two-stage route when nothing matched. A good call to count or index resets the status,
 * so a failed allocation shows only if status is read before them.
 */
#include "EncondingConverterList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "EncodingConverter.h"
#include "NLSAssert.h"
#include "NLSStatus.h"
#include "TEncodingRegistry.h"

namespace {

void copyName(char* buffer, const char* name)
{
    // Listed names have at most 63 bytes; the bound only guards against a broken entry.
    std::strncpy(buffer, name, 63);
    // strncpy writes no terminator when the name has 63 bytes or more.
    buffer[63] = '\0';
}

}  // namespace

EncondingConverterList::EncondingConverterList(const char* fromName, const char* toName)
    : fStatus(NLS_STATUS_OK), fFromName(""), fToName(""), fCount(0)
{
    fFromName = EncodingConverter::normalizedEncodingName(fromName);
    fToName = EncodingConverter::normalizedEncodingName(toName);
    fRegistry = EncodingConverter::getEncodingRegistry();
    // Without a registry the list stays empty, yet the status remains 1.
    if (!fRegistry) {
        NLS_SOFT_ASSERT();
        return;
    }
    int slots = fRegistry->EncodingCount();
    try {
        fFromNames.resize(slots);
        fToNames.resize(slots);
    } catch (const std::bad_alloc&) {
        NLS_SOFT_ASSERT();
        fStatus = NLS_STATUS_NO_MEMORY;
        // The first resize may have succeeded before the second one threw.
        fFromNames.clear();
        fToNames.clear();
        return;
    }
    int matches = 0;
    fRegistry->ListEncodingConverters(fFromName, fToName, fFromNames.data(), fToNames.data(),
                                      slots, &matches);
    // Capped so that index stays inside the arrays whatever number the listing reports.
    fCount = std::min(matches, slots);
    if (fCount == 0 && !TEncodingRegistry::IsPattern(fFromName) &&
        !TEncodingRegistry::IsPattern(fToName) && slots > 0) {
        const TEncodingEntry* first = nullptr;
        const TEncodingEntry* second = nullptr;
        // A route A to pivot and pivot to B is shown as the single pair A to B, in slot 0.
        if (fRegistry->FindTwoStageRoute(fFromName, fToName, &first, &second)) {
            fFromNames[0] = first->FromName();
            fToNames[0] = second->ToName();
            fCount = 1;
        }
    }
}

EncondingConverterList::~EncondingConverterList() = default;

int EncondingConverterList::count()
{
    fStatus = NLS_STATUS_OK;
    return fCount;
}

void EncondingConverterList::index(int i, char* fromName, char* toName)
{
    if (i < 0 || i >= fCount) {
        if (fromName)
            fromName[0] = '\0';
        if (toName)
            toName[0] = '\0';
        fStatus = NLS_STATUS_NULL_ARGUMENT;
        return;
    }
    if (fromName)
        copyName(fromName, fFromNames[i]);
    if (toName)
        copyName(toName, fToNames[i]);
    fStatus = NLS_STATUS_OK;
}

/*
 * Holds a caller-supplied lock for a scope, working from a copy taken at construction.
 */
#include "NLSMutex.h"

#include <new>

MutexImplementation* NLSMutex::fgImplementation = nullptr;

NLSMutex::NLSMutex() : fHeld(fgImplementation ? *fgImplementation : MutexImplementation{})
{
    if (fHeld.lock)
        fHeld.lock(fHeld.userData);
}

NLSMutex::~NLSMutex()
{
    if (fHeld.unlock)
        fHeld.unlock(fHeld.userData);
}

void NLSMutex::setImplementation(const MutexImplementation* implementation)
{
    delete fgImplementation;
    // If this allocation fails, no lock is installed, just as for a null argument.
    fgImplementation = implementation ? new (std::nothrow) MutexImplementation(*implementation)
                                      : nullptr;
}

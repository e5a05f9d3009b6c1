#ifndef NLS_NLSMUTEX_H
#define NLS_NLSMUTEX_H

#ifdef __cplusplus
extern "C" {
#endif

/* The lock a caller hands to NLS_EncInitialize: both functions get the user data; their results
 * are ignored. */
typedef struct MutexImplementation {
    void* userData;
    int (*lock)(void* userData);
    int (*unlock)(void* userData);
} MutexImplementation;

#ifdef __cplusplus
}

/*
 * NLSMutex: a scoped guard over the caller's lock. Constructing it calls the current lock
 * function, destroying it the unlock function; with no lock installed both do nothing. The
 * library never takes the guard while it already holds it.
 */
class NLSMutex {
public:
    NLSMutex();
    ~NLSMutex();
    NLSMutex(const NLSMutex&) = delete;
    NLSMutex& operator=(const NLSMutex&) = delete;

    /* Installs a copy of `implementation` (null: none); the copy installed before is freed. */
    static void setImplementation(const MutexImplementation* implementation);

    /* The current lock implementation, a copy owned by the library, or null. Like the other
     * process-wide state it is replaced only while no other thread uses the library. */
    static MutexImplementation* fgImplementation;

private:
    MutexImplementation fHeld;  /* what was locked: unlocked even if replaced meanwhile */
};
#endif

#endif

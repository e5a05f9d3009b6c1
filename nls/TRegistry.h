#ifndef NLS_TREGISTRY_H
#define NLS_TREGISTRY_H

#include "RegistryEntries.h"

/* A chain node of one bucket; owns its entry. */
struct NLS_RegistryEntryNode {
    NLS_RegistryEntryNode* next;
    TRegistryEntry* entry;
};

/*
 * TRegistry: a chained hash table of entries with keys compared without regard to ASCII case.
 * Equal keys are not merged: the newest entry is found first. Entries are only added, never
 * removed, so a pointer to an entry stays valid as long as the table. Not locked.
 */
class TRegistry {
public:
    static constexpr int kDefaultBucketCount = 91;

    TRegistry();
    explicit TRegistry(int bucketCount);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    /* False when the bucket array could not be allocated; such a table holds nothing. */
    bool valid() const { return fBuckets != nullptr; }

    /* Adds an entry, taking ownership. Returns false (and destroys the entry) when no node
     * could be allocated or the entry is null. */
    bool addEntry(TRegistryEntry* entry);
    /* The newest entry whose first key, and second key when one is given, equal the keys;
     * entries without a second key match only a look-up without one. Null when none. */
    TRegistryEntry* lookup(const char* firstKey, const char* secondKey) const;

    int count() const { return fCount; }

    /* The hash of a key: the sum of its bytes as signed 8-bit values, 'a'-'z' counted as
     * upper case; 0 for null. */
    static int hash(const char* key);
    /* ASCII-case-insensitive equality of two keys (null equals only null). */
    static bool keysEqual(const char* a, const char* b);

private:
    friend class TRegistryEnumeration;
    int bucketFor(const char* firstKey, const char* secondKey) const;

    int fCount;
    int fBucketCount;
    NLS_RegistryEntryNode** fBuckets;
};

/* Visits every entry: buckets in ascending order, each chain from its head. */
class TRegistryEnumeration {
public:
    explicit TRegistryEnumeration(const TRegistry& registry);
    /* The next entry, or null after the last. */
    TRegistryEntry* next();

private:
    int fBucket;
    NLS_RegistryEntryNode* fNode;
    const TRegistry& fRegistry;
};

#endif

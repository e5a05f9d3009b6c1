/*
 * Files entries under the sum of their upper-cased key bytes and finds them again by walking one
 * chain. addEntry and lookup both pick the chain through bucketFor, and hash and keysEqual fold
 * case through the same upperAscii, so keys that compare equal land in the same bucket. The
 * enumeration reads the bucket array directly and keeps its own position.
 */
#include "TRegistry.h"

#include <new>

namespace {

char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

TRegistry::TRegistry() : TRegistry(kDefaultBucketCount) {}

// fBucketCount is initialised before fBuckets because the class declares it first, and the array
// size depends on that. The trailing () sets every chain head to null.
TRegistry::TRegistry(int bucketCount)
    : fCount(0),
      fBucketCount(bucketCount > 0 ? bucketCount : kDefaultBucketCount),
      fBuckets(new (std::nothrow) NLS_RegistryEntryNode*[fBucketCount]())
{
}

TRegistry::~TRegistry()
{
    if (!fBuckets)
        return;
    for (int i = 0; i < fBucketCount; ++i) {
        NLS_RegistryEntryNode* node = fBuckets[i];
        while (node) {
            NLS_RegistryEntryNode* next = node->next;
            delete node->entry;
            delete node;
            node = next;
        }
    }
    delete[] fBuckets;
}

int TRegistry::hash(const char* key)
{
    // Summed in long so that names of any length cannot overflow.
    long sum = 0;
    if (key) {
        for (; *key; ++key)
            sum += static_cast<signed char>(upperAscii(*key));
    }
    return static_cast<int>(sum % 1000000007L);
}

bool TRegistry::keysEqual(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    for (; *a && *b; ++a, ++b) {
        if (upperAscii(*a) != upperAscii(*b))
            return false;
    }
    return *a == *b;
}

int TRegistry::bucketFor(const char* firstKey, const char* secondKey) const
{
    // Keys "A" (65) and "B" (66) give 65 + 3 * 66 = 263, which is bucket 81 of 91. The factor 3
    // makes the order of the two keys count.
    long value = static_cast<long>(hash(firstKey)) + 3L * hash(secondKey);
    long bucket = value % fBucketCount;
    // Bytes above 0x7F count as negative, so the remainder can be negative too: -1 with 91 buckets
    // becomes 90.
    return static_cast<int>(bucket < 0 ? bucket + fBucketCount : bucket);
}

bool TRegistry::addEntry(TRegistryEntry* entry)
{
    if (!entry)
        return false;
    NLS_RegistryEntryNode* node = fBuckets ? new (std::nothrow) NLS_RegistryEntryNode : nullptr;
    if (!node) {
        delete entry;
        return false;
    }
    int bucket = bucketFor(entry->FirstKey(), entry->SecondKey());
    node->entry = entry;
    // Linking at the head is what makes lookup meet the newest of several equal entries first.
    node->next = fBuckets[bucket];
    fBuckets[bucket] = node;
    ++fCount;
    return true;
}

TRegistryEntry* TRegistry::lookup(const char* firstKey, const char* secondKey) const
{
    if (!fBuckets || !firstKey)
        return nullptr;
    for (NLS_RegistryEntryNode* node = fBuckets[bucketFor(firstKey, secondKey)]; node;
         node = node->next) {
        TRegistryEntry* entry = node->entry;
        if (!keysEqual(entry->FirstKey(), firstKey))
            continue;
        if (secondKey && !keysEqual(entry->SecondKey(), secondKey))
            continue;
        return entry;
    }
    return nullptr;
}

TRegistryEnumeration::TRegistryEnumeration(const TRegistry& registry)
    : fBucket(-1), fNode(nullptr), fRegistry(registry)
{
}

TRegistryEntry* TRegistryEnumeration::next()
{
    if (fNode)
        fNode = fNode->next;
    // Skips empty buckets. At the end fNode stays null and fBucket stays on the last bucket, so a
    // further call returns null again.
    while (!fNode) {
        if (!fRegistry.fBuckets || fBucket + 1 >= fRegistry.fBucketCount)
            return nullptr;
        fNode = fRegistry.fBuckets[++fBucket];
    }
    return fNode->entry;
}

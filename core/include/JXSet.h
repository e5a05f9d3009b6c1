#ifndef JXSET_H
#define JXSET_H

#include <cstddef>
#include <unordered_set>

#include "JXCollectable.h"
#include "JXCollection.h"

// A hashed set of JXCollectable pointers, compared by the elements' hash() and isEqual(). The set
// does not own its elements: clear() forgets them, clearAndDestroy() deletes them.
class JXSet : public JXCollection {
public:
    explicit JXSet(size_t capacity = DEFAULT_CAPACITY) : items_(capacity) {}
    JXSet(const JXSet&) = default;
    JXSet& operator=(const JXSet&) = default;

    // Put `item` into the set unless an equal element is there already. Returns the element now in
    // the set: the existing equal one (then `item` was not added and still belongs to the caller),
    // else `item`. A null item is not added and gives null.
    JXCollectable* insert(JXCollectable* item);
    // The element equal to `item`, or null.
    JXCollectable* find(const JXCollectable* item) const;
    bool contains(const JXCollectable* item) const { return find(item) != nullptr; }
    // Take out and return the element equal to `item` (not deleted), or null.
    JXCollectable* remove(const JXCollectable* item);

    size_t entries() const noexcept { return items_.size(); }
    bool isEmpty() const noexcept { return items_.empty(); }
    // Forget every element without deleting it.
    void clear() noexcept { items_.clear(); }
    // Delete every element, then forget them.
    void clearAndDestroy();

private:
    struct Hash {
        size_t operator()(const JXCollectable* c) const { return c->hash(); }
    };
    struct Equal {
        bool operator()(const JXCollectable* a, const JXCollectable* b) const { return a->isEqual(b); }
    };
    std::unordered_set<JXCollectable*, Hash, Equal> items_;
};

#endif

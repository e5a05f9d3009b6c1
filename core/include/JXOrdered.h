#ifndef JXORDERED_H
#define JXORDERED_H

#include <cstddef>
#include <vector>

#include "JXCollectable.h"
#include "JXCollection.h"

// An ordered list of JXCollectable pointers. The list never owns its elements on its own account:
// clear() forgets them, clearAndDestroy() deletes them; the caller decides which applies.
class JXOrdered : public JXCollection {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    explicit JXOrdered(size_t capacity = DEFAULT_CAPACITY) { items_.reserve(capacity); }
    // Copies hold the same pointers.
    JXOrdered(const JXOrdered&) = default;
    JXOrdered& operator=(const JXOrdered&) = default;
    JXOrdered(JXOrdered&&) noexcept = default;
    JXOrdered& operator=(JXOrdered&&) noexcept = default;

    // Add at the end; returns `item`.
    JXCollectable* append(JXCollectable* item) { items_.push_back(item); return item; }
    // Same as append.
    JXCollectable* insert(JXCollectable* item) { return append(item); }
    // Add before position i (at the end when i >= entries()); returns `item`.
    JXCollectable* insertAt(size_t i, JXCollectable* item);
    // Add at the front; returns `item`.
    JXCollectable* prepend(JXCollectable* item) { return insertAt(0, item); }

    size_t entries() const noexcept { return items_.size(); }
    bool isEmpty() const noexcept { return items_.empty(); }
    // The element at i, or null when i is out of range.
    JXCollectable* at(size_t i) const noexcept { return i < items_.size() ? items_[i] : nullptr; }
    JXCollectable* operator[](size_t i) const noexcept { return at(i); }
    // First and last element, or null when empty.
    JXCollectable* first() const noexcept { return items_.empty() ? nullptr : items_.front(); }
    JXCollectable* last() const noexcept { return items_.empty() ? nullptr : items_.back(); }

    // Position of the first element isEqual to `item`, or npos.
    size_t index(const JXCollectable* item) const;
    // The first element isEqual to `item`, or null.
    JXCollectable* find(const JXCollectable* item) const;
    bool contains(const JXCollectable* item) const { return index(item) != npos; }

    // Take out and return the element at i (null when out of range); it is not deleted.
    JXCollectable* removeAt(size_t i);
    // Take out and return the first element isEqual to `item`, or null; it is not deleted.
    JXCollectable* remove(const JXCollectable* item);
    // Forget every element without deleting it.
    void clear() noexcept { items_.clear(); }
    // Delete every element, then forget them.
    void clearAndDestroy();

    std::vector<JXCollectable*>::const_iterator begin() const noexcept { return items_.begin(); }
    std::vector<JXCollectable*>::const_iterator end() const noexcept { return items_.end(); }

private:
    std::vector<JXCollectable*> items_;
};

#endif

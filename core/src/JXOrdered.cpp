/*
 * Keeps a sequence of pointers to collectables and searches it from the front. The remove methods
 * hand the pointer back undeleted, while clearAndDestroy deletes the items.
 */
#include "JXOrdered.h"

JXCollectable* JXOrdered::insertAt(size_t i, JXCollectable* item) {
    // A position past the end appends: 9 in a list of two items stores at 2.
    if (i >= items_.size()) items_.push_back(item);
    else items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), item);
    return item;
}

size_t JXOrdered::index(const JXCollectable* item) const {
    if (!item) return npos;
    for (size_t i = 0; i < items_.size(); ++i) {
        // Identity is tried first, which spares the isEqual call; null slots are skipped.
        if (items_[i] == item || (items_[i] && items_[i]->isEqual(item))) return i;
    }
    return npos;
}

JXCollectable* JXOrdered::find(const JXCollectable* item) const {
    size_t i = index(item);
    return i == npos ? nullptr : items_[i];
}

JXCollectable* JXOrdered::removeAt(size_t i) {
    if (i >= items_.size()) return nullptr;
    JXCollectable* item = items_[i];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    return item;
}

JXCollectable* JXOrdered::remove(const JXCollectable* item) {
    size_t i = index(item);
    return i == npos ? nullptr : removeAt(i);
}

void JXOrdered::clearAndDestroy() {
    // Forget first, so that a destructor that looks at this list sees it empty.
    std::vector<JXCollectable*> doomed;
    doomed.swap(items_);
    // Each slot is deleted, so an item must not be in the list twice.
    for (JXCollectable* item : doomed) delete item;
}

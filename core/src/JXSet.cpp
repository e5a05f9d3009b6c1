/*
 * Holds pointers to collectables, at most one of those its container counts as equal, and ignores
 * null.
 */
#include "JXSet.h"

#include <vector>

JXCollectable* JXSet::insert(JXCollectable* item) {
    if (!item) return nullptr;
    // If an equal item is already there, that one is returned and the new one is not stored.
    return *items_.insert(item).first;
}

JXCollectable* JXSet::find(const JXCollectable* item) const {
    if (!item) return nullptr;
    auto it = items_.find(const_cast<JXCollectable*>(item));
    return it == items_.end() ? nullptr : *it;
}

JXCollectable* JXSet::remove(const JXCollectable* item) {
    if (!item) return nullptr;
    auto it = items_.find(const_cast<JXCollectable*>(item));
    if (it == items_.end()) return nullptr;
    JXCollectable* found = *it;
    items_.erase(it);
    return found;
}

void JXSet::clearAndDestroy() {
    std::vector<JXCollectable*> doomed(items_.begin(), items_.end());
    // Emptied before the deletes, so the set never holds pointers to deleted items.
    items_.clear();
    for (JXCollectable* item : doomed) delete item;
}

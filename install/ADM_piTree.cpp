/*
 * Keeps a property tree in memory and does the look-ups and edits on it. Each node holds pairs,
 * booleans, lists and sections in separate vectors, so one name can stand in all four at once.
 * Calls that take a name turn back on a null tree or name, then mostly go through the small
 * templates below, which work on any entry type with a name and take the first match in order of
 * arrival; finding a section by name searches from the end instead. Sections own their sub-trees,
 * so erasing one frees everything below it.
 */
#include "ADM_piTree.h"

#include "AsciiText.h"

#include <algorithm>

using installer::equalsIgnoringCase;

namespace {

// The result points into the vector, so it must be used before anything is added to or erased from
// that vector.
template <typename Entry>
Entry* findFirst(std::vector<Entry>& entries, const char* name)
{
    for (Entry& entry : entries) {
        if (equalsIgnoringCase(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

template <typename Entry>
const Entry* findFirst(const std::vector<Entry>& entries, const char* name)
{
    // The cast selects the overload above; without it this function would call itself without end.
    // The entries are only read, and the result is const again.
    return findFirst(const_cast<std::vector<Entry>&>(entries), name);
}

template <typename Entry>
void eraseFirst(std::vector<Entry>& entries, const char* name)
{
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (equalsIgnoringCase(it->name, name)) {
            // The erase invalidates the iterator, so the loop must end here.
            entries.erase(it);
            return;
        }
    }
}

bool holdsItem(const ADM_piList& list, const char* item)
{
    return std::any_of(list.items.begin(), list.items.end(),
                       [item](const std::string& present) { return equalsIgnoringCase(present, item); });
}

// Finds the list or appends an empty one. The reference holds until the next list is added or
// removed, so callers use it at once.
ADM_piList& listNamed(ADM_piTree* tree, const char* name)
{
    if (ADM_piList* list = findFirst(tree->lists, name)) {
        return *list;
    }
    tree->lists.push_back(ADM_piList{name, {}});
    return tree->lists.back();
}

// Keeps the items unique. The first spelling stays: adding "Read" and then "READ" leaves "Read".
void addItem(ADM_piList& list, const char* item)
{
    if (!holdsItem(list, item)) {
        list.items.push_back(item);
    }
}

}  // namespace

ADM_piTree* ADM_pi_init(const char* path)
{
    return ADM_pi_init(path, ADM_PI_FORMAT_BLANK);
}

void ADM_pi_done(ADM_piTree* tree)
{
    // The delete runs down through the unique_ptr of each section, so sub-trees obtained from this
    // tree end with it and must not be freed on their own.
    delete tree;
}

const char* ADM_pi_value(const ADM_piTree* tree, const char* name)
{
    if (tree == nullptr || name == nullptr) {
        return nullptr;
    }
    const ADM_piPair* pair = findFirst(tree->pairs, name);
    return pair == nullptr ? nullptr : pair->value.c_str();
}

const char* ADM_pi_when(const ADM_piTree* tree)
{
    // The flag, not the text, decides: an empty time stamp is returned as "", a missing one as
    // null.
    return (tree != nullptr && tree->hasTimeStamp) ? tree->timeStamp.c_str() : nullptr;
}

ADM_piTree* ADM_pi_timeStamp(ADM_piTree* tree, const char* text)
{
    if (tree != nullptr) {
        tree->hasTimeStamp = text != nullptr;
        // The new string is built before the old one is replaced, so the text may be the tree's
        // own time stamp.
        tree->timeStamp = text != nullptr ? std::string(text) : std::string();
    }
    return tree;
}

ADM_piTree* ADM_pi_setFormat(ADM_piTree* tree, int format)
{
    if (tree != nullptr) {
        tree->format = format;
    }
    return tree;
}

ADM_piTree* ADM_pi_setValue(ADM_piTree* tree, const char* name, const char* value)
{
    if (tree == nullptr || name == nullptr || value == nullptr) {
        return tree;
    }
    if (ADM_piPair* pair = findFirst(tree->pairs, name)) {
        // This compares addresses, not texts: a caller handing back the pointer it got from
        // ADM_pi_value has nothing to change. Equal text at another address is simply assigned.
        if (pair->value.c_str() != value) {
            pair->value = value;
        }
    } else {
        tree->pairs.push_back(ADM_piPair{name, value});
    }
    return tree;
}

ADM_piTree* ADM_pi_setBoolean(ADM_piTree* tree, const char* name, const char* text)
{
    if (tree == nullptr || name == nullptr) {
        return tree;
    }
    bool isTrue = equalsIgnoringCase(text, "true");
    // With any other word, such as "yes", an existing boolean keeps its value and no new one is
    // made.
    if (!isTrue && !equalsIgnoringCase(text, "false")) {
        return tree;
    }
    if (ADM_piBoolean* flag = findFirst(tree->booleans, name)) {
        flag->value = isTrue;
    } else {
        tree->booleans.push_back(ADM_piBoolean{name, isTrue});
    }
    return tree;
}

// Test the result against 1: -1 for an unknown name would also count as true in a plain condition.
// A null item asks for the boolean, even when a list has the same name.
int ADM_pi_canDo(const ADM_piTree* tree, const char* name, const char* item)
{
    if (tree == nullptr || name == nullptr) {
        return -1;
    }
    if (item != nullptr) {
        const ADM_piList* list = findFirst(tree->lists, name);
        if (list == nullptr) {
            return -1;
        }
        return holdsItem(*list, item) ? 1 : 0;
    }
    const ADM_piBoolean* flag = findFirst(tree->booleans, name);
    if (flag == nullptr) {
        return -1;
    }
    return flag->value ? 1 : 0;
}

int ADM_pi_list(const ADM_piTree* tree, const char* name, std::vector<std::string>* items)
{
    if (tree == nullptr || name == nullptr) {
        return -1;
    }
    const ADM_piList* list = findFirst(tree->lists, name);
    if (list == nullptr) {
        return -1;
    }
    // On the -1 returns above, the caller's vector keeps its old content.
    if (items != nullptr) {
        *items = list->items;
    }
    return static_cast<int>(list->items.size());
}

ADM_piTree* ADM_pi_2List(ADM_piTree* tree, const char* name)
{
    if (tree == nullptr || name == nullptr) {
        return tree;
    }
    const ADM_piPair* pair = findFirst(tree->pairs, name);
    if (pair == nullptr) {
        return tree;
    }
    // Copies: the name may be the pair's own, which is erased below.
    std::string listName = name;
    std::string value = pair->value;
    // The list is made before the value is split, so a value of only separators leaves an empty
    // list. An existing list is extended, not replaced.
    ADM_piList& list = listNamed(tree, listName.c_str());
    std::string::size_type start = 0;
    // For "a, b" the pieces are "a" (0 to 1), an empty one between comma and blank (2 to 2), which
    // is skipped, and "b" (3 to 4); start then becomes 5, past the size of 4, and the loop ends.
    while (start <= value.size()) {
        std::string::size_type end = value.find_first_of(", ", start);
        if (end == std::string::npos) {
            end = value.size();
        }
        if (end > start) {
            addItem(list, value.substr(start, end - start).c_str());
        }
        start = end + 1;
    }
    // Only the first pair goes; a second pair of this name stays and is the one found from now on.
    eraseFirst(tree->pairs, listName.c_str());
    return tree;
}

ADM_piTree* ADM_pi_setCapability(ADM_piTree* tree, const char* list, const char* item)
{
    if (tree != nullptr && list != nullptr && item != nullptr) {
        addItem(listNamed(tree, list), item);
    }
    return tree;
}

ADM_piTree* ADM_pi_delCapability(ADM_piTree* tree, const char* list, const char* item)
{
    if (tree == nullptr || list == nullptr || item == nullptr) {
        return tree;
    }
    if (ADM_piList* found = findFirst(tree->lists, list)) {
        // Removing the last item leaves the empty list in place, so ADM_pi_canDo then answers 0
        // for it and not -1.
        for (auto it = found->items.begin(); it != found->items.end(); ++it) {
            if (equalsIgnoringCase(*it, item)) {
                found->items.erase(it);
                break;
            }
        }
    }
    return tree;
}

ADM_piTree* ADM_pi_delValue(ADM_piTree* tree, const char* name)
{
    if (tree != nullptr && name != nullptr) {
        // If the name repeats, the next pair of that name becomes visible to ADM_pi_value.
        eraseFirst(tree->pairs, name);
    }
    return tree;
}

ADM_piTree* ADM_pi_delList(ADM_piTree* tree, const char* name)
{
    if (tree != nullptr && name != nullptr) {
        eraseFirst(tree->lists, name);
    }
    return tree;
}

ADM_piTree* ADM_pi_section(const ADM_piTree* tree, const char* name)
{
    if (tree == nullptr || name == nullptr) {
        return nullptr;
    }
    // Searching backwards makes the section added last win. ADM_pi_delSection erases the first
    // one, so with two of the same name this look-up gives the same sub-tree before and after a
    // deletion.
    for (auto it = tree->sections.rbegin(); it != tree->sections.rend(); ++it) {
        if (equalsIgnoringCase(it->name, name)) {
            return it->tree.get();
        }
    }
    return nullptr;
}

// Indexes follow the order of arrival, and deleting a section moves the later ones down by one.
ADM_piTree* ADM_pi_nsection(const ADM_piTree* tree, int index)
{
    if (tree == nullptr || index < 0 || static_cast<size_t>(index) >= tree->sections.size()) {
        return nullptr;
    }
    return tree->sections[static_cast<size_t>(index)].tree.get();
}

const char* ADM_pi_sectName(const ADM_piTree* tree, int index)
{
    if (tree == nullptr || index < 0 || static_cast<size_t>(index) >= tree->sections.size()) {
        return nullptr;
    }
    return tree->sections[static_cast<size_t>(index)].name.c_str();
}

ADM_piTree* ADM_pi_addSection(ADM_piTree* tree, const char* name)
{
    if (tree == nullptr || name == nullptr) {
        return nullptr;
    }
    tree->sections.push_back(ADM_piSection{name, std::make_unique<ADM_piTree>()});
    // The sub-tree lies on the heap, so this pointer stays good when the vector of sections grows
    // and moves its entries.
    return tree->sections.back().tree.get();
}

ADM_piTree* ADM_pi_delSection(ADM_piTree* tree, const char* name)
{
    if (tree != nullptr && name != nullptr) {
        eraseFirst(tree->sections, name);
    }
    return tree;
}

ADM_piTree* ADM_pi_rename(ADM_piTree* tree, const char* oldName, const char* newName)
{
    if (tree == nullptr || oldName == nullptr || newName == nullptr) {
        return tree;
    }
    // A pair or boolean hides lists and sections: with a pair and a list both named "x", the first
    // call renames the pair and a second call the list.
    if (ADM_piPair* pair = findFirst(tree->pairs, oldName)) {
        pair->name = newName;
        return tree;
    }
    if (ADM_piBoolean* flag = findFirst(tree->booleans, oldName)) {
        flag->name = newName;
        return tree;
    }
    // Match against a copy: newName may point into an entry being renamed.
    std::string from = oldName;
    std::string to = newName;
    for (ADM_piList& list : tree->lists) {
        if (equalsIgnoringCase(list.name, from.c_str())) {
            list.name = to;
        }
    }
    for (ADM_piSection& section : tree->sections) {
        if (equalsIgnoringCase(section.name, from.c_str())) {
            section.name = to;
        }
    }
    return tree;
}

// Entries are appended, not merged, so names may repeat afterwards. An older pair of the
// destination then still wins in look-ups, while a copied section wins over an older one of the
// same name.
ADM_piTree* ADM_pi_copy(ADM_piTree* destination, const ADM_piTree* source)
{
    if (destination == nullptr || source == nullptr || destination == source) {
        return destination;
    }
    // A source without a time stamp leaves the destination's as it is.
    if (source->hasTimeStamp) {
        destination->hasTimeStamp = true;
        destination->timeStamp = source->timeStamp;
    }
    destination->pairs.insert(destination->pairs.end(), source->pairs.begin(), source->pairs.end());
    destination->booleans.insert(destination->booleans.end(), source->booleans.begin(),
                                 source->booleans.end());
    destination->lists.insert(destination->lists.end(), source->lists.begin(), source->lists.end());
    for (const ADM_piSection& section : source->sections) {
        // A section owns its tree alone, so each level gets a new node, filled by recursion. The
        // format is not copied, so these nodes have the blank format.
        auto copy = std::make_unique<ADM_piTree>();
        ADM_pi_copy(copy.get(), section.tree.get());
        destination->sections.push_back(ADM_piSection{section.name, std::move(copy)});
    }
    return destination;
}

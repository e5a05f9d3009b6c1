/*
 * Keeps one property tree and hands the work on it to the ADM_pi functions, adding ownership, null
 * checks and temporary copies. ownsTree_ governs lifetime: an owner frees its tree, while a
 * section view only lets go of it, so edits through a view land in the tree it was taken from.
 * Copying, assigning, clearing or reading leaves the object with a tree of its own, which cuts a
 * view loose from its source. Operations on a named list, listExists aside, pass through
 * convertToList first, so even some queries alter the tree. Changes reach a file only through
 * write().
 */
#include "NVPair.h"

#include "AsciiText.h"

#include <cstring>
#include <ctime>
#include <vector>

NVPair::NVPair() : NVPair(static_cast<const char*>(nullptr)) {}

// path_ cannot hold a null, so hasPath_ records the difference between no path and an empty one;
// write() depends on it.
NVPair::NVPair(const char* path)
    : ownsTree_(true), tree_(nullptr), hasPath_(path != nullptr), path_(path ? path : ""), format_(0)
{
    tree_ = ADM_pi_init(path, format_);
}

NVPair::NVPair(ADM_piTree* borrowed, const char* sectionName)
    : ownsTree_(false), tree_(borrowed), id_(sectionName), hasPath_(false), format_(0)
{
}

// Copying a view yields an independent owner, so later edits to the copy do not reach the tree
// that the view borrows from.
NVPair::NVPair(const NVPair& other)
    : ownsTree_(true), tree_(new ADM_piTree()), id_(other.id_), hasPath_(other.hasPath_),
      path_(other.path_), format_(other.format_)
{
    tree_->format = other.format_;
    if (other.tree_ != nullptr) {
        ADM_pi_copy(tree_, other.tree_);
    }
}

NVPair::~NVPair()
{
    dropTree();
}

NVPair& NVPair::operator=(const NVPair& other)
{
    // Without this test a self-assignment would drop the path and turn a view into an owner of a
    // detached copy.
    if (this == &other) {
        return *this;
    }
    // The new tree is filled before dropTree() because `other` may be a view into the tree this
    // object owns, which would be freed under it.
    auto* fresh = new ADM_piTree();
    fresh->format = format_;
    if (other.tree_ != nullptr) {
        ADM_pi_copy(fresh, other.tree_);
        id_ = other.id_;
    } else {
        id_.clear();
    }
    dropTree();
    tree_ = fresh;
    ownsTree_ = true;
    hasPath_ = false;
    path_.clear();
    return *this;
}

// Leaves tree_ null, so a caller that goes on using the object must install a new tree and set
// ownsTree_ to match.
void NVPair::dropTree()
{
    if (ownsTree_) {
        ADM_pi_done(tree_);
    }
    tree_ = nullptr;
}

void NVPair::clear()
{
    dropTree();
    tree_ = new ADM_piTree();
    ownsTree_ = true;
    id_.clear();
    hasPath_ = false;
    path_.clear();
    format_ = 0;
}

void NVPair::read(const char* path)
{
    // The path may point into the tree that clear() frees.
    bool hasPath = path != nullptr;
    std::string copy = hasPath ? path : "";
    // clear() resets the format to 0, so it is carried across and then governs how the file is
    // parsed.
    int keep = format_;
    clear();
    format_ = keep;
    // Frees the empty tree that clear() just made, since ADM_pi_init supplies its own. clear() has
    // already detached a view, so a borrowed tree is never freed here.
    ADM_pi_done(tree_);
    tree_ = ADM_pi_init(hasPath ? copy.c_str() : nullptr, format_);
    hasPath_ = hasPath;
    path_ = copy;
}

void NVPair::id(const char* text)
{
    id_ = text;
}

const char* NVPair::timeStamp() const
{
    return ADM_pi_when(tree_);
}

void NVPair::stampTime()
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    char text[32];
    // The text takes 14 digits, a Z and the terminator, 16 bytes of the 32. If either call fails,
    // the old stamp stays.
    if (gmtime_r(&now, &utc) != nullptr && std::strftime(text, sizeof text, "%Y%m%d%H%M%SZ", &utc) > 0) {
        ADM_pi_timeStamp(tree_, text);
    }
}

// A section counts even when it is itself empty, and so does a time stamp alone.
bool NVPair::isEmpty() const
{
    return tree_ == nullptr ||
           (!tree_->hasTimeStamp && tree_->pairs.empty() && tree_->booleans.empty() &&
            tree_->lists.empty() && tree_->sections.empty());
}

int NVPair::numName() const
{
    return tree_ ? static_cast<int>(tree_->pairs.size()) : 0;
}

int NVPair::numList() const
{
    return tree_ ? static_cast<int>(tree_->lists.size()) : 0;
}

int NVPair::numSections() const
{
    return tree_ ? static_cast<int>(tree_->sections.size()) : 0;
}

const char* NVPair::name(int index) const
{
    if (tree_ == nullptr || index < 0 || static_cast<size_t>(index) >= tree_->pairs.size()) {
        return nullptr;
    }
    return tree_->pairs[static_cast<size_t>(index)].name.c_str();
}

const char* NVPair::list(int index) const
{
    if (tree_ == nullptr || index < 0 || static_cast<size_t>(index) >= tree_->lists.size()) {
        return nullptr;
    }
    return tree_->lists[static_cast<size_t>(index)].name.c_str();
}

const char* NVPair::get(const char* name) const
{
    return ADM_pi_value(tree_, name);
}

void NVPair::set(const char* name, const char* value)
{
    ADM_pi_setValue(tree_, name, value);
}

void NVPair::set(const char* name, long value)
{
    set(name, std::to_string(value).c_str());
}

void NVPair::set(const char* name, unsigned long value)
{
    set(name, std::to_string(value).c_str());
}

void NVPair::set(const char* name, const VTString& value)
{
    set(name, value.text());
}

void NVPair::set(const char* section, const char* name, const char* value)
{
    if (section == nullptr) {
        return;
    }
    // The view lives only for this block, but it borrows the section, so the value stays in this
    // object's tree. Without a tree createSection gives null and nothing is set.
    if (std::unique_ptr<NVPair> view = createSection(section)) {
        view->set(name, value);
    }
}

void NVPair::set(const char* section, const char* name, const VTString& value)
{
    set(section, name, value.text());
}

void NVPair::set(const char* section, const char* name, long value)
{
    set(section, name, std::to_string(value).c_str());
}

void NVPair::toUTF8(const char* name)
{
    ADM_pi_convertEncoding(tree_, name, 1);
}

void NVPair::toLocal(const char* name)
{
    ADM_pi_convertEncoding(tree_, name, 0);
}

void NVPair::rename(const char* oldName, const char* newName)
{
    ADM_pi_rename(tree_, oldName, newName);
}

void NVPair::remove(const char* name)
{
    ADM_pi_delValue(tree_, name);
}

void NVPair::convertToList(const char* list)
{
    ADM_pi_2List(tree_, list);
}

bool NVPair::inList(const char* list, const char* item)
{
    if (tree_ == nullptr || list == nullptr || item == nullptr) {
        return false;
    }
    // Names handed in may point into entries that the conversion moves.
    std::string name = list;
    std::string wanted = item;
    // Must come before the look-up, or an item still stored as a pair would not be found. The
    // converted form stays in the tree and is what a later write() puts out.
    convertToList(name.c_str());
    return ADM_pi_canDo(tree_, name.c_str(), wanted.c_str()) > 0;
}

// Because nothing is converted, a name still held as a pair gives false here, yet may give true
// after a call such as numListItems has converted it.
bool NVPair::listExists(const char* list) const
{
    return ADM_pi_list(tree_, list, nullptr) > 0;
}

int NVPair::numListItems(const char* list)
{
    if (tree_ == nullptr || list == nullptr) {
        return 0;
    }
    std::string name = list;
    convertToList(name.c_str());
    int count = ADM_pi_list(tree_, name.c_str(), nullptr);
    return count > 0 ? count : 0;
}

char** NVPair::getListItems(const char* list)
{
    if (tree_ == nullptr || list == nullptr) {
        return nullptr;
    }
    std::string name = list;
    convertToList(name.c_str());
    std::vector<std::string> items;
    if (ADM_pi_list(tree_, name.c_str(), &items) <= 0) {
        return nullptr;
    }
    // One extra slot holds the closing null: three items take four pointers. freeListItems finds
    // the end by it.
    char** copies = new char*[items.size() + 1];
    for (size_t i = 0; i < items.size(); ++i) {
        copies[i] = new char[items[i].size() + 1];
        std::memcpy(copies[i], items[i].c_str(), items[i].size() + 1);
    }
    copies[items.size()] = nullptr;
    return copies;
}

void NVPair::freeListItems(char** items)
{
    if (items == nullptr) {
        return;
    }
    // Array and texts came from new[], so they are released with delete[], not free().
    for (char** item = items; *item != nullptr; ++item) {
        delete[] *item;
    }
    delete[] items;
}

const char* NVPair::getListItem(const char* list, int index)
{
    if (tree_ == nullptr || list == nullptr || index < 0) {
        return nullptr;
    }
    std::string name = list;
    convertToList(name.c_str());
    for (const ADM_piList& entry : tree_->lists) {
        if (installer::equalsIgnoringCase(entry.name, name.c_str())) {
            // The first list of that name decides: an index past its end gives null without trying
            // a later list of the same name.
            if (static_cast<size_t>(index) >= entry.items.size()) {
                return nullptr;
            }
            return entry.items[static_cast<size_t>(index)].c_str();
        }
    }
    return nullptr;
}

void NVPair::delList(const char* list)
{
    if (list == nullptr) {
        return;
    }
    std::string name = list;
    // Converting first means that a value stored as a pair under this name is deleted too.
    convertToList(name.c_str());
    ADM_pi_delList(tree_, name.c_str());
}

void NVPair::changeListItem(const char* list, const char* item,
                            ADM_piTree* (*change)(ADM_piTree*, const char*, const char*))
{
    if (list == nullptr || item == nullptr) {
        return;
    }
    // Copies: both may point into entries that the conversion moves.
    std::string name = list;
    std::string text = item;
    // Runs before the change so that an item is added to, or removed from, a value that was stored
    // as a pair.
    convertToList(name.c_str());
    change(tree_, name.c_str(), text.c_str());
}

void NVPair::delListItem(const char* list, const char* item)
{
    changeListItem(list, item, ADM_pi_delCapability);
}

void NVPair::add(const char* list, const char* item)
{
    changeListItem(list, item, ADM_pi_setCapability);
}

void NVPair::add(const char* list, const VTString& item)
{
    add(list, item.text());
}

void NVPair::add(const char* list, const char* const* items)
{
    if (items == nullptr) {
        return;
    }
    for (const char* const* item = items; *item != nullptr; ++item) {
        add(list, *item);
    }
}

void NVPair::add(const char* section, const char* list, const char* item)
{
    if (section == nullptr) {
        return;
    }
    if (std::unique_ptr<NVPair> view = createSection(section)) {
        view->add(list, item);
    }
}

std::unique_ptr<NVPair> NVPair::getSection(const char* name) const
{
    ADM_piTree* sub = ADM_pi_section(tree_, name);
    if (sub == nullptr) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it. The view's id is the
    // caller's spelling of the name, while the index overload takes the stored one.
    return std::unique_ptr<NVPair>(new NVPair(sub, name));
}

std::unique_ptr<NVPair> NVPair::getSection(int index) const
{
    ADM_piTree* sub = ADM_pi_nsection(tree_, index);
    if (sub == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<NVPair>(new NVPair(sub, ADM_pi_sectName(tree_, index)));
}

std::unique_ptr<NVPair> NVPair::createSection(const char* name)
{
    if (tree_ == nullptr || name == nullptr) {
        return nullptr;
    }
    if (std::unique_ptr<NVPair> existing = getSection(name)) {
        return existing;
    }
    // Keeps the name usable for the view's id even if `name` points into the tree that
    // ADM_pi_addSection changes.
    std::string copy = name;
    return std::unique_ptr<NVPair>(new NVPair(ADM_pi_addSection(tree_, copy.c_str()), copy.c_str()));
}

void NVPair::addSection(const char* name, const NVPair* other)
{
    if (other == nullptr || tree_ == nullptr || other->tree_ == nullptr) {
        return;
    }
    if (name != nullptr) {
        // Copy first: `other` may be a view on the very section being replaced.
        ADM_piTree copy;
        ADM_pi_copy(&copy, other->tree_);
        ADM_pi_delSection(tree_, name);
        ADM_pi_copy(ADM_pi_addSection(tree_, name), &copy);
        return;
    }
    // Works from a snapshot because `other` may be this object or a view into it, and set() and
    // add() change the tree during the loops. Sections and the time stamp of `other` are not
    // merged.
    ADM_piTree source;
    ADM_pi_copy(&source, other->tree_);
    for (const ADM_piPair& pair : source.pairs) {
        set(pair.name.c_str(), pair.value.c_str());
    }
    for (const ADM_piList& entry : source.lists) {
        // Items are added one by one, so an empty list in `other` leaves no trace here.
        for (const std::string& item : entry.items) {
            add(entry.name.c_str(), item.c_str());
        }
    }
}

int NVPair::write() const
{
    return write(hasPath_ ? path_.c_str() : nullptr);
}

int NVPair::write(const char* path) const
{
    if (tree_ == nullptr) {
        return -1;
    }
    return ADM_pi_write(tree_, path);
}

void NVPair::setFormat(int format)
{
    // Kept in the object as well as the tree, because read() and assignment build a new tree and
    // take the format from here.
    format_ = format;
    ADM_pi_setFormat(tree_, format);
}

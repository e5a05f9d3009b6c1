// A sectioned name/value file held in memory: the installation script, product .inf files and
// administration .conf files. An NVPair either owns its property tree or is a section view that
// borrows a sub-tree of another NVPair (getSection, createSection); a view must not outlive the
// NVPair it was taken from. Look-ups ignore ASCII case.
#pragma once

#include "ADM_piTree.h"
#include "VTString.h"

#include <memory>
#include <string>

class NVPair {
public:
    // An empty tree in format 0, no path.
    NVPair();
    // Reads the file at `path` in format 0 (null or unreadable: an empty tree) and keeps a copy
    // of the path for write().
    explicit NVPair(const char* path);
    // A deep copy of `other`'s tree, with its path, id and format; the copy owns its tree.
    NVPair(const NVPair& other);
    ~NVPair();

    // A deep copy of `other`'s tree and its id into a new tree owned by this object; the path
    // is cleared and the format stays this object's.
    NVPair& operator=(const NVPair& other);

    // Replaces the tree with an empty one (format 0), empties the id, drops the path.
    void clear();
    // clear() keeping the format, then reads the file at `path` as the constructor does.
    void read(const char* path);

    // The section name of a section view, else empty.
    const VTString& id() const { return id_; }
    void id(const char* text);

    // The tree's time stamp, or null.
    const char* timeStamp() const;
    // Sets the time stamp to the current UTC time as "%Y%m%d%H%M%SZ".
    void stampTime();

    // True when there is no tree or it holds nothing at all (the test for an unreadable file).
    bool isEmpty() const;

    int numName() const;
    int numList() const;
    int numSections() const;
    // The name of pair i or of list i, null out of range.
    const char* name(int index) const;
    const char* list(int index) const;

    // The value of the first pair called `name`, or null.
    const char* get(const char* name) const;
    void set(const char* name, const char* value);
    void set(const char* name, long value);
    void set(const char* name, unsigned long value);
    void set(const char* name, const VTString& value);
    // The same in the section `section`, made when missing; null section: nothing.
    void set(const char* section, const char* name, const char* value);
    void set(const char* section, const char* name, const VTString& value);
    void set(const char* section, const char* name, long value);

    // Converts the value (or list items) called `name`, or with a null name every value of the
    // tree, from the local character set to UTF-8 or back (ADM_pi_convertEncoding).
    void toUTF8(const char* name);
    void toLocal(const char* name);

    void rename(const char* oldName, const char* newName);
    void remove(const char* name);

    // The list operations first turn a pair of the list's name into list items.
    // Whether the list holds the item (ignoring case); false without tree, list or item.
    bool inList(const char* list, const char* item);
    // True when the list exists with at least one item; a pair is not turned into a list.
    bool listExists(const char* list) const;
    // The item count, 0 when the list is missing or empty.
    int numListItems(const char* list);
    // A new null-terminated array of copies of the items, or null when there are none; the
    // caller frees it with freeListItems.
    char** getListItems(const char* list);
    static void freeListItems(char** items);
    // Item `index` of the list (pointing into the tree), or null.
    const char* getListItem(const char* list, int index);
    void delList(const char* list);
    void delListItem(const char* list, const char* item);
    // Adds an item unless an equal one is there (the list is made when missing).
    void add(const char* list, const char* item);
    void add(const char* list, const VTString& item);
    // Adds every item of a null-terminated array.
    void add(const char* list, const char* const* items);
    // The same in the section `section`, made when missing.
    void add(const char* section, const char* list, const char* item);

    // A new view on the last section called `name`, or on section `index`; null when there is
    // none. The caller owns the view; the sub-tree stays with this object.
    std::unique_ptr<NVPair> getSection(const char* name) const;
    std::unique_ptr<NVPair> getSection(int index) const;
    // getSection(name), or else a view on a new empty section of that name.
    std::unique_ptr<NVPair> createSection(const char* name);
    // With a name: replaces the first section of that name by a deep copy of `other`'s tree.
    // With a null name: merges `other`'s pairs and list items into this tree. Null other:
    // nothing.
    void addSection(const char* name, const NVPair* other);

    // Writes the tree to the object's path (standard output when it has none) or to `path`.
    // Returns 0, or -1 when it could not be written or there is no tree.
    int write() const;
    int write(const char* path) const;

    // Sets the object's and the tree's delimiter format.
    void setFormat(int format);

private:
    NVPair(ADM_piTree* borrowed, const char* sectionName);
    void dropTree();
    void convertToList(const char* list);
    void changeListItem(const char* list, const char* item,
                        ADM_piTree* (*change)(ADM_piTree*, const char*, const char*));

    bool ownsTree_;
    ADM_piTree* tree_;
    VTString id_;
    bool hasPath_;
    std::string path_;
    int format_;
};

// The property tree of sectioned name/value files: pairs, booleans, lists, sub-sections, a
// time stamp and a delimiter format, with its reader (ADM_pi_init), writer (ADM_pi_write),
// look-ups, setters, deleters and deep copy. Every look-up by name ignores ASCII case.
// A null tree is accepted everywhere: the call does nothing and returns the neutral value.
// Texts handed back point into the tree and stay valid until that entry is changed or removed.
#pragma once

#include <memory>
#include <string>
#include <vector>

// The delimiter styles of a file (the reader gives every section the root's format).
enum {
    ADM_PI_FORMAT_BLANK = 0,  // "name value", "name: item,item", "name? true"
    ADM_PI_FORMAT_EQUALS = 1, // "name=value"; top-level pairs written under "[General]"
    ADM_PI_FORMAT_COLON = 2,  // "name: value"
};

struct ADM_piTree;

struct ADM_piPair {
    std::string name;
    std::string value;
};

struct ADM_piBoolean {
    std::string name;
    bool value;
};

struct ADM_piList {
    std::string name;
    std::vector<std::string> items;  // unique, compared ignoring case
};

struct ADM_piSection {
    std::string name;
    std::unique_ptr<ADM_piTree> tree;
};

struct ADM_piTree {
    int format = ADM_PI_FORMAT_BLANK;
    bool hasTimeStamp = false;
    std::string timeStamp;
    std::vector<ADM_piPair> pairs;        // in order of arrival; a name may repeat
    std::vector<ADM_piBoolean> booleans;
    std::vector<ADM_piList> lists;
    std::vector<ADM_piSection> sections;  // a name may repeat
};

// Reads the file at `path` into a new tree with the given format (null path or unreadable
// file: an empty tree). The caller owns the tree and frees it with ADM_pi_done.
ADM_piTree* ADM_pi_init(const char* path, int format);
ADM_piTree* ADM_pi_init(const char* path);

// Frees the tree with everything in it; null does nothing.
void ADM_pi_done(ADM_piTree* tree);

// The value of the first pair named `name`, or null.
const char* ADM_pi_value(const ADM_piTree* tree, const char* name);

// The time stamp, or null when there is none.
const char* ADM_pi_when(const ADM_piTree* tree);

// Replaces the time stamp with a copy of `text` (null removes it). Returns the tree.
ADM_piTree* ADM_pi_timeStamp(ADM_piTree* tree, const char* text);

ADM_piTree* ADM_pi_setFormat(ADM_piTree* tree, int format);

// Sets the first pair named `name` to a copy of `value`, or appends a pair. Null name or value:
// nothing. Returns the tree.
ADM_piTree* ADM_pi_setValue(ADM_piTree* tree, const char* name, const char* value);

// Takes only "true" or "false" (any case): sets the first boolean named `name` or appends one.
ADM_piTree* ADM_pi_setBoolean(ADM_piTree* tree, const char* name, const char* text);

// With an item: 1 when the list `name` holds it, 0 when not, -1 without such a list. Without an
// item: the boolean's value 1 or 0, -1 without such a boolean.
int ADM_pi_canDo(const ADM_piTree* tree, const char* name, const char* item);

// The item count of the list `name` (its items copied to `items` when that is not null), or -1
// without such a list.
int ADM_pi_list(const ADM_piTree* tree, const char* name, std::vector<std::string>* items);

// Turns the first pair named `name` into items of the list `name` (split at ',' and ' '; the
// list is made when missing; duplicates dropped) and deletes the pair. Without the pair:
// nothing.
ADM_piTree* ADM_pi_2List(ADM_piTree* tree, const char* name);

// Adds `item` to the list (made when missing) unless an equal item is there.
ADM_piTree* ADM_pi_setCapability(ADM_piTree* tree, const char* list, const char* item);

// Removes the first item equal to `item`, keeping the order of the rest.
ADM_piTree* ADM_pi_delCapability(ADM_piTree* tree, const char* list, const char* item);

ADM_piTree* ADM_pi_delValue(ADM_piTree* tree, const char* name);  // first pair of the name
ADM_piTree* ADM_pi_delList(ADM_piTree* tree, const char* name);   // first list of the name

// The sub-tree of the last section named `name`, of section `index` (0-based), or null.
ADM_piTree* ADM_pi_section(const ADM_piTree* tree, const char* name);
ADM_piTree* ADM_pi_nsection(const ADM_piTree* tree, int index);

// The name of section `index`, or null.
const char* ADM_pi_sectName(const ADM_piTree* tree, int index);

// Appends a new empty section (format 0) without looking for one of the same name; returns
// its tree, owned by `tree`, or null for a null tree or name.
ADM_piTree* ADM_pi_addSection(ADM_piTree* tree, const char* name);

// Removes the first section named `name` with its tree.
ADM_piTree* ADM_pi_delSection(ADM_piTree* tree, const char* name);

// Renames the first matching pair and stops; else the first matching boolean and stops; else
// every matching list and section. Either name null: nothing.
ADM_piTree* ADM_pi_rename(ADM_piTree* tree, const char* oldName, const char* newName);

// Deep-copies `source` into `destination` (time stamp, pairs, booleans, lists, sections); the
// destination's format stays. Null or identical arguments: nothing. Returns the destination.
ADM_piTree* ADM_pi_copy(ADM_piTree* destination, const ADM_piTree* source);

// Writes the tree in its root's format to `path` (replacing the file whole), or to standard
// output when the path is null. Returns 0, or -1 when the file could not be written (the old
// file is then untouched) or for a null tree. Line ends inside names and values are written as
// blanks.
int ADM_pi_write(const ADM_piTree* tree, const char* path);

// Converts values between the local character set and UTF-8 (direction 1: local to UTF-8,
// 0: UTF-8 to local). With a name: the first pair of that name, or else the items of the first
// list of that name, in this node only. With a null name: every pair and every list item of the
// node and of all its sections. Booleans are never touched. Returns the tree.
ADM_piTree* ADM_pi_convertEncoding(ADM_piTree* tree, const char* name, int direction);

// ADM_pi_convertEncoding: the property tree's values through the local-encoding conversion.
#include "ADM_piTree.h"

#include "AsciiText.h"
#include "LocalEncoding.h"

#include <cstdlib>

using installer::equalsIgnoringCase;

namespace {

// Keeps the old value when the conversion returns null. A returned string is copied first and then
// released with free.
void convertValue(std::string& value, char* (*conversion)(const char*))
{
    char* converted = conversion(value.c_str());
    if (converted != nullptr) {
        value = converted;
        std::free(converted);
    }
}

// A null name is the wildcard that matches every entry.
bool matches(const std::string& entryName, const char* name)
{
    return name == nullptr || equalsIgnoringCase(entryName, name);
}

}  // namespace

// With a name, only the first match in this node is converted, pairs being tried before lists.
// Booleans hold no text and are passed over.
ADM_piTree* ADM_pi_convertEncoding(ADM_piTree* tree, const char* name, int direction)
{
    if (tree == nullptr) {
        return tree;
    }
    char* (*conversion)(const char*) = direction != 0 ? localToUTF8 : UTF8ToLocal;
    for (ADM_piPair& pair : tree->pairs) {
        if (matches(pair.name, name)) {
            convertValue(pair.value, conversion);
            if (name != nullptr) {
                return tree;
            }
        }
    }
    for (ADM_piList& list : tree->lists) {
        if (matches(list.name, name)) {
            for (std::string& item : list.items) {
                convertValue(item, conversion);
            }
            if (name != nullptr) {
                return tree;
            }
        }
    }
    // Sections are entered only for the wildcard, and null is passed on, so nested sections are
    // converted at every depth.
    if (name == nullptr) {
        for (ADM_piSection& section : tree->sections) {
            ADM_pi_convertEncoding(section.tree.get(), nullptr, direction);
        }
    }
    return tree;
}

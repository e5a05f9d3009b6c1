// ADM_pi_write: the writer of sectioned name/value files.
#include "ADM_piTree.h"

#include "ReplacementFile.h"

#include <cstdio>

namespace {

// A line end inside a name or value would split its line, and the rest would read back as
// another entry.
std::string oneLine(const std::string& text)
{
    std::string line = text;
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return line;
}

// What follows a name: "=" in format 1, ":" in format 2, and in format 0 the mark of the kind
// of entry ("" for a pair, ":" for a list, "?" for a boolean); then three blanks.
std::string suffix(int format, const char* blankFormatMark)
{
    switch (format) {
    case ADM_PI_FORMAT_EQUALS:
        return "=   ";
    case ADM_PI_FORMAT_COLON:
        return ":   ";
    default:
        return std::string(blankFormatMark) + "   ";
    }
}

void writeNode(const ADM_piTree& node, int format, std::string& out)
{
    if (node.hasTimeStamp) {
        out += "[" + oneLine(node.timeStamp) + "]\n";
    }
    for (const ADM_piPair& pair : node.pairs) {
        out += oneLine(pair.name) + suffix(format, "") + oneLine(pair.value) + "\n";
    }
    for (const ADM_piList& list : node.lists) {
        out += oneLine(list.name) + suffix(format, ":");
        for (size_t i = 0; i < list.items.size(); ++i) {
            if (i > 0) {
                out += ",";
            }
            out += oneLine(list.items[i]);
        }
        out += "\n";
    }
    for (const ADM_piBoolean& flag : node.booleans) {
        out += oneLine(flag.name) + suffix(format, "?") + (flag.value ? "true" : "false") + "\n";
    }
    for (const ADM_piSection& section : node.sections) {
        out += "\n[" + oneLine(section.name) + "]\n";
        writeNode(*section.tree, format, out);
    }
}

}  // namespace

int ADM_pi_write(const ADM_piTree* tree, const char* path)
{
    if (tree == nullptr) {
        return -1;
    }
    std::string text;
    if (tree->format == ADM_PI_FORMAT_EQUALS && !tree->pairs.empty()) {
        text += "[General]\n";
    }
    writeNode(*tree, tree->format, text);

    if (path == nullptr) {
        bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        return (written && std::fflush(stdout) == 0) ? 0 : -1;
    }
    return installer::replaceFileContents(path, text, 0666);
}

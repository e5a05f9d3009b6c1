// ADM_pi_init: the reader of sectioned name/value files.
#include "ADM_piTree.h"

#include "AsciiText.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

using installer::equalsIgnoringCase;
using installer::isAsciiDigit;
using installer::isAsciiSpace;
using installer::trimRight;

namespace {

// Splits at runs of separators, so leading, trailing or repeated ones give no empty words: " a  b"
// split at blanks gives "a" and "b".
std::vector<std::string> wordsOf(const std::string& text, const char* separators)
{
    std::vector<std::string> words;
    std::string::size_type start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        std::string::size_type end = text.find_first_of(separators, start);
        words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    return words;
}

// The stamp that NVPair::stampTime writes ("%Y%m%d%H%M%SZ") is one word; it is a time stamp
// too, so that a file written with it reads back with its pairs where they were.
bool isUtcStamp(const std::string& word)
{
    // Fourteen digits and the closing Z make 15 characters; only this shape is checked, not
    // whether the digits form a real date.
    if (word.size() != 15 || word[14] != 'Z') {
        return false;
    }
    for (size_t i = 0; i < 14; ++i) {
        if (!isAsciiDigit(word[i])) {
            return false;
        }
    }
    return true;
}

// Formats 1 and 2 end a name only at their own delimiter, so a name may contain blanks there; in
// the default format a blank ends it as well.
bool endsName(char c, int format)
{
    switch (format) {
    case ADM_PI_FORMAT_EQUALS:
        return c == '=';
    case ADM_PI_FORMAT_COLON:
        return c == ':';
    default:
        return isAsciiSpace(c) || c == '=' || c == '?' || c == ':';
    }
}

// Turns lines into entries of the caller's tree. current_ is the node that receives pairs,
// booleans and the time stamp; it starts at the root and moves when a section header is read.
class Reader {
public:
    explicit Reader(ADM_piTree* root) : root_(root), current_(root) {}

    // Handles one line (without its line end). Returns false when reading must stop.
    bool line(const std::string& text)
    {
        if (text.empty() || text[0] == '#') {
            return true;
        }
        if (text[0] == '[') {
            return sectionLine(text);
        }
        entryLine(text);
        return true;
    }

private:
    bool sectionLine(const std::string& text)
    {
        std::string inside = text.substr(1);
        std::string::size_type close = inside.rfind(']');
        // The last bracket closes the header and whatever follows it is dropped; a header without
        // one is accepted as it stands.
        if (close != std::string::npos) {
            inside.erase(close);
        }
        std::vector<std::string> words = wordsOf(inside, " ");
        // A header of five or more words counts as a time stamp: "Mon Jan 3 10:00:00 2000" has
        // five, while "My Section" has two and is read as a name.
        if (words.size() >= 5 || (words.size() == 1 && isUtcStamp(words[0]))) {
            // A second stamp for the same node ends the reading: the false result goes through
            // line() to the loop in ADM_pi_init, and the entries read so far stay in the tree.
            if (current_->hasTimeStamp) {
                return false;
            }
            current_->hasTimeStamp = true;
            current_->timeStamp = inside;
            return true;
        }
        std::vector<std::string> tokens = wordsOf(inside, "[ ");
        if (tokens.empty()) {
            return true;
        }
        // Only the first word names the section, so "[My Section]" opens "My".
        const std::string& name = tokens[0];
        if (equalsIgnoringCase(name, "(latest-installation-date)")) {
            return true;
        }
        // "General" stands for the root itself, which is how ADM_pi_write labels root pairs in
        // format 1.
        if (equalsIgnoringCase(name, "General")) {
            current_ = root_;
            return true;
        }
        current_ = ADM_pi_addSection(root_, name.c_str());
        current_->format = root_->format;
        return true;
    }

    // In the default format "Port = 80" is read as follows: the blank ends the name "Port", the
    // blanks are skipped, "=" is taken as the delimiter and "80" remains as the value.
    void entryLine(const std::string& raw)
    {
        std::string text = trimRight(raw);
        size_t at = 0;
        while (at < text.size() && isAsciiSpace(text[at])) {
            ++at;
        }
        size_t nameStart = at;
        while (at < text.size() && !endsName(text[at], root_->format)) {
            ++at;
        }
        std::string name = trimRight(text.substr(nameStart, at - nameStart));
        if (name.empty()) {
            return;
        }
        while (at < text.size() && isAsciiSpace(text[at])) {
            ++at;
        }
        // A name followed only by blanks and a value counts as a pair. At most one delimiter is
        // consumed, so "a == b" gives the value "= b".
        char delimiter = '=';
        if (at < text.size() && (text[at] == ':' || text[at] == '=' || text[at] == '?')) {
            delimiter = text[at++];
        }
        while (at < text.size() && isAsciiSpace(text[at])) {
            ++at;
        }
        std::string value = text.substr(at);
        // Only the default format can arrive here with "?", since the other two stop the name at
        // their own character or at the line's end. A value other than "true", in whatever case,
        // is stored as false.
        if (delimiter == '?') {
            current_->booleans.push_back(ADM_piBoolean{name, equalsIgnoringCase(value, "true")});
        } else {
            current_->pairs.push_back(ADM_piPair{name, value});
        }
    }

    ADM_piTree* root_;
    ADM_piTree* current_;
};

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

// The result is never null: without a path, or when the file cannot be opened, the caller gets an
// empty tree with its format set.
ADM_piTree* ADM_pi_init(const char* path, int format)
{
    auto* tree = new ADM_piTree();
    tree->format = format;
    if (path == nullptr) {
        return tree;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "re"));
    if (!file) {
        return tree;
    }
    Reader reader(tree);
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&buffer, &capacity, file.get())) >= 0) {
        std::string text(buffer, static_cast<size_t>(length));
        // The text is cut at the first zero byte, if the line holds one.
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
        // The line end goes first, so that a last line without one reads the same.
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
            if (!text.empty() && text.back() == '\r') {
                text.pop_back();
            }
        }
        if (!reader.line(text)) {
            break;
        }
    }
    // getline reuses and enlarges one buffer for all lines, so it is freed once, after the loop.
    std::free(buffer);
    return tree;
}

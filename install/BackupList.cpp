// backups.conf: instADM_bk_initTree reads it, instADM_bk_done writes it back, and
// instADM_bk_newConfFile makes an empty one.
//
//   backups.conf:Version 4.0                 header, not read
//   DiskQuota=<kilobytes>                    settings, each only when not 0
//   MaxTags=<count>
//                                            empty line
//   <name>:<path>:<version>:<mtime>:<extra path>
//                                            empty line
//   <time>:<name>/<version>:...::<comment>
//   --EOF--
#include "ADM_bkTree.h"

#include "AsciiText.h"
#include "BackupTreeSupport.h"
#include "ReplacementFile.h"
#include "RegularFile.h"
#include "TextFormat.h"
#include "httpconf.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using installer::formatText;

namespace {

// Turns the text of a backup list into an ADM_bkTree and back. Loading reads the file up to a size
// limit and passes the text to a ListReader, which goes from settings to files to tags at each
// empty line; tags refer to files by index, so the files must come first. One corrupt entry
// refuses the whole tree, with a message that gives the line. The tree's changeCount links loading
// and closing: it starts at 0 for a read-only tree and 1 for a writable one, and the list is
// written back only when it has risen above 1. Writing builds the complete text before it replaces
// the file.
const char rewrittenHeader[] = "backups.conf:Version 4.0\n";
// The one empty line ends the settings. As no entries follow, the reader accepts this text without
// an end marker. The header differs from the rewritten one, which makes no difference on reading.
const char newListText[] = "backups.conf:Version 3.0\n\n";
const char endMarker[] = "--EOF--";

// The parts of the list, each begun by an empty line.
enum { PART_SETTINGS = 0, PART_FILES = 1, PART_TAGS = 2 };

// A decimal number, optionally negative, with nothing around it, that fits a long.
bool parseLong(const std::string& text, long* value)
{
    // Twenty characters hold a sign and the 19 digits of the largest 64-bit number; anything
    // longer cannot fit.
    if (text.empty() || text.size() > 20) {
        return false;
    }
    size_t at = text[0] == '-' ? 1 : 0;
    // A "-" alone has no digits.
    if (at == text.size()) {
        return false;
    }
    long result = 0;
    for (; at < text.size(); ++at) {
        if (!installer::isAsciiDigit(text[at])) {
            return false;
        }
        int digit = text[at] - '0';
        // Tests before multiplying, as signed overflow is undefined. With a 64-bit long,
        // 922337203685477580 may still take the digit 7, which gives LONG_MAX, but not 8.
        if (result > (LONG_MAX - digit) / 10) {
            return false;
        }
        result = result * 10 + digit;
    }
    *value = text[0] == '-' ? -result : result;
    return true;
}

// Versions count from 1, so 0 and negative numbers are refused. The caller's value is left alone
// on failure.
bool parseVersion(const std::string& text, int* version)
{
    long value = 0;
    if (!parseLong(text, &value) || value < 1 || value > INT_MAX) {
        return false;
    }
    *version = static_cast<int>(value);
    return true;
}

// Takes off spaces and tabs only; a carriage return stays and makes a number invalid.
std::string trimBlanks(const std::string& text)
{
    std::string::size_type start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return std::string();
    }
    return text.substr(start, text.find_last_not_of(" \t") + 1 - start);
}

// Fills a tree it does not own, in one pass. It keeps the path as a bare pointer, so the path must
// outlive the reader, and the line count is not reset, so each reader serves for one text.
class ListReader {
public:
    ListReader(ADM_bkTree* tree, const char* path) : tree_(tree), path_(path) {}

    // Reads the whole text into the tree; false with problem() set when it is corrupt.
    bool read(const std::string& text);
    const std::string& problem() const { return problem_; }

private:
    bool readSetting(const std::string& line);
    bool readFile(const std::string& line);
    bool readTag(const std::string& line);
    // Returns false in every case, so that a caller can record the problem and leave in one
    // statement.
    bool fail(const char* what)
    {
        problem_ = formatText("Corrupt backup list %s, line %d: %s", path_, lineNumber_, what);
        return false;
    }

    ADM_bkTree* tree_;
    const char* path_;
    int lineNumber_ = 0;
    std::string problem_;
};

bool ListReader::read(const std::string& text)
{
    // Moves up by one at each empty line and so decides how the following lines are read.
    int part = PART_SETTINGS;
    bool entries = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        bool ended = end != std::string::npos;
        std::string line = text.substr(at, ended ? end - at : std::string::npos);
        at = ended ? end + 1 : text.size();
        ++lineNumber_;
        // The header is passed over before any check, so its version number does not matter. An
        // empty file never enters the loop and gives an empty tree.
        if (lineNumber_ == 1) {
            continue;
        }
        // Tested before the check for a missing line end, so the marker may be the very last bytes
        // of the file. What follows the marker is not read.
        if (part >= PART_TAGS && !line.empty() && line[0] == '-') {
            return true;
        }
        if (!ended) {
            return fail("the line is cut short");
        }
        if (line.empty()) {
            // The count may go past PART_TAGS; lines after further empty lines are still read as
            // tags.
            ++part;
            continue;
        }
        bool ok = part == PART_SETTINGS ? readSetting(line) : part == PART_FILES ? readFile(line) : readTag(line);
        if (!ok) {
            return false;
        }
        entries = entries || part != PART_SETTINGS;
    }
    // Files or tags without the marker mean that the end of the list is lost. Settings alone are
    // accepted. The line number is raised so that the message points to where the marker was
    // expected.
    if (entries) {
        ++lineNumber_;
        return fail("the list ends before its end marker");
    }
    return true;
}

// Lines without "=" and names other than the two known ones are skipped, not refused. Names match
// in upper or lower case.
bool ListReader::readSetting(const std::string& line)
{
    std::string::size_type equals = line.find('=');
    if (equals == std::string::npos) {
        return true;
    }
    std::string name = line.substr(0, equals);
    // If the name is all blanks, find_last_not_of returns npos, and npos + 1 is 0, so the whole
    // name is erased.
    name.erase(name.find_last_not_of(" \t") + 1);
    bool quota = installer::equalsIgnoringCase(name, "diskquota");
    bool maximum = installer::equalsIgnoringCase(name, "maxtags");
    if (!quota && !maximum) {
        return true;
    }
    long value = 0;
    // Only the tag maximum is held to INT_MAX, because it is stored as an int while the quota is a
    // long.
    if (!parseLong(trimBlanks(line.substr(equals + 1)), &value) || value < 0 || (maximum && value > INT_MAX)) {
        return fail(quota ? "the disk quota is not a number of kilobytes" : "the tag maximum is not a count");
    }
    if (quota) {
        tree_->diskQuota = value;
    } else {
        tree_->maxTags = static_cast<int>(value);
    }
    return true;
}

// Splits at the first four colons: "a:b/c:2:77:" has them at 1, 5, 7 and 10, which gives name "a",
// path "b/c", version 2, time 77 and an empty extra path. Nothing is added to the tree until every
// field has passed.
bool ListReader::readFile(const std::string& line)
{
    std::string::size_type cuts[4];
    std::string::size_type from = 0;
    for (auto& cut : cuts) {
        cut = line.find(':', from);
        if (cut == std::string::npos) {
            return fail("a file entry needs a name, a path, a version, a time and an extra path");
        }
        from = cut + 1;
    }
    ADM_bkFile file;
    file.name = line.substr(0, cuts[0]);
    file.path = line.substr(cuts[0] + 1, cuts[1] - cuts[0] - 1);
    std::string version = line.substr(cuts[1] + 1, cuts[2] - cuts[1] - 1);
    std::string modified = line.substr(cuts[2] + 1, cuts[3] - cuts[2] - 1);
    std::string extra = line.substr(cuts[3] + 1);
    // A tag item is written as name/version, so a "/" in the name would make the item ambiguous.
    if (file.name.empty() || file.name.find('/') != std::string::npos || file.path.empty()) {
        return fail("a file entry needs a name without '/' and a path");
    }
    // Tags find their files by name, so a name may stand for one file only.
    if (instADM_bk_findFile(tree_, file.name.c_str()) >= 0) {
        return fail("the file name is used twice");
    }
    if (!parseVersion(version, &file.version)) {
        return fail("the version is out of range");
    }
    if (!parseLong(modified, &file.modified)) {
        return fail("the modification time is not a number");
    }
    file.fullPath = installer::underServerRoot(tree_->serverRoot, file.path);
    // An empty last field means that there is no extra path, which is also how listText writes
    // such a file.
    file.hasExtraPath = !extra.empty();
    file.extraPath = extra;
    tree_->files.push_back(std::move(file));
    return true;
}

// Reads the time, then items that each end in ":", until a second ":" begins the comment. In
// "900:a/2::note" the time is 900, the item "a/2" ends at position 7, and the colon at 8 starts
// the comment "note".
bool ListReader::readTag(const std::string& line)
{
    std::string::size_type colon = line.find(':');
    ADM_bkTag tag;
    if (colon == std::string::npos || !parseLong(line.substr(0, colon), &tag.time)) {
        return fail("a tag must begin with its time");
    }
    std::string::size_type at = colon + 1;
    for (;;) {
        // The comment runs to the end of the line, so it may hold colons itself. A tag without
        // items, such as "900::note", comes here at once.
        if (at < line.size() && line[at] == ':') {
            tag.comment = line.substr(at + 1);
            break;
        }
        std::string::size_type end = line.find(':', at);
        if (end == std::string::npos) {
            return fail("a tag's items must end with \"::\"");
        }
        std::string item = line.substr(at, end - at);
        std::string::size_type slash = item.rfind('/');
        int index = slash == std::string::npos ? -1 : instADM_bk_findFile(tree_, item.substr(0, slash).c_str());
        if (index < 0) {
            return fail("a tag names a file that is not in the list");
        }
        // No copy can be newer than the file's current version, so a higher number marks the list
        // as corrupt.
        ADM_bkTagItem entry{index, 0};
        if (!parseVersion(item.substr(slash + 1), &entry.version)
            || entry.version > tree_->files[static_cast<size_t>(index)].version) {
            return fail("a tag names a version out of range");
        }
        tag.items.push_back(entry);
        at = end + 1;
    }
    tree_->tags.push_back(std::move(tag));
    return true;
}

// Must stay in step with ListReader, which reads this text back. A limit of 0 means no limit and
// gets no line.
std::string listText(const ADM_bkTree& tree)
{
    std::string text = rewrittenHeader;
    if (tree.diskQuota != 0) {
        text += formatText("DiskQuota=%ld\n", tree.diskQuota);
    }
    if (tree.maxTags != 0) {
        text += formatText("MaxTags=%d\n", tree.maxTags);
    }
    // Written even when there are no settings, because the reader counts empty lines to know which
    // part it is in.
    text += "\n";
    for (const ADM_bkFile& file : tree.files) {
        text += formatText("%s:%s:%d:%ld:", file.name.c_str(), file.path.c_str(), file.version, file.modified);
        text += file.hasExtraPath ? file.extraPath : std::string();
        text += "\n";
    }
    text += "\n";
    for (const ADM_bkTag& tag : tree.tags) {
        text += formatText("%ld:", tag.time);
        for (const ADM_bkTagItem& item : tag.items) {
            // The index becomes the file's name here and is looked up again on reading, so each
            // item must hold a valid index into the files.
            text += formatText("%s/%d:", tree.files[static_cast<size_t>(item.file)].name.c_str(), item.version);
        }
        // This colon follows the one that ended the last item and makes the "::" the reader looks
        // for.
        text += ":" + tag.comment + "\n";
    }
    text += endMarker;
    text += "\n";
    return text;
}

int writeWhole(const std::string& path, const std::string& text)
{
    // Cleared so that a failure that sets no errno is reported as EIO and not as some older error.
    errno = 0;
    installer::ReplacementFile file(path, 0644);
    // The replacement is committed only after the whole text has been written; any earlier failure
    // skips the commit.
    if (!file.isOpen() || !file.write(text) || !file.commit()) {
        return errno != 0 ? errno : EIO;
    }
    return 0;
}

// The list's bytes, at most kMaxBackupListBytes of them; false with errno set.
bool readList(const char* path, bool writable, std::string* text)
{
    struct stat info;
    // A list that will be changed is opened for writing too, so that missing permission shows at
    // loading and not after the backups are made.
    int fd = installer::openRegularFile(path, writable ? O_RDWR : O_RDONLY, 0666, &info);
    if (fd < 0) {
        return false;
    }
    char block[8192];
    bool ok = true;
    for (;;) {
        ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        // Checked before appending, so the text never grows beyond the limit, even if the file
        // grows while it is read.
        if (text->size() + static_cast<size_t>(got) > static_cast<size_t>(kMaxBackupListBytes)) {
            errno = EFBIG;
            ok = false;
            break;
        }
        text->append(block, static_cast<size_t>(got));
    }
    // close may change errno, and the caller needs the error of the read.
    int saved = errno;
    close(fd);
    errno = saved;
    return ok;
}

void setMessage(const char** message, const char* text)
{
    if (message != nullptr) {
        *message = text;
    }
}

}  // namespace

// The caller owns the returned tree and ends it with instADM_bk_done. On failure the result is
// null, errno is set, and a message is given if the caller passed a place for it.
ADM_bkTree* instADM_bk_initTree(const char* serverRoot, const char* listPath, int readOnly,
                                const char** message)
{
    setMessage(message, nullptr);
    if (listPath == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    std::string text;
    if (!readList(listPath, !readOnly, &text)) {
        int saved = errno;
        setMessage(message, saved == EFBIG
                                ? formatError("Backup list %s is larger than %ld bytes", listPath, kMaxBackupListBytes)
                                : formatError("Cannot open backup list %s (%s)", listPath, std::strerror(saved)));
        errno = saved;
        return nullptr;
    }
    auto tree = std::make_unique<ADM_bkTree>();
    tree->serverRoot = serverRoot != nullptr ? serverRoot : "";
    const char* slash = std::strrchr(listPath, '/');
    // "/srv/b/backups.conf" gives "/srv/b"; a bare file name gives the current directory.
    tree->backupDir = slash != nullptr && slash != listPath ? std::string(listPath, slash) : ".";
    tree->listPath = listPath;
    ListReader reader(tree.get(), listPath);
    if (!reader.read(text)) {
        setMessage(message, formatError("%s", reader.problem().c_str()));
        errno = EINVAL;
        return nullptr;
    }
    tree->changeCount = readOnly ? 0 : 1;
    return tree.release();
}

// Frees the tree on every path, also when writing fails, so it must not be used afterwards.
// Returns 0 or an error number; a null or unchanged tree gives 0.
int instADM_bk_done(ADM_bkTree* tree)
{
    std::unique_ptr<ADM_bkTree> owned(tree);
    if (tree == nullptr || tree->changeCount <= 1) {
        return 0;
    }
    return writeWhole(tree->listPath, listText(*tree));
}

// Does not look whether a list is already there. Returns 0 or an error number.
int instADM_bk_newConfFile(const char* directory, const char* name)
{
    if (directory == nullptr || name == nullptr) {
        return EINVAL;
    }
    return writeWhole(formatText("%s/%s", directory, name), newListText);
}

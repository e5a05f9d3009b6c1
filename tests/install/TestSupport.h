// Helpers for the installer's tests: fresh temporary folders, small file helpers, sample server
// roots with a recording createIndex, running a program, and running code without privileges.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace installtest {

// A fresh folder (mkdtemp) removed with everything in it when the object goes.
class TempDir {
public:
    // Where the folder may lie: under $TMPDIR (else /tmp), or where every user can reach it, for
    // tests that give up root: under /tmp, with mode 0755, whatever $TMPDIR and the checkout are.
    enum class Reach { Owner, Everyone };
    explicit TempDir(Reach reach = Reach::Owner);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644);
std::string readFile(const std::string& path);
// The lines of the file (none when it cannot be read), without their line ends.
std::vector<std::string> fileLines(const std::string& path);
bool exists(const std::string& path);
void makeDirectories(const std::string& path);
// Copies the program (a file) into `folder` with mode 0755 and returns the copy's path.
std::string copyProgram(const std::string& program, const std::string& folder);
// The names in a folder, without "." and "..", sorted.
std::vector<std::string> entries(const std::string& folder);

// A server root as the installer expects it: setup/, the system perl as bin/https/perl/perl and
// a createIndex that appends one line per run to bin/https/bin/calls.txt: the argument count,
// then each argument in square brackets; and one line per run to descriptors.txt beside it:
// the descriptors it was started with other than 0, 1 and 2, as "<number>=<target>" words.
class SampleServerRoot {
public:
    // Makes the root at `path` (the folder must not exist yet; its parents must).
    explicit SampleServerRoot(const std::string& path, bool withSetup = true, bool withPerl = true);
    const std::string& path() const { return path_; }
    // The lines that createIndex recorded, in order.
    std::vector<std::string> calls() const;
    // The descriptor lines that createIndex recorded, in order.
    std::vector<std::string> descriptors() const;
    // Makes createIndex end with this exit status after recording.
    void failCreateIndex(int status) const;

private:
    std::string path_;
};

// What one run of a program gave.
struct ProgramResult {
    int exitStatus = -1;  // the exit code, or -1 when it did not exit normally
    bool timedOut = false;  // it was still running after a minute and was killed
    std::string standardOutput;
    std::string standardError;
};

// Runs the program (a path) with the arguments in `directory` (empty: the current one). It gets
// no descriptor but its standard streams, so that whatever a program it starts inherits comes
// from it. A program that hangs is killed after a minute.
ProgramResult runCapturing(const std::vector<std::string>& argv, const std::string& directory = "");

// Whether this process runs as root.
bool runningAsRoot();

// Runs `work` in a forked child and returns the text it produced, or "timed out" when it had not
// ended after a minute (the child is killed then), so that a call that blocks fails the test.
std::string runInChild(const std::function<std::string()>& work);

// Runs `work` in a forked child that has given up root for nobody (setgroups, setgid, setuid)
// and returns the text it produced. Only meaningful when running as root.
std::string runWithoutPrivileges(const std::function<std::string()>& work);

// The descriptors of this process that a program it starts would inherit (not close-on-exec).
std::set<int> inheritableDescriptors();

// Writes a perl script that writes into the file named by its first argument the numbers of the
// descriptors it was started with, one a line.
void writeDescriptorLister(const std::string& path);

// Runs `work` in a forked child (as runInChild) whose files may not grow past `limit` bytes
// (writes beyond it fail with EFBIG, as on a full disk) and returns what it returned; the int form
// gives -1 when the child gave no number.
std::string withFileSizeLimit(unsigned long limit, const std::function<std::string()>& work);
int withFileSizeLimit(unsigned long limit, const std::function<int()>& work);

// A loopback TCP port that nothing listens on right now.
int freeLoopbackPort();

// The uid and gid of nobody.
uid_t nobodyUid();
gid_t nobodyGid();

}  // namespace installtest

/*
 * Gives installer tests their throwaway folders, file helpers and sample server root, and runs
 * programs or functions in child processes. Programs are forked and executed with their output
 * sent to files, while functions run in a forked copy of the test that sends its text back through
 * a pipe. Both ways share one time limit and one waiting routine, so a hang becomes a failed test.
 * Small file helpers report most failures by an empty result or not at all, so callers check the
 * outcome.
 */
#include "TestSupport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace installtest {

namespace {

// Works depth first, since rmdir takes only empty folders. lstat makes a symbolic link count as
// itself, so the link is unlinked and its target is left alone. Errors are ignored: cleanup
// removes what it can.
void removeTree(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        // Tests may take away their own write permission on a folder, for example with mode 0555;
        // without this an ordinary user could not delete its entries.
        chmod(path.c_str(), 0700);
        for (const std::string& name : entries(path)) {
            removeTree(path + "/" + name);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

const auto childDeadline = std::chrono::minutes(1);

// Waits for the child until the deadline; kills it when it is still running then. Returns the
// wait status, or -1 when it was killed for running too long.
int waitUntilDeadline(pid_t child, std::chrono::steady_clock::time_point deadline)
{
    int status = 0;
    for (;;) {
        // The child is asked for before the clock is read, so one that has already ended still
        // gives its real status when the deadline has passed.
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            return status;
        }
        // Any other error, such as no such child, gives the same -1 as a timeout.
        if (done < 0 && errno != EINTR) {
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends soon; it reaps the child, which
            // would otherwise stay behind as a zombie.
            waitpid(child, &status, 0);
            return -1;
        }
        usleep(5000);
    }
}

// Reads until the writer closes or the deadline passes; false on the deadline.
bool readUntilDeadline(int fd, std::string* text, std::chrono::steady_clock::time_point deadline)
{
    char buffer[4096];
    for (;;) {
        // The time left is worked out anew in each round, so a writer that sends a byte now and
        // then cannot stretch the limit. The cast drops fractions: 0.4 ms left counts as 0 and
        // ends the wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd wanted{fd, POLLIN, 0};
        int ready = poll(&wanted, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means that all write ends are closed. A read error also ends the text here and
        // counts as a normal end.
        if (got <= 0) {
            return true;
        }
        text->append(buffer, static_cast<size_t>(got));
    }
}

// Lists, as "<number>=<target>" words on one line appended to the file named by $out, the
// descriptors the script was started with other than 0, 1 and 2 (the listing's own descriptor
// is closed again before the targets are read, so it drops out).
const char* const descriptorListingPerl =
    "opendir(my $fdDir, '/proc/self/fd') or die;\n"
    "my @fdNumbers = sort { $a <=> $b } grep { /^\\d+$/ && $_ > 2 } readdir($fdDir);\n"
    "closedir($fdDir);\n"
    "my @fdWords;\n"
    "for my $fd (@fdNumbers) { my $to = readlink(\"/proc/self/fd/$fd\"); push @fdWords, \"$fd=$to\" if defined $to; }\n"
    "open(my $fdOut, '>>', $out) or die; print $fdOut join(' ', @fdWords), \"\\n\"; close($fdOut);\n";

}  // namespace

TempDir::TempDir(Reach reach)
{
    const char* base = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty is treated as unset.
    std::string folder = reach == Reach::Everyone ? "/tmp" : std::string(base && *base ? base : "/tmp");
    std::string pattern = folder + "/ssjsdb-install-test.XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable buffer with its own terminating
    // zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = name.data();
    // mkdtemp creates the folder with mode 0700, which would shut out a test that has become
    // nobody.
    if (reach == Reach::Everyone && chmod(path_.c_str(), 0755) != 0) {
        throw std::runtime_error("chmod failed");
    }
}

TempDir::~TempDir()
{
    removeTree(path_);
}

void writeFile(const std::string& path, const std::string& text, mode_t mode)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // chmod sets the mode exactly, whatever the umask is, and also on a file that was there
    // before. A failed write is not reported; the caller sees it when reading back.
    chmod(path.c_str(), mode);
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened gives the same empty string as an empty file; use exists() to
    // tell them apart.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path)
{
    // lstat does not follow links, so a link that leads nowhere exists too.
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

void makeDirectories(const std::string& path)
{
    // The mode is set outright, so that a strict umask does not keep other users out.
    auto make = [](const std::string& folder) {
        // Only a folder made here gets the mode; one that was already there keeps its own.
        // Failures are passed over, since most parents exist already.
        if (mkdir(folder.c_str(), 0755) == 0) {
            chmod(folder.c_str(), 0755);
        }
    };
    // The search starts at 1 to skip the leading slash: "/a/b" makes "/a" and then "/a/b".
    std::string::size_type slash = path.find('/', 1);
    while (slash != std::string::npos) {
        make(path.substr(0, slash));
        slash = path.find('/', slash + 1);
    }
    make(path);
}

std::string copyProgram(const std::string& program, const std::string& folder)
{
    std::string::size_type slash = program.rfind('/');
    std::string copy = folder + "/" + (slash == std::string::npos ? program : program.substr(slash + 1));
    writeFile(copy, readFile(program), 0755);
    // writeFile and readFile stay silent on failure, so an empty copy is the sign that either went
    // wrong. An empty source file is therefore refused too.
    if (readFile(copy).empty()) {
        throw std::runtime_error("could not copy " + program);
    }
    return copy;
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list.
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                names.push_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    // readdir returns names in no fixed order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

SampleServerRoot::SampleServerRoot(const std::string& path, bool withSetup, bool withPerl) : path_(path)
{
    makeDirectories(path + "/bin/https/bin");
    if (withSetup) {
        makeDirectories(path + "/setup");
    }
    if (withPerl) {
        makeDirectories(path + "/bin/https/perl");
        // symlink refuses a name that is taken, so building a second root over a first one with
        // perl throws.
        if (symlink(SYSTEM_PERL, (path + "/bin/https/perl/perl").c_str()) != 0) {
            throw std::runtime_error("symlink failed");
        }
    }
    // Both logs are written before the script exits, so failing runs are recorded as well. The
    // exit status comes from the status file if there is one, else from CREATEINDEX_STATUS, else
    // it is 0.
    writeFile(path + "/bin/https/bin/createIndex",
              "use FindBin;\n"
              "open(my $f, '>>', \"$FindBin::Bin/calls.txt\") or die;\n"
              "print $f scalar(@ARGV), join('', map { \"[$_]\" } @ARGV), \"\\n\";\n"
              "close($f);\n"
              "my $out = \"$FindBin::Bin/descriptors.txt\";\n" +
                  std::string(descriptorListingPerl) +
              "exit(($ENV{CREATEINDEX_STATUS} // 0) + 0) unless -e \"$FindBin::Bin/status\";\n"
              "open(my $s, '<', \"$FindBin::Bin/status\"); my $n = <$s>; exit($n + 0);\n",
              0755);
}

std::vector<std::string> fileLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(path));
    std::string line;
    // A last line without a line end still counts as a line, and an empty file gives none.
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> SampleServerRoot::calls() const
{
    return fileLines(path_ + "/bin/https/bin/calls.txt");
}

std::vector<std::string> SampleServerRoot::descriptors() const
{
    return fileLines(path_ + "/bin/https/bin/descriptors.txt");
}

void SampleServerRoot::failCreateIndex(int status) const
{
    writeFile(path_ + "/bin/https/bin/status", std::to_string(status));
}

// Output goes to files instead of pipes, so a program that prints a lot never blocks on a full
// pipe and the parent has only to wait.
ProgramResult runCapturing(const std::vector<std::string>& argv, const std::string& directory)
{
    // Also for a caller that gave up root, which may not reach $TMPDIR.
    TempDir capture(TempDir::Reach::Everyone);
    std::string outPath = capture / "stdout";
    std::string errPath = capture / "stderr";
    pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // The three descriptors are close-on-exec, but dup2 clears that flag on its copies, so
        // just 0, 1 and 2 reach the program.
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out < 0 || err < 0 || none < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(none, 0) < 0) {
            _exit(126);
        }
        // Whatever this process inherited from its own parent stays here.
        if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
            // Used when close_range fails, for example on a kernel that lacks the call or the
            // flag. Numbers that are not open make fcntl fail, which does no harm.
            for (int fd = 3; fd < 1024; ++fd) {
                fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
        }
        // The change of directory comes before execv, so a relative program path is looked up from
        // the new directory.
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        std::vector<char*> words;
        for (const std::string& word : argv) {
            words.push_back(const_cast<char*>(word.c_str()));
        }
        words.push_back(nullptr);
        // execv does not search PATH and returns only on failure. argv must hold at least the
        // program.
        execv(words[0], words.data());
        // _exit skips the exit handlers and buffers copied from the test process, which must run
        // only in the parent.
        _exit(127);
    }
    int status = waitUntilDeadline(child, std::chrono::steady_clock::now() + childDeadline);
    ProgramResult result;
    result.timedOut = status == -1;
    // A program ended by a signal gives -1 here with timedOut false, which tells a crash from a
    // hang.
    result.exitStatus = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    result.standardOutput = readFile(outPath);
    result.standardError = readFile(errPath);
    return result;
}

int freeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = inet_addr("127.0.0.1");
    // The port in the zeroed address is 0, which asks the kernel to pick a free one; getsockname
    // then reads which it was. Nothing holds the port after the close.
    bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
    socklen_t size = sizeof where;
    getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size);
    close(fd);
    return ntohs(where.sin_port);
}

bool runningAsRoot()
{
    return geteuid() == 0;
}

uid_t nobodyUid()
{
    const passwd* entry = getpwnam("nobody");
    return entry ? entry->pw_uid : 65534;
}

gid_t nobodyGid()
{
    const passwd* entry = getpwnam("nobody");
    return entry ? entry->pw_gid : 65534;
}

namespace {

// The child runs the work and writes its text into a pipe; the parent reads to the end and then
// reaps the child. A child killed by a signal while working sends nothing, so its caller gets an
// empty string.
std::string runForked(const std::function<std::string()>& work, bool dropPrivileges)
{
    int channel[2];
    // Close-on-exec keeps the pipe out of programs that the work starts; one that outlived the
    // child would hold the write end open and delay the end of the text.
    if (pipe2(channel, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    uid_t uid = nobodyUid();
    gid_t gid = nobodyGid();
    pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        close(channel[0]);
        std::string text;
        // The order matters: after setuid the process no longer has the right to change its
        // groups. The last test catches a nobody entry that maps to uid 0.
        if (dropPrivileges &&
            (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0)) {
            text = "could not drop privileges";
        } else {
            // Nothing may leave the child but its text: the test framework would go on here.
            try {
                text = work();
            } catch (const std::exception& error) {
                text = std::string("exception: ") + error.what();
            } catch (...) {
                text = "exception";
            }
        }
        ssize_t ignored = write(channel[1], text.data(), text.size());
        (void)ignored;
        close(channel[1]);
        _exit(0);
    }
    // While the parent held its own write end, the read below would never see the end of the text.
    close(channel[1]);
    auto deadline = std::chrono::steady_clock::now() + childDeadline;
    std::string text;
    // Reading comes before waiting because a text larger than the pipe's buffer blocks the child
    // in write until someone reads it.
    bool ended = readUntilDeadline(channel[0], &text, deadline);
    close(channel[0]);
    if (!ended) {
        kill(child, SIGKILL);
    }
    // The wait runs even after a kill, so that the child is reaped. Both steps share one deadline,
    // so together they get a minute, not two.
    if (waitUntilDeadline(child, deadline) == -1 || !ended) {
        return "timed out";
    }
    return text;
}

}  // namespace

std::string runInChild(const std::function<std::string()>& work)
{
    return runForked(work, false);
}

std::string runWithoutPrivileges(const std::function<std::string()>& work)
{
    return runForked(work, true);
}

std::string withFileSizeLimit(unsigned long limit, const std::function<std::string()>& work)
{
    return runInChild([limit, &work] {
        // The default action of SIGXFSZ ends the process; once it is ignored, the write fails with
        // EFBIG and the code under test can handle it.
        signal(SIGXFSZ, SIG_IGN);
        // The hard limit is lowered too, and an ordinary process cannot raise it again, so this
        // has to happen in a child. The limit covers files, not the pipe that carries the result.
        struct rlimit size = {limit, limit};
        return setrlimit(RLIMIT_FSIZE, &size) == 0 ? work() : std::string("setrlimit failed");
    });
}

int withFileSizeLimit(unsigned long limit, const std::function<int()>& work)
{
    // Naming the function type selects the text form above, not this one again.
    std::string outcome = withFileSizeLimit(limit, std::function<std::string()>([&work] {
        return std::to_string(work());
    }));
    char* end = nullptr;
    long number = std::strtol(outcome.c_str(), &end, 10);
    // The whole text must be a number: "12" gives 12, while "timed out" and an empty text give -1.
    // Work that itself returns -1 looks the same as a failure.
    return !outcome.empty() && *end == '\0' ? static_cast<int>(number) : -1;
}

std::set<int> inheritableDescriptors()
{
    std::set<int> found;
    for (const std::string& name : entries("/proc/self/fd")) {
        int fd = std::atoi(name.c_str());
        // The listing includes the descriptor that entries() had open on the folder. It is closed
        // by now, so fcntl fails and it drops out.
        int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            found.insert(fd);
        }
    }
    return found;
}

void writeDescriptorLister(const std::string& path)
{
    // The listing code expects $out to be set, so the script takes it from its first argument.
    writeFile(path, std::string("my $out = $ARGV[0];\n") + descriptorListingPerl, 0755);
}

}  // namespace installtest

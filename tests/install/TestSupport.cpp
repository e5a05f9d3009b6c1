#include "TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace installtest {

namespace {

void removeTree(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        chmod(path.c_str(), 0700);
        for (const std::string& name : entries(path)) {
            removeTree(path + "/" + name);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

std::string readDescriptor(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

}  // namespace

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ssjsdb-install-test.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = name.data();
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
    chmod(path.c_str(), mode);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

void makeDirectories(const std::string& path)
{
    std::string::size_type slash = path.find('/', 1);
    while (slash != std::string::npos) {
        mkdir(path.substr(0, slash).c_str(), 0755);
        slash = path.find('/', slash + 1);
    }
    mkdir(path.c_str(), 0755);
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                names.push_back(entry->d_name);
            }
        }
        closedir(dir);
    }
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
        if (symlink(SYSTEM_PERL, (path + "/bin/https/perl/perl").c_str()) != 0) {
            throw std::runtime_error("symlink failed");
        }
    }
    writeFile(path + "/bin/https/bin/createIndex",
              "use FindBin;\n"
              "open(my $f, '>>', \"$FindBin::Bin/calls.txt\") or die;\n"
              "print $f scalar(@ARGV), join('', map { \"[$_]\" } @ARGV), \"\\n\";\n"
              "close($f);\n"
              "exit(($ENV{CREATEINDEX_STATUS} // 0) + 0) unless -e \"$FindBin::Bin/status\";\n"
              "open(my $s, '<', \"$FindBin::Bin/status\"); my $n = <$s>; exit($n + 0);\n",
              0755);
}

std::vector<std::string> SampleServerRoot::calls() const
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(path_ + "/bin/https/bin/calls.txt"));
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

void SampleServerRoot::failCreateIndex(int status) const
{
    writeFile(path_ + "/bin/https/bin/status", std::to_string(status));
}

ProgramResult runCapturing(const std::vector<std::string>& argv, const std::string& directory)
{
    TempDir capture;
    std::string outPath = capture / "stdout";
    std::string errPath = capture / "stderr";
    pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int none = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || none < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(none, 0) < 0) {
            _exit(126);
        }
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        std::vector<char*> words;
        for (const std::string& word : argv) {
            words.push_back(const_cast<char*>(word.c_str()));
        }
        words.push_back(nullptr);
        execv(words[0], words.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProgramResult result;
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.standardOutput = readFile(outPath);
    result.standardError = readFile(errPath);
    return result;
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

std::string runWithoutPrivileges(const std::function<std::string()>& work)
{
    int channel[2];
    if (pipe(channel) != 0) {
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
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0) {
            text = "could not drop privileges";
        } else {
            text = work();
        }
        ssize_t ignored = write(channel[1], text.data(), text.size());
        (void)ignored;
        close(channel[1]);
        _exit(0);
    }
    close(channel[1]);
    std::string text = readDescriptor(channel[0]);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return text;
}

}  // namespace installtest

/*
 * Starts a program with posix_spawn and blocks until it ends, passing the caller's words through
 * unchanged.
 */
#include "ProgramRunner.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace installer {

int runProgram(const std::vector<std::string>& argv)
{
    if (argv.empty()) {
        return -1;
    }
    std::vector<char*> words;
    words.reserve(argv.size() + 1);
    for (const std::string& word : argv) {
        words.push_back(const_cast<char*>(word.c_str()));
    }
    // posix_spawn finds the end of the arguments by this null pointer, hence the extra reserved
    // slot.
    words.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, words[0], nullptr, nullptr, words.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // A signal may interrupt the wait, so EINTR means waiting again.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

}  // namespace installer

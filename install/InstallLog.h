// The installation log: one per process. Each line is the component in square brackets, the
// level, the message and a line end, appended one line at a time (the file is opened and
// closed around every line).
#pragma once

#include <optional>
#include <string>

class InstallLog {
public:
    // Opens the log at `path` unless the path is null or a log is already open in the process:
    // writes one line end (an empty line between runs) and keeps the path. When the file cannot
    // be opened for appending there is no log and isValid() is false; that is not an error. A
    // symbolic link, a pipe or a device at the path is never opened for a line: no log either.
    explicit InstallLog(const char* path);

    // Closes the process's log, whichever object opened it.
    ~InstallLog();

    InstallLog(const InstallLog&) = delete;
    InstallLog& operator=(const InstallLog&) = delete;

    // 1 when this object opened the log, else 0.
    int isValid() const { return valid_; }

    // Appends "[component] level message\n" to the open log; nothing when no log is open (for
    // any object) or the file cannot be opened.
    void logMessage(const char* level, const char* component, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // Logs "Log starts " and the local time in ctime's form at level "Info".
    void logTime(const char* component);

private:
    int valid_;
    static std::optional<std::string> _logFile;
};

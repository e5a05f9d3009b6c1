#include "InstallLog.h"

#include "RegularFile.h"
#include "ReplacementFile.h"
#include "TextFormat.h"

#include <cstdarg>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

std::optional<std::string> InstallLog::_logFile;

namespace {

// A link planted at the log's path is not followed (as root it would let anyone append to any
// file), and a pipe there does not stop the installer: such a path gives no log.
bool appendToFile(const std::string& path, const std::string& text)
{
    int fd = installer::openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (fd < 0) {
        return false;
    }
    bool written = installer::writeAll(fd, text);
    return close(fd) == 0 && written;
}

}  // namespace

InstallLog::InstallLog(const char* path) : valid_(0)
{
    if (path == nullptr || _logFile) {
        return;
    }
    if (!appendToFile(path, "\n")) {
        return;
    }
    _logFile = path;
    valid_ = 1;
}

InstallLog::~InstallLog()
{
    _logFile.reset();
}

void InstallLog::logMessage(const char* level, const char* component, const char* format, ...)
{
    if (!_logFile) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::string message = installer::vformatText(format, args);
    va_end(args);
    std::string line = installer::formatText("[%s] %s ", component ? component : "", level ? level : "");
    appendToFile(*_logFile, line + message + "\n");
}

void InstallLog::logTime(const char* component)
{
    std::time_t now = std::time(nullptr);
    char text[256] = "";
    if (ctime_r(&now, text) == nullptr) {
        text[0] = '\0';
    }
    std::string when = text;
    if (!when.empty() && when.back() == '\n') {
        when.pop_back();
    }
    logMessage("Info", component, "Log starts %s", when.c_str());
}

#include "InstallLog.h"

#include "TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

std::optional<std::string> InstallLog::_logFile;

namespace {

bool appendToFile(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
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

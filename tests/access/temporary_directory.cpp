/*
 * Creates a uniquely named directory on construction and deletes its whole tree on destruction.
 */
#include "temporary_directory.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

TemporaryDirectory::TemporaryDirectory()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ssjsdb-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X characters in place, so it needs a writable, terminated copy.
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot make a temporary directory from " + pattern);
    path_ = buffer.data();
}

TemporaryDirectory::~TemporaryDirectory()
{
    // Receives a removal error that would otherwise throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

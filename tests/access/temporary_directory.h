// A fresh directory of the tests' own, removed with everything in it when the object goes.
#ifndef SSJSDB_TESTS_TEMPORARY_DIRECTORY_H
#define SSJSDB_TESTS_TEMPORARY_DIRECTORY_H

#include <string>

class TemporaryDirectory {
public:
    // Made with mkdtemp under $TMPDIR (else /tmp); throws std::runtime_error when it cannot be.
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

#endif

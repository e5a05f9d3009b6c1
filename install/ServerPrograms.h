// Running the server's own perl scripts (createIndex, makeScript) under a server root.
#pragma once

#include <string>
#include <vector>

namespace installer {

// The server root as it is handed to the server's programs: a root beginning with '-' gets "./"
// before it, so that neither perl nor the script takes it for options.
std::string rootForPrograms(const char* root);

// Runs the server's perl, "<root>/bin/https/perl/perl", on "<root>/<script>" with the
// arguments, each a word of its own with no shell in between, and waits for it (`root` as
// rootForPrograms gives it). Returns the wait status, or -1 when perl could not be started.
int runServerPerl(const std::string& root, const std::string& script, const std::vector<std::string>& arguments);

}  // namespace installer

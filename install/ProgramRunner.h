// Starting the server's own programs: each argument is one word handed to the program as it
// stands, with no command interpreter in between, and the run is waited for.
#pragma once

#include <string>
#include <vector>

namespace installer {

// Runs argv[0] (a path; no search of PATH) with the arguments argv, in the current working
// directory and environment, with the standard streams inherited, and waits for it. Returns the
// wait status as waitpid gives it, or -1 when the program could not be started (nothing is
// printed then).
int runProgram(const std::vector<std::string>& argv);

}  // namespace installer

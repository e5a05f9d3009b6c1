// The installer's command line: ssjsdb-install -f <script> [-l <log>] [-r].
#pragma once

// Runs the installation that the command line asks for and returns the exit status: 0 after
// the success text, 1 on every failure. Every text goes to standard error and the log.
int runInstaller(int argc, char** argv);

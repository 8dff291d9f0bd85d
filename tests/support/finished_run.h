// Runs a program to its end and keeps what it printed: for tests of command-line programs.
#pragma once

#include <string>
#include <vector>

namespace tlg::test {

struct FinishedRun {
    int status = -1; // the exit status; -1 when the program did not end by itself
    std::string out, err;
};

// Runs argv[0] (a path; no PATH search) with the arguments, standard input from /dev/null,
// in directory (empty: this one). environment holds NAME=VALUE entries: they replace this
// process's environment when inheritEnvironment is false, else they are set on top of it.
FinishedRun RunToEnd(const std::vector<std::string>& argv,
                     const std::vector<std::string>& environment = {},
                     const std::string& directory = "", bool inheritEnvironment = true);

// The same in this directory and environment, with standard input reading input, in a
// session of its own: the program has no controlling terminal to ask instead.
FinishedRun RunToEndWithInput(const std::vector<std::string>& argv, const std::string& input);

// The texts as exec and posix_spawn take them: pointers into texts, ending with a null one.
// They stay valid while texts is neither changed nor gone.
std::vector<char*> ExecPointers(std::vector<std::string>& texts);

} // namespace tlg::test

#include "tests/support/finished_run.h"

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tlg::test {

namespace {

std::string NameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// Runs argv as RunToEnd does, with standard input from the file input, and its output in
// outputs; with ownSession, in a session of its own, without a controlling terminal.
FinishedRun Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                const std::string& directory, bool inheritEnvironment, const std::string& input,
                bool ownSession, const TempDir& outputs) {
    const std::string out = outputs / "stdout", err = outputs / "stderr";
    std::vector<std::string> arguments = argv, variables;
    // An inherited variable that the caller sets again gives way to the caller's value.
    if (inheritEnvironment)
        for (char** entry = environ; *entry; ++entry) {
            const std::string name = NameOf(*entry);
            bool replaced = false;
            for (const std::string& given : environment)
                replaced = replaced || NameOf(given) == name;
            if (!replaced) variables.emplace_back(*entry);
        }
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> argumentPointers = ExecPointers(arguments);
    std::vector<char*> variablePointers = ExecPointers(variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    FinishedRun run;
    pid_t pid;
    if (posix_spawn(&pid, argumentPointers[0], &actions, &attributes, argumentPointers.data(),
                    variablePointers.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

} // namespace

FinishedRun RunToEnd(const std::vector<std::string>& argv,
                     const std::vector<std::string>& environment, const std::string& directory,
                     bool inheritEnvironment) {
    const TempDir outputs;
    return Run(argv, environment, directory, inheritEnvironment, "/dev/null", false, outputs);
}

FinishedRun RunToEndWithInput(const std::vector<std::string>& argv, const std::string& input) {
    const TempDir outputs;
    outputs.WriteFile("stdin", input);
    // Without a terminal, what the program would ask the terminal (a passphrase) it reads
    // from its standard input.
    return Run(argv, {}, "", true, outputs / "stdin", true, outputs);
}

std::vector<char*> ExecPointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace tlg::test

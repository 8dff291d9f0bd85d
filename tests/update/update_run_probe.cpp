// Runs one update in the current directory against the locator named on the command line:
// update_run_probe HOST PORT. The kill test starts it as a process of its own and kills it.
#include "update/locator.h"
#include "update/update_run.h"

#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    SetLocatorSettings({argv[1], std::stoi(argv[2]), 5000});
    RunUpdate(nullptr);
    return 0;
}

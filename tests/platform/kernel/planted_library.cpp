// A stand-in for a library that a server planted in the installation folder: when anything
// loads it, it leaves the file "planted-library-ran" in the current folder.
#include <cstdio>

namespace {

__attribute__((constructor)) void mark_loaded() {
    if (std::FILE* file = std::fopen("planted-library-ran", "w")) std::fclose(file);
}

} // namespace

extern "C" int tlg_planted_library() {
    return 1;
}

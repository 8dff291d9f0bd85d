// rand_s of win32/crt.h: the kernel's secure random numbers.
#include "win32/crt.h"

#include <cerrno>
#include <sys/random.h>

int rand_s(unsigned int* value) {
    if (!value) return EINVAL;
    // Four bytes from the kernel's pool come whole once it is initialised; until then (early
    // boot) getrandom waits for it rather than give guessable bytes.
    while (::getrandom(value, sizeof *value, 0) != static_cast<ssize_t>(sizeof *value))
        if (errno != EINTR) return errno;
    return 0;
}

// Makes file permissions bind the calling thread even when the tests run as root (the CI
// does): while an object lives, the thread lacks the capabilities that override them.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tlg::test {

class PermissionsApply {
public:
    PermissionsApply() { set_overrides(false); }
    ~PermissionsApply() { set_overrides(true); }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

private:
    static void set_overrides(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0) return;
        const unsigned overrides =
            (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        data[0].effective = on ? data[0].effective | (data[0].permitted & overrides)
                               : data[0].effective & ~overrides;
        ::syscall(SYS_capset, &header, data);
    }
};

} // namespace tlg::test

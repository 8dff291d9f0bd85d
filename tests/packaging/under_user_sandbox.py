#!/usr/bin/python3
"""under_user_sandbox.py UNIT PROGRAM [ARGUMENT...]

Runs PROGRAM under the sandbox that the user unit UNIT asks for, the way systemd applies it
with seccomp, so that a test shows the program still works there without a user manager:
NoNewPrivileges=; SystemCallFilter= (allow and deny lists of system calls and @groups, expanded
by systemd-analyze; any other call kills the process, as systemd's default does);
RestrictAddressFamilies= (a socket of another family fails with EAFNOSUPPORT);
MemoryDenyWriteExecute= (a mapping both writable and executable, or making memory executable
afterwards, fails with EPERM); RestrictSUIDSGID= (setting the set-user-ID or set-group-ID bit
fails with EPERM); UMask=. LockPersonality=, RestrictRealtime= and RestrictNamespaces= stop
only calls that a working updater never makes, and are not copied.
"""
import errno
import os
import re
import socket
import stat
import subprocess
import sys

import seccomp


def unit_settings(path):
    settings = {}
    for line in open(path, encoding="utf-8"):
        match = re.match(r"^([A-Za-z]+)=(.*)$", line.strip())
        if match:
            settings.setdefault(match.group(1), []).append(match.group(2))
    return settings


def syscall_groups():
    groups, current = {}, None
    listing = subprocess.run(["systemd-analyze", "syscall-filter"], check=True,
                             capture_output=True, text=True).stdout
    for line in listing.splitlines():
        if line.startswith("@"):
            current = groups.setdefault(line.strip(), [])
        elif current is not None and line.strip() and not line.strip().startswith("#"):
            current.append(line.strip())
    return groups


def expand(names, groups, seen=None):
    seen = set() if seen is None else seen
    calls = set()
    for name in names:
        if name.startswith("@"):
            if name not in seen:
                seen.add(name)
                calls |= expand(groups[name], groups, seen)
        else:
            calls.add(name)
    return calls


def allow(sandbox, call, *conditions):
    try:
        sandbox.add_rule(seccomp.ALLOW, call, *conditions)
    except (RuntimeError, ValueError):
        pass  # not a system call of this architecture


def main():
    unit, program = sys.argv[1], sys.argv[2:]
    settings = unit_settings(unit)
    groups = syscall_groups()
    # Allow lists add up, and a deny list ("~...") takes its calls out of them.
    allowed, denied = expand(["@default"], groups), set()
    for value in settings.get("SystemCallFilter", []):
        if value.startswith("~"):
            denied |= expand(value[1:].split(), groups)
        else:
            allowed |= expand(value.split(), groups)
    allowed -= denied
    families = [getattr(socket, name) for value in settings.get("RestrictAddressFamilies", [])
                for name in value.split()]
    deny_write_execute = settings.get("MemoryDenyWriteExecute", ["no"])[-1] == "yes"
    deny_suid = settings.get("RestrictSUIDSGID", ["no"])[-1] == "yes"

    # Calls whose arguments the rules below look at are left out of the plain allow list.
    special = {"socket", "mmap", "mmap2", "mprotect", "pkey_mprotect", "shmat", "chmod",
               "fchmod", "fchmodat"}
    sandbox = seccomp.SyscallFilter(defaction=seccomp.KILL_PROCESS)
    for call in sorted(allowed - special):
        allow(sandbox, call)
    if "socket" in allowed:
        if families:
            for family in families:
                allow(sandbox, "socket", seccomp.Arg(0, seccomp.EQ, family))
            for family in range(1, 46):
                if family not in families:
                    sandbox.add_rule(seccomp.ERRNO(errno.EAFNOSUPPORT), "socket",
                                     seccomp.Arg(0, seccomp.EQ, family))
        else:
            allow(sandbox, "socket")
    write_execute = 0x2 | 0x4  # PROT_WRITE | PROT_EXEC
    for call in ("mmap", "mmap2"):
        if call not in allowed:
            continue
        if deny_write_execute:
            for protection in (0, 0x2, 0x4):
                allow(sandbox, call, seccomp.Arg(2, seccomp.MASKED_EQ, write_execute, protection))
            sandbox.add_rule(seccomp.ERRNO(errno.EPERM), call,
                             seccomp.Arg(2, seccomp.MASKED_EQ, write_execute, write_execute))
        else:
            allow(sandbox, call)
    for call in ("mprotect", "pkey_mprotect"):
        if call not in allowed:
            continue
        if deny_write_execute:
            allow(sandbox, call, seccomp.Arg(2, seccomp.MASKED_EQ, 0x4, 0))
            sandbox.add_rule(seccomp.ERRNO(errno.EPERM), call,
                             seccomp.Arg(2, seccomp.MASKED_EQ, 0x4, 0x4))
        else:
            allow(sandbox, call)
    if "shmat" in allowed:
        allow(sandbox, "shmat")
    set_id = stat.S_ISUID | stat.S_ISGID
    for call, mode_argument in (("chmod", 1), ("fchmod", 1), ("fchmodat", 2)):
        if call not in allowed:
            continue
        if deny_suid:
            allow(sandbox, call, seccomp.Arg(mode_argument, seccomp.MASKED_EQ, set_id, 0))
            for bits in (stat.S_ISUID, stat.S_ISGID, set_id):
                sandbox.add_rule(seccomp.ERRNO(errno.EPERM), call,
                                 seccomp.Arg(mode_argument, seccomp.MASKED_EQ, set_id, bits))
        else:
            allow(sandbox, call)

    umask = settings.get("UMask")
    if umask:
        os.umask(int(umask[-1], 8))
    # libseccomp sets no_new_privs before it loads the filter (NoNewPrivileges=yes).
    sandbox.load()
    os.execv(program[0], program)


main()

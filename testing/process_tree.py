"""Process trees, read from /proc: a program and everything it started."""

import os
import signal
import time


def stat_fields(pid):
    """The fields of /proc/PID/stat after the command name (state is [0]), or None."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            text = f.read()
    except OSError:
        return None
    return text[text.rindex(")") + 2 :].split()


def descendants(ancestor):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        fields = stat_fields(int(entry))
        if fields:
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, pending = [], [ancestor]
    while pending:
        for child in children.get(pending.pop(), []):
            found.append(child)
            pending.append(child)
    return found


def memory_kib(pids):
    """Summed PSS, and summed private dirty memory, of the processes `pids`,
    in KiB. PSS counts a library page that other processes map too only in
    part, so it drops while another program of the same engine runs on the
    machine; private dirty memory (heaps, mostly) does not, which tells
    growth from that."""
    pss = private = 0
    for pid in pids:
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        pss += int(line.split()[1])
                    elif line.startswith("Private_Dirty:"):
                        private += int(line.split()[1])
        except OSError:
            pass  # gone meanwhile, or a zombie
    return pss, private


def tree_cpu_ticks(probe_pid):
    """User + system time of the tree, with that of its reaped children."""
    total = 0
    for pid in descendants(probe_pid):
        fields = stat_fields(pid)
        if fields:
            total += sum(int(value) for value in fields[11:15])  # utime stime cutime cstime
    fields = stat_fields(probe_pid)
    if fields:  # descendants orphaned and then reaped by the probe itself
        total += int(fields[13]) + int(fields[14])
    return total


PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    """Makes processes that this one's children leave behind, once their
    parent ends, come to this one instead of to init, so that
    living_children finds them."""
    import ctypes
    import ctypes.util

    libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "cannot become a subreaper")


def living_children():
    """The pids of this process's children that are not zombies."""
    found = set()
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            fields = stat_fields(int(entry))
            if fields and int(fields[1]) == os.getpid() and fields[0] != "Z":
                found.add(int(entry))
    return found


def command_line(pid):
    """The command line of process `pid`, its arguments joined by spaces;
    empty once it has gone."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return ""


def web_processes(ancestor):
    """The processes under `ancestor` that run web pages: WebKit's web
    processes."""
    return [pid for pid in descendants(ancestor) if "WebKitWebProcess" in command_line(pid)]


def kill_web_processes(ancestor):
    """Kills (SIGKILL) the processes under `ancestor` that run web pages, as
    a crash would end them; returns when (time.monotonic()). Fails if there
    are none."""
    pids = web_processes(ancestor)
    if not pids:
        raise AssertionError(f"{ancestor} runs no web process")
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return time.monotonic()

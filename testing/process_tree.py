"""Process trees, read from /proc: a program and everything it started."""

import os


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

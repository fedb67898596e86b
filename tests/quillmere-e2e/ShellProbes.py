#!/usr/bin/env python3
"""The calendar's shell-window finders under 64-bit Wine, in a process of their own, against the real
windows of the fake shell: the desktop hosts of the embedded mode, and the taskbar clock found again
after it restarts."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import *  # noqa: E402,F403

FINDER = os.path.join(BUILD, "tests", "quillmere_shellfinder.exe")


def find_desktop():
    result = wine(FINDER, "desktop")
    lines = result.stdout.decode("utf-8", "replace").split()
    return dict(zip(lines[0::2], (int(handle) for handle in lines[1::2])))


def test_desktop_hosts():
    print("== the desktop's list view, shell view and host window")
    found = find_desktop()
    check(found == {"listview": 0, "shellview": 0, "host": 0}, f"Wine alone has no desktop host: {found}")
    # Options, then which window each finder must return: (role, index among that role's windows).
    cases = [
        (["desktop"], ("listview", 0), ("defview", 0), ("progman", 0)),
        (["progman", "workerw=3,2"], ("listview", 0), ("defview", 0), ("progman", 0)),
        (["workerw=4,3"], ("listview", 0), ("defview", 0), ("workerw", 2)),
        (["workerw=3"], None, None, None),
    ]
    for options, list_view, shell_view, host in cases:
        shell = FakeShell(*options)
        if check(shell.ready, f"the fake shell makes {options}"):
            found = find_desktop()
            for name, expected in (("listview", list_view), ("shellview", shell_view), ("host", host)):
                handle = shell.handles(expected[0])[expected[1]] if expected else 0
                check(found.get(name) == handle, f"{options}: {name} is {expected}")
        check(shell.end() == 0, f"the fake shell of {options} ends with code 0")


def test_tray_clock_restart():
    print("== the taskbar clock, found again after a restart")
    first = FakeShell("clock=1")
    if not check(first.ready, "the first fake clock is there"):
        first.end()
        return
    log = tempfile.NamedTemporaryFile(prefix="shellfinder", suffix=".log", delete=False).name
    with open(log, "wb") as out:
        # It watches until it has seen two clocks; its own bound lies far beyond any slow start.
        watcher = start_program(FINDER, "clock", "2", str(int(4 * BOUND * 1000)), stdout=out)

    def seen():
        with open(log) as f:
            return [int(line.split()[1]) for line in f.read().splitlines() if line.startswith("clock ")]

    wait_until(lambda: seen() or watcher.poll() is not None)
    check(seen() == first.handles("clock"), "the finder sees the first clock", saw=lambda: f"{seen()} ({exit_of(watcher)})")
    code, _ = probe("send", "TrayClockWClass", "1539", "4660")
    check(code == 0 and "1539 4660" in first.lines(), "the fake clock logs the wParam of 1539")
    check(first.end() == 0, "the first fake clock ends")
    second = FakeShell("clock=1")
    check(second.ready, "the second fake clock is there")
    check_ends(watcher, "the finder sees a second clock and ends with code 0")
    found = seen()
    check(len(found) == 2 and found[1] == second.handles("clock")[0] and found[1] != found[0],
          f"the second window found is the new clock: {found}")
    second.end()
    os.unlink(log)


run([test_desktop_hosts, test_tray_clock_restart])

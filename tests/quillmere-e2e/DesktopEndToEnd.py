#!/usr/bin/env python3
"""Quillmere's desktop calendar window end to end under 64-bit Wine: its class, caption, styles and
place in each display mode, calendar.ini and config.ini after exit, the mouse modes, Windows 10
translucency, the second start, a window that goes without the frame asking, and a WM_CLOSE from
outside, which ends the program as its exit does, and the end of the session, after which Windows
may end the process at once."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import *  # noqa: E402,F403

CALENDAR = "zAdidivaDediravaDaz"
STAND_INS = os.path.join(ROOT, "tests", "quillmere", "calendar")
CALENDAR_INI = os.path.join(PROGRAM_DIR, "data", "calendar.ini")
CONFIG_INI = os.path.join(PROGRAM_DIR, "data", "config.ini")
EXSTYLE_TRANSPARENT, EXSTYLE_TOPMOST, EXSTYLE_TOOLWINDOW, EXSTYLE_LAYERED = 0x20, 0x8, 0x80, 0x80000
# A control port of its own: without a network namespace another checkout's program may hold the
# default one, and a request meant for this run would reach it.
PORT = free_port()


def config(**keys):
    lines = [b"[port]", b"main=%d" % PORT, b"[app]", b"autorun=false", b"[quillmere]"]
    lines += [f"{key}={value}".encode() for key, value in keys.items()]
    return b"\r\n".join(lines) + b"\r\n"


def section_lines(text, name):
    """The key lines of one section of an INI text, in their order."""
    lines, inside = [], False
    for line in text.split("\r\n"):
        if line.startswith("["):
            inside = line == f"[{name}]"
        elif inside and "=" in line:
            lines.append(line)
    return lines


def lay_out_calendar(config_bytes, calendar_ini=None, version="win7"):
    """The program folder with config.ini and, when given, calendar.ini; the calendar layouts are the
    shipped ones when the build has them, else the tests' stand-ins. Wine reports version to the
    program alone."""
    lay_out_program(config_bytes)
    layouts = os.path.join(PROGRAM_DIR, "calendar")
    if not os.path.exists(os.path.join(layouts, "calendar.kiv")):
        os.makedirs(layouts, exist_ok=True)
        for name in ("calendar.kiv", "calendar_win10.kiv"):
            shutil.copy(os.path.join(STAND_INS, name), layouts)
    if os.path.exists(CALENDAR_INI):
        os.remove(CALENDAR_INI)
    if calendar_ini is not None:
        with open(CALENDAR_INI, "wb") as f:
            f.write(calendar_ini)
    reg_add(QUILLMERE_DEFAULTS, "/v", "Version", "/d", version)


def windows(cls=CALENDAR):
    _, listing = probe("list", cls)
    return [dict(f.split("=", 1) for f in line.split("\t")) for line in listing.splitlines() if line]


def shown_calendar(other_than=None):
    """The one visible calendar window, other than the handle given, once it is there."""
    def look():
        found = [w for w in windows() if w["visible"] == "1" and w["hwnd"] != other_than]
        return found[0] if len(found) == 1 and len(windows()) == 1 else None
    return wait_until(look, every=0.2)


def rect(window):
    return [int(v) for v in window["rect"].split(",")]


def exstyle(window):
    return int(window["exstyle"], 16)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def work_area():
    _, text = probe("workarea")
    return [int(v) for v in text.strip().split(",")]


def exit_program(process, what="the program ends with code 0"):
    """Asks the program to exit over its port and checks that it ends with code 0."""
    wait_listening(PORT)
    begin = time.time()
    get(PORT, "/system?cmd=exit", "127.0.0.1")
    ended = check_ends(process, what)
    print(f"     (ended after {time.time() - begin:.1f} s)")
    return ended


def describe_instances():
    """What a second start would have found: the frames carrying the instance property, and whether
    the first start still answers on its port."""
    print("     frames: " + "; ".join(f"pid {w['pid']} property {w['property']} hwnd {w['hwnd']}"
                                     for w in windows("QuillmereWnd")))
    try:
        answer = get(PORT, "/query?cmd=version&callback=cb", "127.0.0.1")[:15]
    except OSError as error:
        answer = repr(error)
    print(f"     the first start answers: {answer}")


def start_calendar(config_bytes, calendar_ini=None, version="win7"):
    lay_out_calendar(config_bytes, calendar_ini, version)
    process = start()
    return process, shown_calendar()


def test_modes_and_config():
    print("== display modes 0, 1, 7 and -1, and what config.ini keeps")
    right, bottom = work_area()[2:]
    shipped_order = [("zorder", "0"), ("layout", "calendar.kiv"), ("layout_win10_aero", "calendar_win10.kiv"),
                     ("win10_aero", "false"), ("win10_aero_state", "3"), ("win10_aero_color", "#000000ab"),
                     ("win10_aero_frame", "1,1,1,1")]
    process, window = start_calendar(config(**dict(shipped_order)), b"[window]\r\nmouse=0\r\nskin=default\r\n")
    if check(window is not None, "zorder=0: one visible calendar window", saw=desktop):
        check(window["caption"] == "Dalvenor", "caption Dalvenor")
        check(exstyle(window) & (EXSTYLE_LAYERED | EXSTYLE_TOOLWINDOW) == EXSTYLE_LAYERED | EXSTYLE_TOOLWINDOW,
              "WS_EX_LAYERED and WS_EX_TOOLWINDOW")
        check(not exstyle(window) & EXSTYLE_TOPMOST, "not WS_EX_TOPMOST")
        check(window["parent"] == "#32769", "no parent")
        check(rect(window) == [right - 480, bottom - 420, 480, 420],
              f"480 x 420 against the work area's corner ({window['rect']})")
    exit_program(process, "the program ends with code 0")
    written = read(CONFIG_INI).decode("utf-8-sig")
    expected = [f"{k}={v}" for k, v in shipped_order]
    expected[5] = "win10_aero_color=#000000AB"
    check(section_lines(written, "quillmere") == expected,
          "config.ini keeps the keys in their order, the colour in upper-case hex")
    check(section_lines(written, "port") == [f"main={PORT}"], "config.ini keeps the control port")

    for zorder, topmost, saved in ((1, True, 1), (7, False, 7), (-1, False, 0)):
        process, window = start_calendar(config(zorder=zorder))
        if check(window is not None, f"zorder={zorder}: one visible calendar window", saw=desktop):
            check(bool(exstyle(window) & EXSTYLE_TOPMOST) == topmost, f"topmost is {topmost}")
            check(window["caption"] == "Dalvenor" and window["parent"] == "#32769", "Dalvenor without a parent")
        exit_program(process, "the program ends with code 0")
        check(f"zorder={saved}\r\n".encode() in read(CONFIG_INI), f"zorder={saved} is saved")


def test_place_mouse_and_calendar_ini():
    print("== calendar.ini: place, mouse mode and every other byte")
    right, bottom = work_area()[2:]
    cases = [(b"pos=5000,100\r\nmouse=1\r\n", [right - 480, 100], True, b"1"),
             (b"pos=-300,-300\r\nmouse=3\r\n", [-300, -300], False, b"3")]
    for keys, place, through, mouse in cases:
        head = b"\xef\xbb\xbf; kept\r\n[window]\r\n"
        tail = b"skin=default\r\n\r\n[other]\r\nx=1\r\n"
        process, window = start_calendar(config(zorder=0), head + keys + tail)
        if check(window is not None, f"{keys!r}: one visible calendar window", saw=desktop):
            check(rect(window)[:2] == place, f"placed at {place} ({window['rect']})")
            check(bool(exstyle(window) & EXSTYLE_TRANSPARENT) == through, f"click-through is {through}")
            place = rect(window)[:2]
        exit_program(process, "the program ends with code 0")
        # The place carries its mark, which tells it from "no place yet" should it lie at -1, and
        # its spot on the monitor it shows on, by name and by who it is: the display's only one, at 0,0.
        expected = re.compile(
            re.escape(head + b"pos=%d,%d\r\nmouse=%s\r\n" % (place[0], place[1], mouse) +
                      b"skin=default\r\nplaced=1\r\nmonitor=") + rb"[^\r\n]+" +
            re.escape(b"\r\nmonitorid=") + rb"[^\r\n]+" +
            re.escape(b"\r\nmonitorpos=%d,%d\r\nmonitorsize=" % (place[0], place[1])) + rb"\d+,\d+" +
            re.escape(b"\r\n\r\n[other]\r\nx=1\r\n"))
        check(expected.fullmatch(read(CALENDAR_INI)) is not None,
              "pos and mouse are rewritten and every other byte stays", saw=lambda: repr(read(CALENDAR_INI)))

    process, window = start_calendar(config(zorder=0))
    if check(window is not None, "without calendar.ini: one visible calendar window", saw=desktop):
        check(rect(window)[:2] == [100, 100], f"it stays where it was created ({window['rect']})")
        check(not exstyle(window) & EXSTYLE_TRANSPARENT, "mouse mode 0")
    exit_program(process, "the program ends with code 0")
    check(not os.path.exists(CALENDAR_INI), "calendar.ini is never created")


def test_translucency():
    print("== Windows 10 translucency")
    for version, kept in (("win10", b"true"), ("win7", b"false")):
        process, window = start_calendar(config(zorder=0, win10_aero="true"), version=version)
        check(window is not None, f"{version}: one visible calendar window", saw=desktop)
        exit_program(process, "the program ends with code 0")
        check(b"win10_aero=" + kept + b"\r\n" in read(CONFIG_INI), f"{version}: win10_aero={kept.decode()} is saved")


def test_second_start():
    print("== a second start brings the calendar back in normal mode")
    for zorder in (1, 0):
        process, window = start_calendar(config(zorder=zorder))
        if not check(window is not None, f"zorder={zorder}: one visible calendar window", saw=desktop):
            exit_program(process)
            continue
        begin = time.time()
        second = start()
        # The second start signals the first and waits until the first has made its new window.
        ended = stop(second)
        print(f"     (the second start took {time.time() - begin:.1f} s)")
        if not check(ended == 0, "the second start ends with code 0",
                     saw=f"exit code {ended}" if ended is not None else "still running (killed)"):
            describe_instances()
        again = shown_calendar(other_than=window["hwnd"])
        if check(again is not None, "a new calendar window replaces the old one", saw=desktop):
            check(not exstyle(again) & EXSTYLE_TOPMOST, "in normal mode, not topmost")
        exit_program(process, "the first start ends with code 0")
        check(b"zorder=0\r\n" in read(CONFIG_INI), "zorder=0 is saved")


def test_window_gone_without_the_frame():
    print("== a calendar window that goes without the frame asking")
    lay_out_calendar(config(zorder=0, layout="missing.kiv"), b"[window]\r\npos=10,20\r\n")
    process = start()
    check(wait_listening(PORT), "the program runs", saw=lambda: f"{exit_of(process)}\n{desktop()}")
    # The first window closes itself before the port listens; the second start's request to show
    # a calendar comes after that close in the program's queue, so once the second start has ended
    # both attempts have run their course.
    second = start()
    check_ends(second, "a second start then ends with code 0")
    check(windows() == [], "a missing layout leaves no calendar window, at start or on a second start")
    check_ends(process, "and so does the first")
    check(read(CALENDAR_INI) == b"[window]\r\npos=10,20\r\n", "calendar.ini is left as it was")



def calendar_made_topmost(what):
    """Starts the program with a calendar in normal mode at 10,20 and makes it topmost over the port: a
    mode chosen since the start, which every way out must save. The process, or None when that
    failed (the process is then ended)."""
    process, window = start_calendar(config(zorder=0), b"[window]\r\npos=10,20\r\n")
    listening = window is not None and wait_listening(PORT)
    if not check(listening, f"{what}: one visible calendar window, its port listening", saw=desktop):
        stop(process, 1)
        return None
    check_reply(get(PORT, "/calendar?cmd=traymenu&mid=11112", "127.0.0.1"), HEAD, "topmost is asked for")
    topmost = wait_until(lambda: any(w["visible"] == "1" and exstyle(w) & EXSTYLE_TOPMOST for w in windows())
                         and len(windows()) == 1, every=0.2)
    check(topmost, f"{what}: the calendar window comes back topmost", saw=desktop)
    return process


def test_closed_from_outside():
    print("== a WM_CLOSE from outside (taskkill without /f) to the frame or to the calendar window")
    for target in ("QuillmereWnd", CALENDAR):
        new_case()
        process = calendar_made_topmost(target)
        if process is None:
            continue
        check(probe("post", target, "16")[0] == 0, f"WM_CLOSE is posted to {target} from outside")
        check_ends(process, f"{target}: the program ends with code 0")
        check(b"zorder=1\r\n" in read(CONFIG_INI), f"{target}: zorder=1 is saved",
              saw=lambda: read(CONFIG_INI).decode("utf-8", "replace"))
        check(b"mouse=0\r\n" in read(CALENDAR_INI), f"{target}: calendar.ini is written")
        check(windows() == [] and windows("QuillmereWnd") == [], f"{target}: no window is left", saw=desktop)


WM_CALENDARMENUCOMMAND, IDM_ABOUT = "1137", "11003"
TRAY_ICON_ID = "107"


def test_session_end():
    print("== the end of the session, the process ended as soon as WM_ENDSESSION returns")
    # Under a dialog the exit itself waits for the dialog, so only what WM_ENDSESSION does at once
    # is done when the process ends.
    for under_dialog in (False, True):
        new_case()
        what = "under the about box" if under_dialog else "with no dialog"
        process = calendar_made_topmost(what)
        if process is None:
            continue
        # And a place that no earlier write of calendar.ini holds.
        moved = probe("move", CALENDAR, "123", "45")[0] == 0
        check(moved and wait_until(lambda: [rect(w)[:2] for w in windows()] == [[123, 45]]),
              f"{what}: the calendar window is moved to 123,45", saw=desktop)
        if under_dialog:
            check(probe("post", "QuillmereWnd", WM_CALENDARMENUCOMMAND, IDM_ABOUT)[0] == 0, "关于 is chosen")
            check(shown("KivDialog"), f"{what}: the about box is open", saw=desktop)
        code, said = probe("endsession", "QuillmereWnd", TRAY_ICON_ID)
        fields = dict(f.split("=", 1) for f in said.strip().split("\t") if "=" in f)
        check(code == 0, f"{what}: the session ends and the process is ended right after", saw=said)
        check(stop(process) is not None, f"{what}: the process has ended")
        check(fields.get("query") == "1", f"{what}: WM_QUERYENDSESSION lets the session end", saw=said)
        check(fields.get("icon") == "0", f"{what}: the tray icon was removed by then", saw=said)
        check(b"zorder=1\r\n" in read(CONFIG_INI), f"{what}: config.ini holds zorder=1 by then",
              saw=lambda: read(CONFIG_INI).decode("utf-8", "replace"))
        saved = read(CALENDAR_INI)
        check(b"pos=123,45\r\n" in saved and b"mouse=0\r\n" in saved,
              f"{what}: calendar.ini holds the place by then", saw=repr(saved))


def version_told():
    """What a window made for another version says of the start: the version the registry holds
    for the program now, and every instance's frame (a start that went to another instance is
    answered by that one's window)."""
    query = wine("reg", "query", QUILLMERE_DEFAULTS, "/v", "Version")
    frames = "; ".join(f"pid {w['pid']} property {w['property']}" for w in windows("QuillmereWnd"))
    return (f"{how_it_ended(query)}\n"
            f"frames: {frames}")


def test_embedded():
    print("== mode 2: embedded in the desktop's windows by Windows version")
    # This Wine reports "win7" as a server product and "win2008r2" as a workstation, so the 64-bit
    # workstation and server of major version 6 come from "vista" and "win2008".
    cases = [("win10", "DalvenorW8", "SysListView32", "", True),
             ("vista", "DalvenorX64", "SHELLDLL_DefView", "", False),
             ("win2008", "DalvenorX64-2008", "#32769", "QuillmereWnd", True)]
    for version, caption, parent, owner, layered in cases:
        shell = FakeShell("desktop")
        if not check(shell.ready, "the fake shell makes Progman > SHELLDLL_DefView > SysListView32"):
            continue
        process, window = start_calendar(config(zorder=2), version=version)
        if check(window is not None, f"{version}: one visible calendar window", saw=desktop):
            check(window["caption"] == caption, f"caption {caption} ({window['caption']})", saw=version_told)
            check(window["parent"] == parent, f"parent {parent} ({window['parent']})")
            if owner:
                check(window["owner"] == owner, f"owned by {owner} ({window['owner']})")
            check(bool(exstyle(window) & EXSTYLE_LAYERED) == layered, f"layered is {layered}")
        exit_program(process, "the program ends with code 0")
        check(b"zorder=2\r\n" in read(CONFIG_INI), "zorder=2 is saved")
        check(shell.end() == 0, "the fake shell ends")
    # Without the shell's windows there is no host: a top-level window with the same caption.
    for version, caption, _, _, _ in cases:
        process, window = start_calendar(config(zorder=2), version=version)
        if check(window is not None, f"{version} without a desktop: one visible calendar window", saw=desktop):
            check(window["caption"] == caption and window["parent"] == "#32769",
                  f"top-level with caption {caption} ({window['caption']}, {window['parent']})")
        exit_program(process, "the program ends with code 0")


run([test_modes_and_config, test_place_mouse_and_calendar_ini, test_translucency, test_second_start,
     test_window_gone_without_the_frame, test_closed_from_outside, test_session_end, test_embedded])

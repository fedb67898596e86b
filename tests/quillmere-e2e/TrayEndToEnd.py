#!/usr/bin/env python3
"""Quillmere's tray icon, tray menu, companion checks and control commands end to end under
64-bit Wine: tray clicks and menus through message 1025, the menu router through 1137, the stop of
a fake companion over its loopback port, a skin switch seen on screen in the skin's own colours, a calendar re-created inside
the fake shell's list view, and a burst of mixed control commands. Screenshots stay in the build
folder's tests/tray-shots."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support  # noqa: E402
from e2e_support import *  # noqa: E402,F403

FAKE_COMPANION = os.path.join(BUILD, "tests", "quillmere_fake_companion.exe")
DISABLED = b"[app]\r\nautorun=false\r\n[quillmere]\r\nenable=false\r\n"
WM_TRAYNOTIFY, WM_MENUCOMMAND, WM_KEYDOWN, VK_ESCAPE = 1025, 1137, 0x100, 0x1B
CALENDAR_CLASS = "zAdidivaDediravaDaz"
ENABLED = b"[app]\r\nautorun=false\r\n[quillmere]\r\nenable=true\r\nzorder=0\r\n"
EXSTYLE_TOPMOST = 0x8


def start_program(config, tray_port=None, calendar_ini=None):
    """Starts the program on a control port of its own (other programs on this machine may hold
    2014); returns the process and that port."""
    port = free_port()
    ports = b"[port]\r\nmain=%d\r\n" % port + (b"tray=%d\r\n" % tray_port if tray_port else b"")
    lay_out_program(ports + config)
    if calendar_ini is not None:
        with open(os.path.join(PROGRAM_DIR, "data", "calendar.ini"), "wb") as f:
            f.write(calendar_ini)
    process = start()
    check(appeared("QuillmereWnd"), "the frame appears", saw=desktop)
    check(wait_listening(port), f"the control port {port} listens", saw=lambda: exit_of(process))
    return process, port


def describe_calendars(found):
    return "calendar windows: " + ("; ".join(f"hwnd {w['hwnd']} visible {w['visible']} caption {w['caption']} "
                                             f"parent {w['parent']} exstyle {w['exstyle']}" for w in found) or "none")


def calendar_when(condition, what):
    """The one calendar window once condition holds for it; None, and a failed check, if it never does."""
    found = []

    def look():
        found[:] = windows_of(CALENDAR_CLASS)
        return len(found) == 1 and condition(found[0])

    ok = wait_until(look, every=0.2)
    check(ok, what, saw=lambda: describe_calendars(found))
    return found[0] if ok else None


def visible(window):
    return window["visible"] == "1"


def topmost(window):
    return int(window["exstyle"], 16) & EXSTYLE_TOPMOST != 0


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


def start_fake_companion(port, log, answer=1, exits=0, refuse=False):
    """The fake companion on port; it lives until the test ends it, however slow the machine."""
    if os.path.exists(log):
        os.remove(log)
    process = e2e_support.start_program(FAKE_COMPANION, str(port), wine_path(log), str(answer), str(exits),
                                        str(int(4 * BOUND * 1000)), *(["refuse"] if refuse else []))
    wait_until(lambda: "ready" in read_log(log) or process.poll() is not None)
    check("ready" in read_log(log), f"the fake companion listens on {port}", saw=lambda: read_log(log) or exit_of(process))
    return process


def read_log(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def log_lines(path, prefix):
    """(milliseconds, text) of each log line whose text starts with prefix."""
    lines = []
    for line in read_log(path).splitlines():
        stamp, _, text = line.partition(" ")
        if text.startswith(prefix):
            lines.append((int(stamp), text))
    return lines


def test_tray_clicks_and_menu():
    print("== tray clicks and the tray menu, calendar disabled")
    process, _ = start_program(DISABLED)
    _, cursor = probe("cursor")
    cx, cy = (int(v) for v in cursor.strip().split(","))
    for round_ in (1, 2):
        probe("post", "QuillmereWnd", str(WM_TRAYNOTIFY), "107", "516")
        if not check(shown("MenuWnd"), f"right click {round_} opens a MenuWnd", saw=desktop):
            continue
        menu = windows_of("MenuWnd")
        if menu:
            x, y, w, h = (int(v) for v in menu[0]["rect"].split(","))
            near = x - 40 <= cx <= x + w + 40 and y - 40 <= cy <= y + h + 40
            check(near and menu[0]["visible"] == "1", f"the menu is shown at the cursor {cx},{cy}: {menu[0]['rect']}")
            painted = pixels(shot(menu[0], f"menu-{round_}", "tray-shots"))
            check(len(set(painted[i:i + 4] for i in range(0, len(painted), 4))) > 1,
                  f"menu {round_} paints more than one flat colour")
        probe("send", "MenuWnd", str(WM_KEYDOWN), str(VK_ESCAPE))
        check(vanished("MenuWnd"), f"Escape closes menu {round_}", saw=desktop)
    # The right click posted after it runs after it, so once its menu is there the left click has
    # had its turn: it must have made no calendar.
    probe("post", "QuillmereWnd", str(WM_TRAYNOTIFY), "107", "513")
    probe("post", "QuillmereWnd", str(WM_TRAYNOTIFY), "107", "516")
    if check(shown("MenuWnd"), "a right click after a left click opens a MenuWnd", saw=desktop):
        check(len(windows_of("MenuWnd")) == 1 and not windows_of(CALENDAR_CLASS),
              "the left click without a calendar changed nothing before it", saw=desktop)
        probe("send", "MenuWnd", str(WM_KEYDOWN), str(VK_ESCAPE))
        check(vanished("MenuWnd"), "Escape closes that menu", saw=desktop)
    check(process.poll() is None, "the program still runs", saw=lambda: exit_of(process))
    probe("post", "QuillmereWnd", str(WM_MENUCOMMAND), "11000")
    check_ends(process, "menu command 11000 ends the program with code 0")


def test_calendar_commands():
    print("== commands and the tray on the calendar window")
    reg_add(QUILLMERE_DEFAULTS, "/v", "Version", "/d", "win10")
    process, port = start_program(ENABLED)
    first = calendar_when(visible, "the calendar window is shown")
    if not first:
        return
    for want_shown in (False, True):
        probe("post", "QuillmereWnd", str(WM_TRAYNOTIFY), "107", "513")
        calendar_when(lambda w: visible(w) == want_shown,
                      f"a left click on the icon {'shows' if want_shown else 'hides'} it")
    for target, want_shown in (("/system?cmd=hide", False), ("/SYSTEM?CMD=Show", True)):
        check(get(port, target, "127.0.0.1") == HEAD, f"{target} is answered with the bare head")
        calendar_when(lambda w: visible(w) == want_shown, f"{target} {'shows' if want_shown else 'hides'} it")
    # Commands reach the window's thread in order: once the hide after them has taken effect on the
    # first window, they had their turn, and neither may have made another window.
    for target in ("/calendar?cmd=show", "/system?cmd=restart", "/system?cmd=hide"):
        get(port, target, "127.0.0.1")
    calendar_when(lambda w: w["hwnd"] == first["hwnd"] and not visible(w),
                  "calendar show and a restart without modal do nothing; the hide after them hides the first window")
    get(port, "/system?cmd=show", "127.0.0.1")
    calendar_when(lambda w: w["hwnd"] == first["hwnd"] and visible(w), "show shows it again")
    # Clicks on another icon come before a click on this one; only that last one may act.
    for mouse in (513, 516):
        probe("post", "QuillmereWnd", str(WM_TRAYNOTIFY), "108", str(mouse))
    probe("post", "QuillmereWnd", str(WM_TRAYNOTIFY), "107", "513")
    calendar_when(lambda w: w["hwnd"] == first["hwnd"] and not visible(w),
                  "after clicks on another icon, a left click on the icon hides the calendar")
    check(not windows_of("MenuWnd"), "the right click on another icon opened no menu")
    probe("post", "QuillmereWnd", str(WM_TRAYNOTIFY), "107", "513")
    calendar_when(lambda w: w["hwnd"] == first["hwnd"] and visible(w), "a second left click shows it again")

    def switch(send, want_topmost, caption, what):
        before = windows_of(CALENDAR_CLASS)
        send()
        return calendar_when(lambda w: w["hwnd"] not in [b["hwnd"] for b in before] and visible(w) and
                             topmost(w) == want_topmost and w["caption"] == caption, what)

    by_command = lambda target: lambda: get(port, target, "127.0.0.1")  # noqa: E731
    by_menu = lambda mid: lambda: probe("post", "QuillmereWnd", str(WM_MENUCOMMAND), str(mid))  # noqa: E731
    switch(by_command("/calendar?cmd=traymenu&mid=11112"), True, "Dalvenor", "traymenu 11112 makes a new topmost window")
    get(port, "/system?cmd=hide", "127.0.0.1")
    calendar_when(lambda w: not visible(w), "hide hides the topmost window")
    get(port, "/system?cmd=show", "127.0.0.1")
    calendar_when(lambda w: visible(w) and topmost(w), "show keeps a topmost window topmost")
    switch(by_command("/calendar?cmd=traymenu&mid=0x2B68"), False, "Dalvenor", "mid=0x2B68 acts as 11112: normal again")
    switch(by_menu(11112), True, "Dalvenor", "posting 1137 with 11112 makes a new topmost window")
    switch(by_menu(11112), False, "Dalvenor", "again returns it to normal")
    switch(by_command("/calendar?cmd=traymenu&mid=11113"), False, "DalvenorW8", "traymenu 11113 embeds it (win10)")
    switch(by_command("/system?cmd=restart&modal=calendar"), False, "DalvenorW8",
           "restart&modal=calendar makes a new DalvenorW8 window")
    get(port, "/calendar?cmd=display", "127.0.0.1")
    calendar_when(lambda w: not visible(w), "display hides a visible calendar")
    get(port, "/calendar?cmd=display", "127.0.0.1")
    calendar_when(visible, "display shows a hidden calendar")
    # Exit runs on the frame's one-second timer 103: the end comes no sooner than a second after the
    # request was sent, however slow the machine.
    begin = time.time()
    check_reply(get(port, "/system?cmd=exit", "127.0.0.1"), HEAD, "exit is answered")
    code = stop(process)
    took = time.time() - begin
    check(code == 0 and took >= 0.95, f"exit ends the program no sooner than a second later with code 0 ({took:.1f} s)",
          saw=f"exit code {code}")
    wine("reg", "delete", QUILLMERE_DEFAULTS, "/v", "Version", "/f")


def test_skin_command():
    print("== a skin command redraws the clock")
    process, port = start_program(ENABLED, calendar_ini=b"[window]\r\nmouse=0\r\npos=100,100\r\nskin=default\r\n")
    window = calendar_when(visible, "the calendar window is shown")
    if window:
        before = clock_showing(window, "default", "tray-shots")
        check_skin_shown(before, "default", "before the command")
        check(get(port, "/system?cmd=skin&name=green", "127.0.0.1") == HEAD, "skin green is answered")
        window = calendar_when(visible, "the calendar window is still shown")
        if window:
            check_skin_shown(clock_showing(window, "green", "tray-shots"), "green", "after skin green")
    check_reply(get(port, "/system?cmd=exit", "127.0.0.1"), HEAD, "exit is answered")
    check_ends(process, "the program ends with code 0")


def test_embedded_restart():
    print("== restart&modal=calendar in mode 2 under the fake shell")
    shell = FakeShell("desktop")
    if not check(shell.ready, "the fake shell makes Progman > SHELLDLL_DefView > SysListView32"):
        return
    reg_add(QUILLMERE_DEFAULTS, "/v", "Version", "/d", "win10")
    try:
        process, port = start_program(ENABLED.replace(b"zorder=0", b"zorder=2"))
        embedded = lambda w: visible(w) and w["caption"] == "DalvenorW8" and w["parent"] == "SysListView32"  # noqa: E731
        first = calendar_when(embedded, "a DalvenorW8 window under the list view")
        if first:
            check(get(port, "/system?cmd=restart&modal=calendar", "127.0.0.1") == HEAD, "the restart is answered")
            calendar_when(lambda w: embedded(w) and w["hwnd"] != first["hwnd"],
                          "restart&modal=calendar makes a new DalvenorW8 window under the list view")
        check_reply(get(port, "/system?cmd=exit", "127.0.0.1"), HEAD, "exit is answered")
        check_ends(process, "the program ends with code 0")
    finally:
        wine("reg", "delete", QUILLMERE_DEFAULTS, "/v", "Version", "/f")
    check(shell.end() == 0, "the fake shell ends")


COMPANION_PROBE = "GET /query?cmd=version&modal=app"


class HeldCompanionPort(LoopbackService):
    """The companion's port answering as the companion would while the companion itself (its
    semaphore and clock window) is gone. Its answer to the first request waits for released; first
    is set once that request has come. requests lists each request line without its protocol."""

    BODY = b'{"ver":"2011051501","app":"horvik"}'
    REPLY = (b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n"
             b"Connection: close\r\n\r\n%s" % (len(BODY), BODY))

    def __init__(self, port):
        self.requests = []
        self.first, self.released = threading.Event(), threading.Event()
        super().__init__(port)

    def handle(self, client):
        with client:
            try:
                client.settimeout(BOUND)
                request = read_request_head(client)
                self.requests.append(request.split(b"\r\n", 1)[0].decode("latin-1").rsplit(" HTTP/", 1)[0])
                if len(self.requests) == 1:
                    self.first.set()
                    self.released.wait(BOUND)
                client.sendall(self.REPLY)
            except OSError:
                pass

    def stop(self):
        self.released.set()
        super().stop()


def test_close_button():
    print("== the calendar's close button with and without the companion")
    tray = free_port()
    log = os.path.join(tempfile.gettempdir(), f"quillmere-fake-companion-{os.getpid()}-close.log")
    fake = start_fake_companion(tray, log, answer=1, exits=1)
    process, port = start_program(ENABLED, tray_port=tray)
    config = os.path.join(PROGRAM_DIR, "data", "config.ini")
    written = read_bytes(config)
    calendar = calendar_when(visible, "the calendar window is shown")
    if not calendar:
        return
    probe("post", "QuillmereWnd", "1144")
    calendar_when(lambda w: not visible(w), "1144 hides the calendar while the companion hosts it")
    # The settings are saved right after the hide, in the same step.
    wait_until(lambda: read_bytes(config) != written, every=0.2)
    check(read_bytes(config).startswith(b"\xef\xbb\xbf[port]"), "config.ini is rewritten",
          saw=repr(read_bytes(config)[:40]))
    check(process.poll() is None, "the program keeps running", saw=lambda: exit_of(process))
    asked = [text for _, text in log_lines(log, "1539 wParam=")]
    check(f"1539 wParam={int(calendar['hwnd'], 16)}" in asked, f"the clock window heard the calendar's handle: {asked}")
    # The companion goes; the close button now ends the program, at once: before the next tick of
    # the frame's one-second stopping timer, which a port still answering for the companion keeps
    # running. Its first tick is held in its probe while 1144 is posted, so 1144 is the next thing
    # the frame handles after that tick, and a later tick would be the first to ask the port again.
    exchange(tray, b"GET /system?cmd=exit HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
    check_ends(fake, "the fake companion ends")
    os.remove(log)
    answering = HeldCompanionPort(tray)
    check_reply(get(port, "/system?cmd=restart&modal=trayclock", "127.0.0.1"), HEAD, "a stopping is answered")
    check(wait_until(answering.first.is_set), "its first tick probes the port", saw=lambda: exit_of(process))
    probe("post", "QuillmereWnd", "1144")
    answering.released.set()
    check_ends(process, "without the companion 1144 ends the program with code 0")
    answering.stop()
    asked = list(answering.requests)
    check(asked[:1] == [COMPANION_PROBE] and asked.count(COMPANION_PROBE) == 1,
          f"it ends before the stopping's next tick probes again: {asked}")


def probes_keep_the_timer(requests, begin, what):
    """Checks the requests a fake heard from one stopping: probe and exit in each of two rounds, then
    the probe that the fake refused, which ends the stopping. Each request comes from a tick of its
    own of the frame's one-second timer 105 (the window waits for it, so a tick sends one), so the
    k-th comes no sooner than k seconds after the command started it (timers are never early; 50 ms
    leave room for the clocks' steps). Later ticks may come late on a loaded machine, so no upper
    bound is set."""
    probe_line, exit_line = "GET /query?cmd=version&modal=app", "GET /system?cmd=exit"
    expected = [probe_line, exit_line, probe_line, exit_line, probe_line]
    if not check([text for _, text in requests] == expected,
                 f"{what}: probe and exit in two rounds, then a probe that is refused",
                 saw=f"requests {[t for _, t in requests]}"):
        return
    after = [(stamp - begin * 1000) / 1000 for stamp, _ in requests]
    check(all(seconds >= k + 1 - 0.05 for k, seconds in enumerate(after)),
          f"{what}: one request a tick, the k-th no sooner than k seconds after the command "
          f"({', '.join(f'{s:.2f}' for s in after)} s)")


def test_stop_companion():
    print("== restart&modal=trayclock stops the companion over its port")
    port = free_port()
    log = os.path.join(tempfile.gettempdir(), f"quillmere-fake-companion-{os.getpid()}.log")
    log_again = log + ".again"
    # After the two exit requests the fake refuses the next probe: that probe is the tick that ends
    # the stopping, so once the fake has ended nothing of this stopping can come any more.
    fake = start_fake_companion(port, log, answer=1, exits=2, refuse=True)
    process, main = start_program(DISABLED, tray_port=port)
    begin = time.time()
    check_reply(get(main, "/system?cmd=restart&modal=trayclock", "127.0.0.1"), HEAD, "the restart is answered")
    check(stop(fake) == 0 and "stopped" in read_log(log),
          f"the fake companion stops after two exit requests and a refused probe ({time.time() - begin:.1f} s)",
          saw=lambda: read_log(log))
    probes_keep_the_timer(log_lines(log, "GET "), begin, "the first stopping")
    # The companion check that follows the failed probe asks the clock window while it exists.
    check(not log_lines(log, "1539 wParam=") or all(t.endswith("=0") for _, t in log_lines(log, "1539")),
          "without a calendar the clock window hears handle 0", saw=lambda: read_log(log))
    # A fresh stop against a fake started again: a stopping that went on past its refused probe
    # would reach this fake before the second command, and show as a probe sooner than a second
    # after it.
    again = start_fake_companion(port, log_again, answer=1, exits=2, refuse=True)
    begin = time.time()
    check_reply(get(main, "/system?cmd=restart&modal=trayclock", "127.0.0.1"), HEAD, "a second restart is answered")
    check(stop(again) == 0 and "stopped" in read_log(log_again),
          "the fake started again stops after two exit requests and a refused probe", saw=lambda: read_log(log_again))
    probes_keep_the_timer(log_lines(log_again, "GET "), begin, "the second stopping")
    for path in (log, log_again):
        os.remove(path)
    if not check(process.poll() is None, "the program still runs", saw=lambda: exit_of(process)):
        return
    check_reply(get(main, "/system?cmd=exit", "127.0.0.1"), HEAD, "exit is answered")
    check_ends(process, "the program ends with code 0")


def test_command_burst():
    print("== a burst of mixed commands")
    process, port = start_program(DISABLED)
    check(get(port, "/calendar?cmd=display", "127.0.0.1") == HEAD, "display is answered")
    calendar_when(lambda w: visible(w) and not topmost(w) and w["caption"] == "Dalvenor",
                  "display with the calendar disabled creates a calendar in normal mode")
    mixed = ["/system?cmd=show", "/system?cmd=hide", "/system?cmd=skin&name=green", "/calendar?cmd=traymenu&mid=11112",
             "/calendar?cmd=display", "/mainframe?cmd=alpha&value=128", "/mainframe?cmd=backalpha&value=300",
             "/mainframe?cmd=forealpha&value=abc", "/system?cmd=skin&name=default", "/calendar?cmd=traymenu&mid=0x2B68"]
    begin = time.time()
    replies = [get(port, mixed[i % len(mixed)], "127.0.0.1") for i in range(50)]
    took = time.time() - begin
    check(all(reply == HEAD for reply in replies), f"50 commands answered with the bare head in {took:.1f} s",
          saw=f"replies {sorted(set(replies))!r}")
    check_reply(get(port, "/query?cmd=version", "127.0.0.1"), HEAD, "the program still answers")
    # Under Xvfb without a window manager Wine waits up to 2 s for every hidden or destroyed
    # calendar window, so the main thread may still be working through the burst; exit comes
    # after it, in order. A main-thread assertion on the way would end it with another code.
    check_reply(get(port, "/system?cmd=exit", "127.0.0.1"), HEAD, "exit is answered")
    code = stop(process, max(BOUND, 150))
    check(code == 0, "exit ends the program with code 0 after the burst: no main-thread assertion stopped it",
          saw=f"exit code {code}")


run([test_tray_clicks_and_menu, test_calendar_commands, test_skin_command, test_embedded_restart, test_close_button,
     test_stop_companion, test_command_burst])

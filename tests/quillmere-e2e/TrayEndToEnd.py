#!/usr/bin/env python3
"""Quillmere's tray icon, tray menu, companion checks and control commands end to end under
64-bit Wine: tray clicks and menus through message 1025, the menu router through 1137, the stop of
a fake companion over its loopback port, and a burst of mixed control commands."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import *  # noqa: E402,F403

FAKE_COMPANION = os.path.join(BUILD, "tests", "quillmere_fake_companion.exe")
DISABLED = b"[app]\r\nautorun=false\r\n[quillmere]\r\nenable=false\r\n"
WM_TRAYNOTIFY, WM_MENUCOMMAND, WM_KEYDOWN, VK_ESCAPE = 1025, 1137, 0x100, 0x1B
CALENDAR_CLASS = "zAdidivaDediravaDaz"


def windows(class_name):
    _, listing = probe("list", class_name)
    return [dict(f.split("=", 1) for f in line.split("\t")) for line in listing.splitlines() if line]


def start_program(config, tray_port=None):
    """Starts the program on a control port of its own (other programs on this machine may hold
    2014); returns the process and that port."""
    port = free_port()
    ports = b"[port]\r\nmain=%d\r\n" % port + (b"tray=%d\r\n" % tray_port if tray_port else b"")
    lay_out_program(ports + config)
    process = start()
    check(probe("appear", "QuillmereWnd", "10000")[0] == 0, "the frame appears")
    check(wait_listening(port), f"the control port {port} listens")
    return process, port


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


def start_fake_companion(port, log, answer=1, exits=0, life_ms=30000):
    if os.path.exists(log):
        os.remove(log)
    process = subprocess.Popen([WINE64, FAKE_COMPANION, str(port), wine_path(log), str(answer), str(exits),
                                str(life_ms)], env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(process)
    end = time.time() + 20
    while time.time() < end and "ready" not in read_log(log):
        time.sleep(0.1)
    check("ready" in read_log(log), f"the fake companion listens on {port}")
    return process


def read_log(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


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
        if not check(probe("appear", "MenuWnd", "5000")[0] == 0, f"right click {round_} opens a MenuWnd"):
            continue
        menu = windows("MenuWnd")
        if menu:
            x, y, w, h = (int(v) for v in menu[0]["rect"].split(","))
            near = x - 40 <= cx <= x + w + 40 and y - 40 <= cy <= y + h + 40
            check(near and menu[0]["visible"] == "1", f"the menu is shown at the cursor {cx},{cy}: {menu[0]['rect']}")
        probe("send", "MenuWnd", str(WM_KEYDOWN), str(VK_ESCAPE))
        check(probe("vanish", "MenuWnd", "5000")[0] == 0, f"Escape closes menu {round_}")
    for icon, mouse, what in ((108, 513, "a left click on another icon"), (107, 513, "a left click without a calendar"),
                              (108, 516, "a right click on another icon")):
        probe("post", "QuillmereWnd", str(WM_TRAYNOTIFY), str(icon), str(mouse))
        time.sleep(0.5)
        check(not windows("MenuWnd") and not windows(CALENDAR_CLASS), f"{what} changes nothing")
    check(process.poll() is None, "the program still runs")
    probe("post", "QuillmereWnd", str(WM_MENUCOMMAND), "11000")
    check(stop(process, 8) == 0, "menu command 11000 ends the program with code 0")


def test_stop_companion():
    print("== restart&modal=trayclock stops the companion over its port")
    port = free_port()
    log = os.path.join(tempfile.gettempdir(), f"quillmere-fake-companion-{os.getpid()}.log")
    log_again = log + ".again"
    fake = start_fake_companion(port, log, answer=1, exits=2)
    process, main = start_program(DISABLED, tray_port=port)
    begin = time.time()
    check(get(main, "/system?cmd=restart&modal=trayclock", "127.0.0.1") == HEAD, "the restart is answered at once")
    check(stop(fake, 15) == 0 and "stopped" in read_log(log),
          f"the fake companion stops after two exit requests ({time.time() - begin:.1f} s)")
    requests = log_lines(log, "GET ")
    expected = ["GET /query?cmd=version&modal=app", "GET /system?cmd=exit"] * 2
    check([text for _, text in requests] == expected, f"probe and exit twice, in order: {[t for _, t in requests]}")
    if len(requests) == 4:
        gap = requests[2][0] - requests[0][0]
        check(700 <= gap <= 2500, f"the second probe comes about a second after the first ({gap} ms)")
    # The companion check that follows the failed probe asks the clock window while it exists.
    check(not log_lines(log, "1539 wParam=") or all(t.endswith("=0") for _, t in log_lines(log, "1539")),
          "without a calendar the clock window hears handle 0")
    # The next tick finds the port closed and ends the stopping.
    time.sleep(2.5)
    again = start_fake_companion(port, log_again, answer=1, exits=0, life_ms=12000)
    time.sleep(10)
    check(not log_lines(log_again, "GET "), "no request reaches a fake started again on the port within 10 s")
    stop(again, 10)
    for path in (log, log_again):
        os.remove(path)
    if not check(process.poll() is None, f"the program still runs ({process.poll()})"):
        return
    check(get(main, "/system?cmd=exit", "127.0.0.1") == HEAD, "exit is answered")
    check(stop(process, 8) == 0, "the program ends with code 0")


def test_command_burst():
    print("== a burst of mixed commands")
    process, port = start_program(DISABLED)
    mixed = ["/system?cmd=show", "/system?cmd=hide", "/system?cmd=skin&name=green", "/calendar?cmd=traymenu&mid=11112",
             "/calendar?cmd=display", "/mainframe?cmd=alpha&value=128", "/mainframe?cmd=backalpha&value=300",
             "/mainframe?cmd=forealpha&value=abc", "/system?cmd=skin&name=default", "/calendar?cmd=traymenu&mid=0x2B68"]
    begin = time.time()
    replies = [get(port, mixed[i % len(mixed)], "127.0.0.1") for i in range(50)]
    took = time.time() - begin
    check(all(reply == HEAD for reply in replies), f"50 commands answered with the bare head in {took:.1f} s")
    time.sleep(2)
    check(process.poll() is None, "no main-thread assertion stopped the program")
    check(get(port, "/query?cmd=version", "127.0.0.1") == HEAD, "the program still answers")
    # Under Xvfb without a window manager Wine waits up to 2 s for every hidden or destroyed
    # calendar window, so the main thread may still be working through the burst; exit comes
    # after it, in order.
    check(get(port, "/system?cmd=exit", "127.0.0.1") == HEAD, "exit is answered")
    check(stop(process, 150) == 0, "exit ends the program with code 0 after the burst")


run([test_tray_clicks_and_menu, test_stop_companion, test_command_burst])

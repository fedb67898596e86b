#!/usr/bin/env python3
"""Quillmere's skins on screen under Xvfb: the program started with calendar.ini naming the
default, green and white skins draws a different clock header each time, and the green skin's
seconds move between two shots 1.2 s apart. The shots are X screenshots of the root window cut to
the calendar window's rectangle; they stay in the build folder's tests/skin-shots."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import *  # noqa: E402,F403

CALENDAR = "zAdidivaDediravaDaz"
SHOTS = os.path.join(BUILD, "tests", "skin-shots")
# The clock header inside the window: below the 24-pixel title row, 96 pixels high.
CLOCK_REGION = "480x96+0+24"
# ImageMagick by its Debian path: another "convert" may stand earlier in PATH.
IMPORT, CONVERT = "/usr/bin/import", "/usr/bin/convert"
# A control port of its own, so that another program on 2014 cannot keep this one from ending.
PORT = free_port()
CONFIG = (b"[app]\r\nautorun=false\r\n[port]\r\nmain=%d\r\n[quillmere]\r\nzorder=0\r\nlayout=calendar.kiv\r\n"
          b"layout_win10_aero=calendar_win10.kiv\r\nwin10_aero=false\r\n" % PORT)
ENV["TZ"] = "Asia/Shanghai"


def shown_calendar(timeout=15.0):
    end = time.time() + timeout
    while time.time() < end:
        _, listing = probe("list", CALENDAR)
        for line in listing.splitlines():
            window = dict(field.split("=", 1) for field in line.split("\t") if "=" in field)
            if window.get("visible") == "1":
                return window
        time.sleep(0.2)
    return None


def start_skin(skin):
    lay_out_program(CONFIG)
    with open(os.path.join(PROGRAM_DIR, "data", "calendar.ini"), "wb") as f:
        f.write(b"[window]\r\nmouse=0\r\npos=100,100\r\nskin=" + skin.encode() + b"\r\n")
    process = start()
    window = shown_calendar()
    # The first paint of the skin's images, and of the clock's first tick.
    time.sleep(1.5)
    return process, window


def exit_program(process):
    wait_listening(PORT)
    get(PORT, "/system?cmd=exit", "127.0.0.1")
    return stop(process, 10)


def shot(window, name):
    """A PNG of the window's rectangle on the root window, without date chunks."""
    x, y, w, h = [int(v) for v in window["rect"].split(",")]
    os.makedirs(SHOTS, exist_ok=True)
    path = os.path.join(SHOTS, name + ".png")
    root = subprocess.run([IMPORT, "-window", "root", "png:-"], capture_output=True, timeout=60).stdout
    subprocess.run([CONVERT, "png:-", "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-strip", path],
                   input=root, check=True, timeout=60)
    return path


def clock_pixels(path):
    return subprocess.run([CONVERT, path, "-crop", CLOCK_REGION, "+repage", "rgba:-"], capture_output=True,
                          check=True, timeout=60).stdout


def test_skins_draw_different_clocks():
    print("== default, green and white from calendar.ini")
    shots = {}
    for skin in ("default", "green", "white"):
        process, window = start_skin(skin)
        if check(window is not None, f"{skin}: the calendar window is shown"):
            shots[skin] = clock_pixels(shot(window, skin))
            check(len(shots[skin]) == 480 * 96 * 4, f"{skin}: the clock region lies inside the shot")
            if skin == "green":
                time.sleep(1.2)
                later = clock_pixels(shot(window, "green-later"))
                check(later != shots[skin], "green: the clock changes between two shots 1.2 s apart")
        check(exit_program(process) == 0, f"{skin}: the program ends with code 0")
    if len(shots) == 3:
        for a, b in (("default", "green"), ("default", "white"), ("green", "white")):
            check(shots[a] != shots[b], f"the clock regions of {a} and {b} differ")


run([test_skins_draw_different_clocks])

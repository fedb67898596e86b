#!/usr/bin/env python3
"""Quillmere's skins on screen under Xvfb: the program started with calendar.ini naming the
default, green and white skins draws its clock header in that skin's own digit colour each time,
and the green skin's seconds move between two shots 1.2 s apart. The shots are X screenshots of the
root window cut to the calendar window's rectangle; they stay in the build folder's tests/skin-shots."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import *  # noqa: E402,F403

CALENDAR = "zAdidivaDediravaDaz"
# A control port of its own, so that another program on 2014 cannot keep this one from ending.
PORT = free_port()
CONFIG = normal_calendar_config(PORT)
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


def test_each_skin_draws_its_own_clock():
    print("== default, green and white from calendar.ini")
    for skin in SKINS:
        process, window = start_skin(skin)
        if check(window is not None, f"{skin}: the calendar window is shown"):
            clock = clock_pixels(shot(window, skin, "skin-shots"))
            check(len(clock) == 480 * 96 * 4, f"{skin}: the clock region lies inside the shot")
            check_skin_shown(clock, skin, skin)
            if skin == "green":
                time.sleep(1.2)
                later = clock_pixels(shot(window, "green-later", "skin-shots"))
                check(later != clock, "green: the clock changes between two shots 1.2 s apart")
        check(exit_program(process) == 0, f"{skin}: the program ends with code 0")


run([test_each_skin_draws_its_own_clock])

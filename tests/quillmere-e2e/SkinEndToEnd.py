#!/usr/bin/env python3
"""Quillmere's skins on screen under Xvfb: the program started with calendar.ini naming the
default, green and white skins draws its clock header in that skin's own digit colour each time,
and the green skin's seconds move while it runs: on screen, and by the program's own record, where
the seconds digit repaints once for every tick of its clock timer that finds a new second. The
shots are X screenshots of the root window cut to the calendar window's rectangle; they stay in
the build folder's tests/skin-shots."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import *  # noqa: E402,F403

CALENDAR = "zAdidivaDediravaDaz"
# A control port of its own, so that another program on 2014 cannot keep this one from ending.
PORT = free_port()
CONFIG = normal_calendar_config(PORT)
ENV["TZ"] = "Asia/Shanghai"


def shown_calendar():
    def look():
        _, listing = probe("list", CALENDAR)
        for line in listing.splitlines():
            window = dict(field.split("=", 1) for field in line.split("\t") if "=" in field)
            if window.get("visible") == "1":
                return window
        return None
    return wait_until(look, every=0.2)


# The program's record of its clock (quillmere/PaintCounters.h) over this many new seconds.
NEW_SECONDS = 5


def clock_record():
    """The calendar's paint and clock counters as the probe reads them, by name; empty when none."""
    code, out = probe("footprint", CALENDAR)
    fields = dict(f.split("=", 1) for f in out.strip().split("\t") if "=" in f) if code == 0 else {}
    return {name: int(value) for name, value in fields.items() if value.lstrip("-").isdigit()}


def check_seconds_repaint(what):
    """The seconds digit repaints once for each tick of the clock timer that found a new second,
    over several such ticks; the record is read while the program runs, so one tick's paint may
    still be on its way at either end."""
    first = clock_record()
    last = [first]

    def ticked():
        last[:] = [clock_record()]
        return last[0].get("new_second_ticks", 0) >= first.get("new_second_ticks", 0) + NEW_SECONDS

    if not check(wait_until(ticked, every=0.3), f"{what}: the clock timer ticks on {NEW_SECONDS} new seconds",
                 saw=lambda: f"record first {first}, last {last[0]}"):
        return
    ticks = last[0]["new_second_ticks"] - first["new_second_ticks"]
    paints = last[0].get("second_paints", 0) - first.get("second_paints", 0)
    check(ticks - 1 <= paints <= ticks + 1,
          f"{what}: the seconds digit repaints once per tick of a new second ({paints} paints, {ticks} ticks)",
          saw=lambda: f"record first {first}, last {last[0]}")


def start_skin(skin):
    lay_out_program(CONFIG)
    with open(os.path.join(PROGRAM_DIR, "data", "calendar.ini"), "wb") as f:
        f.write(b"[window]\r\nmouse=0\r\npos=100,100\r\nskin=" + skin.encode() + b"\r\n")
    process = start()
    return process, shown_calendar()


def exit_program(process, what):
    wait_listening(PORT)
    get(PORT, "/system?cmd=exit", "127.0.0.1")
    return check_ends(process, what)


def test_each_skin_draws_its_own_clock():
    print("== default, green and white from calendar.ini")
    for skin in SKINS:
        new_case()
        process, window = start_skin(skin)
        if check(window is not None, f"{skin}: the calendar window is shown", saw=desktop):
            # The shot once the skin's digits are painted; then no other skin's may show.
            clock = clock_showing(window, skin, "skin-shots")
            check(len(clock) == 480 * 96 * 4, f"{skin}: the clock region lies inside the shot")
            check_skin_shown(clock, skin, skin)
            if skin == "green":
                later = []

                def moved():
                    later[:] = [clock_pixels(shot(window, "green-later", "skin-shots"))]
                    return later[0] != clock

                check(wait_until(moved, every=0.3), "green: the clock changes while it runs")
                check_seconds_repaint("green")
        exit_program(process, f"{skin}: the program ends with code 0")


run([test_each_skin_draws_its_own_clock])

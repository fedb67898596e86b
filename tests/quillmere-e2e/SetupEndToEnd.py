"""setup.exe (the packed x86_64 build) under Wine and Xvfb: its one wizard window, where it opens,
what its first page shows, and that the close button ends it with exit code 0. Command-line
arguments change nothing."""
import os
import subprocess

from e2e_support import (BUILD, check, check_ends, desktop, painted_shot, probe, run, shown, start_program,
                         varied)

SETUP = os.path.join(BUILD, "setup", "setup.exe")
CLASS = "VEROZO_SETUP_WND"


def windows():
    _, listing = probe("list", CLASS)
    return [dict(f.split("=", 1) for f in line.split("\t")) for line in listing.splitlines() if line]


def start_setup(*arguments):
    return start_program(SETUP, *arguments)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ), timeout=30).returncode == 0


def wizard_window(what, name):
    if not check(shown(CLASS), f"{what}: the wizard window appears", saw=desktop):
        return None
    found = windows()
    if not check(len(found) == 1, f"{what}: exactly one window of class {CLASS} ({len(found)})", saw=desktop):
        return None
    # The layout sizes and centres the window inside its creation, before it is shown; its first
    # paint follows.
    painted_shot(found[0], name + "_first_paint", "setup-e2e", varied)
    return windows()[0]


def test_window_and_close_button(arguments, name):
    what = "with arguments " + " ".join(arguments) if arguments else "without arguments"
    print(f"== the wizard window {what}")
    process = start_setup(*arguments)
    window = wizard_window(what, name)
    if window is None:
        return
    check(window["caption"] == "Setup", f"{what}: caption Setup ({window['caption']})")
    check(window["visible"] == "1", f"{what}: the window is visible")
    x, y, w, h = [int(v) for v in window["rect"].split(",")]
    check((w, h) == (620, 640), f"{what}: 620 x 640 ({w} x {h})")
    _, area = probe("workarea")
    left, top, right, bottom = [int(v) for v in area.split(",")]
    check(abs((x + w // 2) - (left + right) // 2) <= 1 and abs((y + h // 2) - (top + bottom) // 2) <= 1,
          f"{what}: centred in the work area {area.strip()} (at {x},{y})")
    print("     screenshot:", painted_shot(window, name, "setup-e2e", varied).path, flush=True)
    # The close button stands at the right end of the 40-pixel title row; X delivers the motion
    # before the press.
    xdotool("mousemove", str(x + w - 20), str(y + 20))
    xdotool("click", "1")
    check_ends(process, f"{what}: the close button ends setup with exit code 0")
    check(probe("list", CLASS)[0] == 1, f"{what}: no wizard window is left", saw=desktop)


def test_without_arguments():
    test_window_and_close_button([], "setup_first_page")


def test_with_arguments():
    test_window_and_close_button(["/S", "--target=C:\\elsewhere", "unknown"], "setup_with_arguments")


run([test_without_arguments, test_with_arguments])

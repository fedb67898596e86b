#!/usr/bin/env python3
"""The update check, the about box and the clock's time-zone dialog end to end under 64-bit Wine:
Quillmere is pointed at a fake update service on 127.0.0.1 through QUILLMERE_UPDATE_URL, the
silent check is started over the control port, the about box through the frame's menu message,
and the time-zone dialog from the clock panel's menu with X input under Xvfb."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import *  # noqa: E402,F403

FAKE = os.path.join(BUILD, "tests", "quillmere_fake_update.exe")
# No calendar window and no Run value: only the frame, its server and its dialogs. The control
# port is a free one, since other programs on this machine may hold 2014.
CONFIG = b"[port]\r\nmain=%d\r\n[app]\r\nautorun=false\r\n[quillmere]\r\nenable=false\r\n"
PORT = free_port()
CHECK = "/mainframe?cmd=traymenu&mid=11001"
WM_CALENDARMENUCOMMAND = "1137"
WM_CLOSE = "16"
WS_EX_TOPMOST = 0x8
CALENDAR = "zAdidivaDediravaDaz"
WM_KEYDOWN, VK_DOWN, VK_RETURN = "0x100", "0x28", "0x0D"
# A calendar in normal mode at 100,100 with the default skin; its clock panel lies below the
# 24-pixel title row, and this point of it is bare panel.
CALENDAR_CONFIG = (b"[app]\r\nautorun=false\r\n[port]\r\nmain=%d\r\n[quillmere]\r\nzorder=0\r\n"
                   b"layout=calendar.kiv\r\nlayout_win10_aero=calendar_win10.kiv\r\nwin10_aero=false\r\n")
CLOCK_POINT = (400, 112)
# The clock menu's selectable items before "切换时区...": the first is hot when it opens.
STEPS_TO_TIME_ZONE = 8


class FakeService:
    """The fake update service as a Wine program of its own, stopped by its id."""

    def __init__(self, version, seconds=45):
        self.folder = tempfile.mkdtemp(prefix="quillmere-update-")
        self.port_file = os.path.join(self.folder, "port")
        self.log = os.path.join(self.folder, "log")
        self.process = subprocess.Popen([WINE64, FAKE, self.windows(self.port_file), self.windows(self.log), version,
                                         str(seconds)], env=ENV, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        started.append(self.process)
        self.port = None
        end = time.time() + 30
        while time.time() < end and self.process.poll() is None:
            if os.path.exists(self.port_file) and os.path.getsize(self.port_file) > 0:
                with open(self.port_file) as f:
                    self.port = int(f.read())
                break
            time.sleep(0.1)

    @staticmethod
    def windows(path):
        return "Z:" + path.replace("/", "\\")

    def requests(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [line.rstrip("\n") for line in f if line.strip()]

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)
        shutil.rmtree(self.folder, ignore_errors=True)


def start_pointed_at(port):
    ENV["QUILLMERE_UPDATE_URL"] = f"http://127.0.0.1:{port}"
    lay_out_program(CONFIG % PORT)
    process = start()
    if not check(wait_listening(PORT), "the program listens on its control port"):
        stop(process, 1)
        return None
    return process


def dialogs_of(class_name):
    code, listing = probe("list", class_name)
    if code != 0:
        return []
    return [dict(f.split("=", 1) for f in line.split("\t")) for line in listing.splitlines() if line]


def dialogs():
    return dialogs_of("KivDialog")


def start_with_fake(version):
    """A fake announcing version and the program pointed at it; no process when either fails."""
    fake = FakeService(version)
    if not check(fake.port is not None, "the fake update service listens"):
        return fake, None
    return fake, start_pointed_at(fake.port)


def client_uid():
    """The uid part of an update request, worked out from the address the probe reads for this
    machine's name: "&uid=01" and its four parts in reverse order in upper-case hex, or nothing
    when the name has no IPv4 address."""
    code, text = probe("hostaddress")
    parts = text.strip().split(".")
    if not check(code == 0, f"the probe reads the machine's address ({text.strip() or 'none'})") or len(parts) != 4:
        return ""
    return "&uid=01" + "".join(f"{int(part):02X}" for part in reversed(parts))


def end_program(process):
    check(get(PORT, "/system?cmd=exit", "127.0.0.1") == HEAD, "exit is answered")
    check(stop(process, 8) == 0, "the program ends with code 0")


def test_silent_check_with_an_update():
    print("== a silent check that finds 2017061902")
    fake, process = start_with_fake("2017061902")
    if process is None:
        return
    check(get(PORT, CHECK, "127.0.0.1") == HEAD, "the silent check is answered at once")
    check(probe("shown", "KivDialog", "10000")[0] == 0, "the update dialog appears")
    opened = time.time()
    shown = dialogs()
    if check(len(shown) == 1, "one dialog"):
        check(shown[0]["owner"] == "QuillmereWnd", "owned by the main frame")
        check(shown[0]["visible"] == "1", "visible")
    check(probe("vanish", "KivDialog", "12000")[0] == 0, "the dialog closes by itself")
    took = time.time() - opened
    check(5 <= took <= 9, f"between 5 and 9 s after it opened ({took:.1f} s)")
    asked = fake.requests()
    if check(len(asked) == 2, f"two requests reach the service ({len(asked)})"):
        uid = client_uid()
        check(asked[0] == "GET /update.php?app=quillmere&ver=2017061901" + uid, asked[0])
        check(asked[1] == "GET /update.php?app=horvik&ver=2011051501" + uid, asked[1])
    end_program(process)
    fake.stop()


def test_silent_check_without_an_update():
    print("== a silent check with the same version, and with the service down")
    fake = FakeService("2017061901")
    if not check(fake.port is not None, "the fake update service listens"):
        return
    for down in (False, True):
        what = "the service down" if down else "2017061901"
        if down:
            fake.stop()
        process = start_pointed_at(fake.port)
        if process is None:
            return
        check(get(PORT, CHECK, "127.0.0.1") == HEAD, f"{what}: the silent check is answered")
        check(probe("appear", "KivDialog", "6000")[0] == 1, f"{what}: no window appears")
        if not down:
            check(len(fake.requests()) == 1, "the check asked the service once")
        end_program(process)


def test_about_box_and_exit_during_the_dialog():
    print("== the about box, and exit while the update dialog is open")
    fake, process = start_with_fake("2017061902")
    if process is None:
        return
    check(probe("post", "QuillmereWnd", WM_CALENDARMENUCOMMAND, "11003")[0] == 0, "1137 with 11003 is posted")
    check(probe("shown", "KivDialog", "10000")[0] == 0, "the about box appears")
    shown = dialogs()
    if check(len(shown) == 1, "one about box"):
        check(int(shown[0]["exstyle"], 16) & WS_EX_TOPMOST != 0, "it is topmost")
        check(shown[0]["owner"] == "QuillmereWnd", "owned by the main frame")
    check(probe("post", "KivDialog", WM_CLOSE)[0] == 0, "the about box is asked to close")
    check(probe("vanish", "KivDialog", "5000")[0] == 0, "the about box closes")

    check(get(PORT, CHECK, "127.0.0.1") == HEAD, "a silent check starts")
    check(probe("shown", "KivDialog", "10000")[0] == 0, "the update dialog appears")
    asked = time.time()
    check(get(PORT, "/system?cmd=exit", "127.0.0.1") == HEAD, "exit is answered while the dialog is open")
    code = stop(process, 5)
    check(code == 0, f"the program ends with code 0 ({code}, {time.time() - asked:.1f} s)")
    fake.stop()


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ), timeout=30).returncode == 0


def menu_from_a_right_click():
    """A right click on the clock panel; true when its menu opened."""
    x, y = 100 + CLOCK_POINT[0], 100 + CLOCK_POINT[1]
    xdotool("mousemove", str(x), str(y))
    time.sleep(0.3)
    xdotool("click", "3")
    return probe("shown", "MenuWnd", "3000")[0] == 0


def test_time_zone_dialog_from_the_clock_menu():
    print("== the clock menu's time-zone dialog")
    lay_out_program(CALENDAR_CONFIG % PORT)
    with open(os.path.join(PROGRAM_DIR, "data", "calendar.ini"), "wb") as f:
        f.write(b"[window]\r\nmouse=0\r\npos=100,100\r\nskin=default\r\n")
    process = start()
    if not check(probe("shown", CALENDAR, "15000")[0] == 0, "the calendar window appears"):
        stop(process, 1)
        return
    # The skin's first paint.
    time.sleep(1.5)
    check(menu_from_a_right_click(), "a right click on the clock panel opens its menu")
    menu = dialogs_of("MenuWnd")
    if check(len(menu) == 1, "one menu"):
        check(menu[0]["owner"] == CALENDAR, "owned by the calendar window")
    for _ in range(STEPS_TO_TIME_ZONE):
        probe("send", "MenuWnd", WM_KEYDOWN, VK_DOWN)
    probe("send", "MenuWnd", WM_KEYDOWN, VK_RETURN)
    check(probe("shown", "KivDialog", "5000")[0] == 0, "切换时区... opens a dialog")
    shown = dialogs()
    if check(len(shown) == 1, "one dialog"):
        check(shown[0]["rect"].endswith(",320,130"), f"320 x 130 ({shown[0]['rect']})")
        check(shown[0]["owner"] == CALENDAR, "owned by the calendar window")
    xdotool("key", "Escape")
    check(probe("vanish", "KivDialog", "5000")[0] == 0, "Escape closes it")
    end_program(process)


run([test_silent_check_with_an_update, test_silent_check_without_an_update, test_about_box_and_exit_during_the_dialog,
     test_time_zone_dialog_from_the_clock_menu])

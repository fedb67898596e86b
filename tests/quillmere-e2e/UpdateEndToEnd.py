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

    def __init__(self, version, seconds=int(4 * BOUND)):
        self.folder = tempfile.mkdtemp(prefix="quillmere-update-")
        self.port_file = os.path.join(self.folder, "port")
        self.log = os.path.join(self.folder, "log")
        self.process = start_program(FAKE, self.windows(self.port_file), self.windows(self.log), version, str(seconds))
        self.port = None
        wait_until(lambda: self.process.poll() is not None or
                   (os.path.exists(self.port_file) and os.path.getsize(self.port_file) > 0))
        if os.path.exists(self.port_file) and os.path.getsize(self.port_file) > 0:
            with open(self.port_file) as f:
                self.port = int(f.read())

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
    if not check(wait_listening(PORT), "the program listens on its control port", saw=lambda: exit_of(process)):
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
    check_reply(get(PORT, "/system?cmd=exit", "127.0.0.1"), HEAD, "exit is answered")
    check_ends(process, "the program ends with code 0")


def test_silent_check_with_an_update():
    print("== a silent check that finds 2017061902")
    fake, process = start_with_fake("2017061902")
    if process is None:
        return
    asked = time.time()
    check_reply(get(PORT, CHECK, "127.0.0.1"), HEAD, "the silent check is answered at once")
    check(shown("KivDialog"), "the update dialog appears", saw=desktop)
    shown_dialogs = dialogs()
    if check(len(shown_dialogs) == 1, "one dialog", saw=desktop):
        check(shown_dialogs[0]["owner"] == "QuillmereWnd", "owned by the main frame")
        check(shown_dialogs[0]["visible"] == "1", "visible")
    check(vanished("KivDialog"), "the dialog closes by itself", saw=desktop)
    # Six ticks of its one-second count-down, which starts no sooner than the request was sent;
    # a busy machine only makes it later, so no upper bound is set here. The period the count-down
    # asks SetTimer for and the tick it closes on are checked in the dialog's own test.
    took = time.time() - asked
    check(took >= 6 - 0.05, f"no sooner than six seconds after the check was asked for ({took:.1f} s)")
    asked = fake.requests()
    if check(len(asked) == 2, f"two requests reach the service ({len(asked)})"):
        uid = client_uid()
        check(asked[0] == "GET /update.php?app=quillmere&ver=2017061901" + uid, asked[0])
        check(asked[1] == "GET /update.php?app=horvik&ver=2011051501" + uid, asked[1])
    end_program(process)
    fake.stop()


class DroppingService(LoopbackService):
    """An update service that takes each connection and closes it without an answer, as one that is
    going down would: the program's check fails as it does when the service is unreachable, and the
    connection shows that the check has run."""

    def __init__(self):
        self.connections = 0
        super().__init__()

    def handle(self, client):
        self.connections += 1
        client.close()


def test_silent_check_without_an_update():
    print("== a silent check with the same version, and with a service that drops the connection")
    for service, what in ((FakeService("2017061901"), "2017061901"), (DroppingService(), "the service drops it")):
        if not check(service.port is not None, f"{what}: the fake update service listens"):
            continue
        process = start_pointed_at(service.port)
        if process is None:
            service.stop()
            return
        check_reply(get(PORT, CHECK, "127.0.0.1"), HEAD, f"{what}: the silent check is answered")
        # The check asks the service on the frame's thread and decides there: once the service has
        # been asked and that thread is free again, a dialog it were to show would be there.
        asked = (lambda: service.connections) if isinstance(service, DroppingService) else (lambda: service.requests())
        check(wait_until(asked), f"{what}: the check asks the service")
        check(probe("sync", "QuillmereWnd")[0] == 0, f"{what}: the frame's thread is free again", saw=desktop)
        check(not dialogs(), f"{what}: no window appears", saw=desktop)
        if isinstance(service, FakeService):
            check(len(service.requests()) == 1, "the check asked the service once", saw=f"{service.requests()}")
        end_program(process)
        service.stop()


class TricklingService(LoopbackService):
    """An update service that answers each request with a 200 head and then one byte every 0.2 s for
    as long as the connection lasts, announcing no length or, when huge, four GiB. It notes when
    each connection was dropped by the program: the service itself never ends a reply."""

    def __init__(self, huge):
        self.head = b"HTTP/1.1 200 OK\r\n" + (b"Content-Length: 4294967296\r\n" if huge else b"") + \
            b"Connection: close\r\n\r\n"
        self.sent = 0
        self.dropped = []
        self.stopping = False
        super().__init__()

    def handle(self, client):
        threading.Thread(target=self.trickle, args=(client,), daemon=True).start()

    def trickle(self, client):
        with client:
            if b"\r\n\r\n" not in read_request_head(client):
                return
            client.sendall(self.head)
            while not self.stopping:
                # The program's close shows at once as a readable end of the stream.
                readable, _, _ = select.select([client], [], [], 0.2)
                try:
                    if readable and not client.recv(4096):
                        break
                    client.sendall(b" ")
                except OSError:
                    break
                self.sent += 1
            if not self.stopping:
                self.dropped.append(time.time())

    def stop(self):
        self.stopping = True
        super().stop()


def test_silent_check_against_a_trickling_service():
    print("== a silent check against a service that trickles its reply, or announces a huge one")
    for huge in (False, True):
        what = "a huge reply" if huge else "a trickled reply"
        service = TricklingService(huge)
        process = start_pointed_at(service.port)
        if process is None:
            service.stop()
            return
        check_reply(get(PORT, CHECK, "127.0.0.1"), HEAD, f"{what}: the silent check is answered")
        # The service would go on for ever: only the program's own bounds end the reply.
        check(wait_until(lambda: service.dropped), f"{what}: the program gives up the reply on its own",
              saw=lambda: f"{service.sent} bytes sent")
        check(probe("sync", "QuillmereWnd")[0] == 0, f"{what}: the frame's thread is free again", saw=desktop)
        check(not dialogs(), f"{what}: no window appears", saw=desktop)
        end_program(process)
        service.stop()


class SilentService(LoopbackService):
    """An update service that takes each request and never answers it, holding the connection until
    the program lets go: only the program's own bounds or its exit end the exchange."""

    def __init__(self):
        self.requests = 0
        self.clients = []
        super().__init__()

    def handle(self, client):
        if b"\r\n\r\n" in read_request_head(client):
            self.requests += 1
        self.clients.append(client)

    def stop(self):
        super().stop()
        for client in self.clients:
            client.close()


# What the program could wait at exit for a fetch from a service that never answers, were its fetches
# not cancelled: the exchange's own bound, six seconds. The check allows most of it, for a loaded
# machine; a cancelled fetch ends within about a second.
EXIT_ALLOWANCE = 5.0
IDM_EXIT = "11000"


def test_exit_while_the_service_never_answers():
    print("== exit while the update service holds the check without an answer, and a start meanwhile")
    for second_start in (False, True):
        new_case()
        what = "a start during the exit" if second_start else "the tray menu's 退出"
        service = SilentService()
        process = start_pointed_at(service.port)
        if process is None:
            service.stop()
            return
        check_reply(get(PORT, CHECK, "127.0.0.1"), HEAD, f"{what}: the silent check is answered")
        check(wait_until(lambda: service.requests), f"{what}: the service holds the check's request")
        begin = time.time()
        if second_start:
            # A close from outside, sent: once it returns the frame's exit has begun.
            check(probe("send", "QuillmereWnd", WM_CLOSE)[0] == 0, f"{what}: WM_CLOSE is sent to the frame")
            second = start()
        else:
            check(probe("post", "QuillmereWnd", WM_CALENDARMENUCOMMAND, IDM_EXIT)[0] == 0, f"{what}: 退出 is chosen")
        ended = check_ends(process, f"{what}: the program ends with code 0")
        took = time.time() - begin
        check(ended and took < EXIT_ALLOWANCE, f"{what}: it ends well within the fetch's own bound ({took:.1f} s)")
        if second_start:
            # The start waited for the first to end; it runs now, on the same port.
            check(wait_until(lambda: second.poll() is not None or listens(PORT)), f"{what}: the start has ended or listens")
            if check(second.poll() is None and listens(PORT), f"{what}: the start then runs",
                     saw=lambda: exit_of(second)):
                end_program(second)
        service.stop()


def test_about_box_and_exit_during_the_dialog():
    print("== the about box, and exit while the update dialog is open")
    fake, process = start_with_fake("2017061902")
    if process is None:
        return
    check(probe("post", "QuillmereWnd", WM_CALENDARMENUCOMMAND, "11003")[0] == 0, "1137 with 11003 is posted")
    check(shown("KivDialog"), "the about box appears", saw=desktop)
    shown_dialogs = dialogs()
    if check(len(shown_dialogs) == 1, "one about box", saw=desktop):
        check(int(shown_dialogs[0]["exstyle"], 16) & WS_EX_TOPMOST != 0, "it is topmost")
        check(shown_dialogs[0]["owner"] == "QuillmereWnd", "owned by the main frame")
    check(probe("post", "KivDialog", WM_CLOSE)[0] == 0, "the about box is asked to close")
    check(vanished("KivDialog"), "the about box closes", saw=desktop)

    # The update dialog of a check asked for from the menu never closes by itself (only the silent
    # check's counts down): a program that handled exit only once its dialogs were gone would
    # never end here, where with the silent dialog it would end six seconds later all the same.
    check(probe("post", "QuillmereWnd", WM_CALENDARMENUCOMMAND, "11001")[0] == 0, "1137 with 11001 is posted")
    check(shown("KivDialog"), "the update dialog appears", saw=desktop)
    check(len(dialogs()) == 1, "one dialog", saw=desktop)
    # The fake writes its log a moment after it has answered.
    apps = ["horvik", "quillmere", "horvik"]
    check(wait_until(lambda: [r.split("app=", 1)[-1].split("&", 1)[0] for r in fake.requests()] == apps),
          "the check asked for the update and the companion product", saw=lambda: f"requests {fake.requests()}")
    check_reply(get(PORT, "/system?cmd=exit", "127.0.0.1"), HEAD, "exit is answered while the dialog is open")
    check_ends(process, "exit ends the program with code 0 while the dialog that never closes by itself is open")
    fake.stop()


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ), timeout=30).returncode == 0


def menu_from_a_right_click():
    """A right click on the clock panel; true when its menu opened."""
    x, y = 100 + CLOCK_POINT[0], 100 + CLOCK_POINT[1]
    # X delivers the motion before the press, in order.
    xdotool("mousemove", str(x), str(y))
    xdotool("click", "3")
    return shown("MenuWnd")


def open_time_zone_dialog(shots_name, heap_checks=False):
    """Starts the program with a calendar in normal mode at 100,100 in the default skin and opens the
    clock menu's time-zone dialog; the process and the calendar window's listing, or None when that
    failed (the process is then ended). With heap_checks Wine fills freed blocks, so code that goes
    on using a freed object faults."""
    lay_out_program(CALENDAR_CONFIG % PORT)
    with open(os.path.join(PROGRAM_DIR, "data", "calendar.ini"), "wb") as f:
        f.write(b"[window]\r\nmouse=0\r\npos=100,100\r\nskin=default\r\n")
    plain = ENV["WINEDEBUG"]
    if heap_checks:
        ENV["WINEDEBUG"] = "-all,warn+heap"
    try:
        process = start()
    finally:
        ENV["WINEDEBUG"] = plain
    if not check(shown(CALENDAR), "the calendar window appears", saw=desktop):
        stop(process, 1)
        return None
    # The skin's first paint: until then the window may not yet take the click where its clock is.
    calendar = dialogs_of(CALENDAR)[0]
    clock_showing(calendar, "default", "update-shots", shots_name)
    check(menu_from_a_right_click(), "a right click on the clock panel opens its menu", saw=desktop)
    menu = dialogs_of("MenuWnd")
    if check(len(menu) == 1, "one menu", saw=desktop):
        check(menu[0]["owner"] == CALENDAR, "owned by the calendar window")
    for _ in range(STEPS_TO_TIME_ZONE):
        probe("send", "MenuWnd", WM_KEYDOWN, VK_DOWN)
    # Posted: the menu runs the command, and with it the modal dialog, before a sent key returns.
    probe("post", "MenuWnd", WM_KEYDOWN, VK_RETURN)
    if not check(shown("KivDialog"), "切换时区... opens a dialog", saw=desktop):
        stop(process, 1)
        return None
    return process, calendar


def test_time_zone_dialog_from_the_clock_menu():
    print("== the clock menu's time-zone dialog")
    opened = open_time_zone_dialog("calendar")
    if opened is None:
        return
    process, _ = opened
    shown_dialogs = dialogs()
    if check(len(shown_dialogs) == 1, "one dialog", saw=desktop):
        check(shown_dialogs[0]["rect"].endswith(",320,130"), f"320 x 130 ({shown_dialogs[0]['rect']})")
        check(shown_dialogs[0]["owner"] == CALENDAR, "owned by the calendar window")
    xdotool("key", "Escape")
    check(vanished("KivDialog"), "Escape closes it", saw=desktop)
    end_program(process)


def test_skin_request_while_the_time_zone_dialog_is_open():
    print("== a skin request while the time-zone dialog is open, under Wine's heap checks")
    opened = open_time_zone_dialog("calendar-before-skin-request", heap_checks=True)
    if opened is None:
        return
    process, calendar = opened
    dialog = dialogs()[0]
    check_reply(get(PORT, "/system?cmd=skin&name=white", "127.0.0.1"), HEAD,
                "the skin request is answered while the dialog is open")
    # The pool thread posts the command after the reply; each sync returns once the frame's thread
    # has come back to the dialog's modal loop, which dispatches what was posted before.
    probe("sync", "QuillmereWnd")
    probe("sync", "QuillmereWnd")
    # The skin must not switch under the open dialog: that would delete the clock manager whose
    # menu command opened it, and which 确定 is about to set.
    under = clock_pixels(shot(calendar, "calendar-under-time-zone-dialog", "update-shots"))
    check_skin_shown(under, "default", "while the dialog is open")
    x, y, _, _ = [int(v) for v in dialog["rect"].split(",")]
    # 确定: right of the button row's spacer, 8 pixels left of 取消, 12 above the window's bottom.
    xdotool("mousemove", str(x + 320 - 1 - 12 - 72 - 8 - 36), str(y + 101))
    xdotool("click", "1")
    check(vanished("KivDialog"), "确定 closes the dialog", saw=desktop)
    white = digit_colour("white")

    def white_or_gone():
        if process.poll() is not None:
            return True
        return colour_count(clock_pixels(shot(calendar, "calendar-after-skin-request", "update-shots")), white) >= 40

    wait_until(white_or_gone, every=0.3)
    if not check(process.poll() is None, "the program stays up", saw=lambda: f"exit code {process.poll()}" +
                 wine_said(process)):
        return
    check_skin_shown(clock_pixels(shot(calendar, "calendar-after-skin-request", "update-shots")), "white",
                     "the skin asked for while the dialog was open")
    end_program(process)


run([test_silent_check_with_an_update, test_silent_check_without_an_update,
     test_silent_check_against_a_trickling_service, test_exit_while_the_service_never_answers,
     test_about_box_and_exit_during_the_dialog,
     test_time_zone_dialog_from_the_clock_menu, test_skin_request_while_the_time_zone_dialog_is_open])

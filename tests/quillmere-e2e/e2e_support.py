"""What the end-to-end scripts of Quillmere share: the Wine environment of the tests' own prefix (never
the one tools/run uses), the program folder, starting and stopping the program, the window probe, and plain HTTP exchanges on
127.0.0.1.

A script imports everything from here, defines its test functions and hands them to run(); it is
called as <script> <source root> <x86_64 build folder> and needs DISPLAY. Every request goes to
127.0.0.1 only; every process started is stopped by its id. Every wait is for an event (a window
shown, a process ended, a port listening, a reply read) and ends at BOUND at the latest, which is
never the evidence: a machine with two busy cores takes seconds for what takes milliseconds on
an idle one. A wait that reaches its bound has failed, and the steps after it in the same case wait
for what depends on it: they take one look each (see wait_bound), so that a failing script reports
its checks long before ctest's time-out would end it and hide them."""
import fcntl
import glob
import os
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

ROOT, BUILD = sys.argv[1], sys.argv[2]


def own_network():
    """Runs the script again in a network namespace of its own, with its own loopback. The program's
    control port is fixed, and other checkouts on this machine run these scripts at the same time:
    a start whose bind fails shows the failure box and never hears the exit request, and a request
    meant for this run can reach another run's program. Wine's server creates the sockets, so the
    prefix's server is ended first and the next one starts inside the namespace."""
    if os.environ.get("QUILLMERE_E2E_NETNS") == "1":
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            flags = struct.unpack("16sH", fcntl.ioctl(s, 0x8913, struct.pack("16sH14s", b"lo", 0, b""))[:18])[1]
            fcntl.ioctl(s, 0x8914, struct.pack("16sH14s", b"lo", flags | 1, b""))  # IFF_UP
        return
    if not shutil.which("unshare") or subprocess.run(["unshare", "--net", "true"],
                                                     capture_output=True).returncode != 0:
        print("     (no network namespace: runs beside other checkouts' programs)", flush=True)
        return
    subprocess.run(["bash", "-c", f'source "{ROOT}/tools/wine-env"; "$WINESERVER" -k; "$WINESERVER" -w'],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    os.environ["QUILLMERE_E2E_NETNS"] = "1"
    sys.stdout.flush()
    os.execvp("unshare", ["unshare", "--net", sys.executable, *sys.argv])


own_network()

# The outer bound of every wait for an event.
BOUND = 60.0

HEAD = b"HTTP/1.1 200 OK\r\n\r\n"
FOREIGN = HEAD + b' {"error":"1:cmd invalidate"}'
NO_CMD = HEAD + b'{"error":"no cmd"}'
RUN_KEY = r"HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run"
# Where Wine keeps the Windows version a script sets for one program.
APP_DEFAULTS = r"HKCU\Software\Wine\AppDefaults"
QUILLMERE_DEFAULTS = APP_DEFAULTS + r"\Quillmere.exe"
SETUP_DEFAULTS = APP_DEFAULTS + r"\setup.exe"

failures = []
passes = []
started = []

# The seconds a script may spend in waits that failed a check: past them every wait takes one look.
FAILED_WAITS_BUDGET = 2 * BOUND
# Whether a failed check of the current case followed a wait that ran out, the seconds of the waits
# that ran out in this case since, and the seconds such waits took in all.
_failed_waits = {"in_case": False, "pending": 0.0, "seconds": 0.0}


def new_case():
    """Starts a case that depends on nothing before it (run() starts one for each test function, a
    script's loop over independent cases one per case): its waits get their whole bound again."""
    _failed_waits["in_case"] = False
    _failed_waits["pending"] = 0.0


def wait_bound(bound):
    """The bound a wait gets: its own, or none (one look) once a check of this case has failed
    after a wait ran out, or the script has spent FAILED_WAITS_BUDGET in such waits. Each failed
    wait would otherwise cost a whole bound, and a few of them turn a plain failure into ctest's
    time-out."""
    if _failed_waits["in_case"] or _failed_waits["seconds"] >= FAILED_WAITS_BUDGET:
        return 0
    return bound


def wait_failed(seconds):
    """Notes a wait that ended without its event after the seconds given; the next failed check of
    the case makes it a failed wait."""
    _failed_waits["pending"] += seconds


def note_failed_check():
    if _failed_waits["pending"] <= 0:
        return
    if not _failed_waits["in_case"]:
        print("     (a wait failed: the later steps of this case take one look each)", flush=True)
    _failed_waits["in_case"] = True
    _failed_waits["seconds"] += _failed_waits["pending"]
    _failed_waits["pending"] = 0.0


def wine_environment(first="", env=None, timeout=300):
    """Wine's loader, its server and the environment programs run in, once the prefix is set up;
    first is shell code run before the set-up (another prefix), env the environment to start from.
    What went wrong goes to the script's own standard error."""
    out = subprocess.run(["bash", "-c", f'source "{ROOT}/tools/wine-env"; {first}'
                          'wine_prefix_init >/dev/null || exit 1; echo "$WINE64"; echo "$WINESERVER"; env -0'],
                         env=env, stdout=subprocess.PIPE, check=True, timeout=timeout).stdout
    first, second, rest = out.split(b"\n", 2)
    env = dict(item.split(b"=", 1) for item in rest.split(b"\0") if b"=" in item)
    return first.decode(), second.decode(), {k.decode(): v.decode() for k, v in env.items()}


WINE64, WINESERVER, ENV = wine_environment()
PREFIX = ENV["WINEPREFIX"]
PROGRAM_DIR = os.path.join(PREFIX, "drive_c", "Quillmere")
PROBE = os.path.join(BUILD, "tests", "quillmere_probe.exe")


def check(condition, what, saw=None):
    """Records one check. A failed one also prints what was found instead: saw is a text, or a
    function that returns one (called only on failure), such as desktop()."""
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    (passes if condition else failures).append(what)
    if not condition:
        note_failed_check()
    if not condition and saw is not None:
        try:
            found = saw() if callable(saw) else saw
        except Exception as error:  # noqa: BLE001 - a failing description must not end the run
            found = f"(could not look: {error!r})"
        for line in str(found).splitlines() or [""]:
            print(f"     saw: {line}", flush=True)
    return condition


def wait_until(look, bound=BOUND, every=0.1):
    """Calls look() until it returns something true or bound seconds have passed; returns its last
    value. One look is always taken after the bound: on a busy machine one look can take longer
    than the whole wait."""
    begin = time.time()
    end = begin + wait_bound(bound)
    while True:
        late = time.time() >= end
        value = look()
        if value or late:
            if not value:
                wait_failed(time.time() - begin)
            return value
        time.sleep(every)


def wine(*args, timeout=60, env=None):
    """Runs a program in the tests' prefix, or in the environment env. The result keeps what it
    printed, standard error included: Wine says there why a program it could not run ended."""
    # Output goes through files: a wineserver or service that this call happens to start keeps
    # its inherited handles open, and a pipe would then never reach its end.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        result = subprocess.run([WINE64, *args], env=env or ENV, stdout=out, stderr=err, timeout=timeout)
        out.seek(0)
        err.seek(0)
        result.stdout, result.stderr = out.read(), err.read()
    return result


def printed(raw):
    """What a Windows program printed: console programs write the ANSI code page (936 here), Wine
    itself and programs that write UTF-8 the rest."""
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("gbk", "replace")


def how_it_ended(result):
    """How a program run by wine() ended, with the last of what it printed, for a failure."""
    said = (printed(result.stdout) + printed(result.stderr)).strip().splitlines()[-4:]
    return f"{result.args[1] if len(result.args) > 1 else '?'} ended with {result.returncode}" + \
        (": " + " / ".join(said) if said else ", saying nothing")


def reg_add(*args, env=None, timeout=60):
    """reg add with the arguments given, over any value there. A value a test needs and could not
    set fails as itself, with how reg ended and what it printed, and not as a later check that
    the program then fails for another reason."""
    result = wine("reg", "add", *args, "/f", env=env, timeout=timeout)
    if result.returncode != 0:
        check(False, "reg add " + " ".join(args), saw=how_it_ended(result))
    return result.returncode == 0


_probe_server = None
_probe_lock = threading.Lock()


def close_probe():
    """Ends the window probe's server: at the end of a run, before the prefix's server is ended."""
    global _probe_server
    server, _probe_server = _probe_server, None
    if server is None:
        return
    try:
        server.stdin.close()
        server.wait(timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        server.kill()
        server.wait(timeout=10)


# The probe's commands that wait up to a minute for a window's thread.
THREAD_WAITS = ("send", "sync", "foreground")


def probe(*args, timeout=None):
    """Runs one window-probe command and answers its exit code and output, or -1 and "" when it
    takes longer than timeout (30 s beyond the command's own wait). One probe process serves every
    call: a Wine start for each look at the desktop cost most of a script's time on a busy machine.
    Once a wait of the case has failed, a command that waits for a window's thread gets a few
    seconds, a late one ending the probe's server. Such a wait that fails is not itself taken for a
    failed one: a message sent to a menu that opens a modal dialog comes back only when the dialog
    has gone, and the scripts check what they need of the thread."""
    if timeout is None:
        waits = args[0] in ("appear", "shown", "vanish") and len(args) >= 3
        timeout = 30 + (int(args[2]) / 1000 if waits else 60 if args[0] in THREAD_WAITS else 0)
        if args[0] in THREAD_WAITS and not wait_bound(BOUND):
            timeout = 5
    return _probe_command(args, timeout)


def _probe_command(args, timeout):
    global _probe_server
    with _probe_lock:
        if _probe_server is None or _probe_server.poll() is not None:
            _probe_server = subprocess.Popen([WINE64, PROBE, "serve"], env=ENV, stdin=subprocess.PIPE,
                                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        server = _probe_server
        end = time.time() + timeout
        out = b""
        try:
            server.stdin.write("\t".join(args).encode("utf-8") + b"\n")
            server.stdin.flush()
            fd = server.stdout.fileno()
            while True:
                last = out.rfind(b"\n", 0, len(out) - 1) + 1
                if out.endswith(b"\n") and out[last:last + 1] == b"\x1e":
                    return int(out[last + 1:]), out[:last].decode("utf-8", "replace")
                left = end - time.time()
                if left <= 0 or not select.select([fd], [], [], left)[0]:
                    break
                chunk = os.read(fd, 65536)
                if not chunk:
                    break
                out += chunk
        except (OSError, ValueError):
            pass
        # Late, dead or garbled: the next call starts a fresh server.
        _probe_server = None
        server.kill()
        server.wait(timeout=10)
        return -1, ""


def probe_wait(command, class_name, bound):
    """One of the probe's waits for a window event, within wait_bound(bound); true when it came."""
    begin = time.time()
    came = probe(command, class_name, str(int(wait_bound(bound) * 1000)))[0] == 0
    if not came:
        wait_failed(time.time() - begin)
    return came


def shown(class_name, bound=BOUND):
    """True once a visible window of the class is there."""
    return probe_wait("shown", class_name, bound)


def appeared(class_name, bound=BOUND):
    """True once a window of the class is there, shown or not."""
    return probe_wait("appear", class_name, bound)


def vanished(class_name, bound=BOUND):
    """True once no window of the class is left."""
    return probe_wait("vanish", class_name, bound)


def windows_of(class_name):
    """Every window of the class as a dict of the probe's fields."""
    _, listing = probe("list", class_name)
    return [dict(f.split("=", 1) for f in line.split("\t") if "=" in f) for line in listing.splitlines() if line]


def frame_listing():
    """The probe's listing of QuillmereWnd once the frame carries its property, or the last listing
    when it never does. The frame sets the property while it is being made, the window being there
    a moment before; its caption and rectangle are set by then too."""
    seen = [""]

    def marked():
        seen[0] = probe("list", "QuillmereWnd")[1]
        return "property=1" in seen[0]

    wait_until(marked)
    return seen[0]


# The project's own window classes: a failure names them even while they are hidden.
OWN_CLASSES = ("QuillmereWnd", "zAdidivaDediravaDaz", "KivDialog", "MenuWnd", "PopupWnd", "VEROZO_SETUP_WND")


def desktop():
    """The windows as a failure shows them: every visible top-level window and every window of the
    project's classes, with its class, state and process id."""
    _, listing = probe("all")
    seen = [dict(f.split("=", 1) for f in line.split("\t") if "=" in f) for line in listing.splitlines() if line]
    seen = [w for w in seen if w.get("visible") == "1" or w.get("class") in OWN_CLASSES]
    return "windows: " + (", ".join(f"{w.get('class')}({'shown' if w.get('visible') == '1' else 'hidden'}, "
                                    f"pid {w.get('pid')})" for w in seen) or "none")


def exit_of(process):
    """What became of a process: its exit code, or that it still runs."""
    code = process.poll()
    return ("the process still runs" if code is None else f"the process ended with code {code}") + wine_said(process)


def user_data_folders():
    return glob.glob(os.path.join(PREFIX, "drive_c", "users", "*", "AppData", "Local", "VEROZO"))


def write_user_config(content):
    """Writes the per-user config.ini; false when the prefix has no LocalAppData folder."""
    local = glob.glob(os.path.join(PREFIX, "drive_c", "users", "*", "AppData", "Local"))
    if not check(len(local) >= 1, "the prefix has a LocalAppData folder"):
        return False
    data = os.path.join(local[0], "VEROZO", "Quillmere", "data")
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "config.ini"), "wb") as f:
        f.write(content)
    return True


def lay_out_program(config=None, folder=PROGRAM_DIR):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "data"))
    # The build lays out every runtime file beside the program: the executable, its DLLs and the
    # resource\, calendar\ and data\ folders.
    built = os.path.join(BUILD, "quillmere")
    shutil.copy(os.path.join(built, "Quillmere.exe"), folder)
    for dll in glob.glob(os.path.join(built, "*.dll")):
        shutil.copy(dll, folder)
    for name in ("resource", "calendar", "data"):
        if os.path.isdir(os.path.join(built, name)):
            shutil.copytree(os.path.join(built, name), os.path.join(folder, name), dirs_exist_ok=True)
    for data in user_data_folders():
        shutil.rmtree(data, ignore_errors=True)
    if config is not None:
        with open(os.path.join(folder, "data", "config.ini"), "wb") as out:
            out.write(config)


def start(folder=PROGRAM_DIR):
    """Starts Quillmere from a folder of the host."""
    return start_program(os.path.join(folder, "Quillmere.exe"))


def start_program(path, *arguments, env=None, stdout=None):
    """Starts a program under Wine (a host path or a Windows one): this system's programs, the fakes
    and the helpers the scripts run beside them, in the environment env (the tests' by default).
    What Wine prints for it (a fault, a lost server, a heap complaint) goes to a file that a failure
    about the process shows (wine_said) and that run() reads at the end; a file, for a server or
    service this start happens to begin keeps the handle open. The program's own output goes to
    stdout when given, else to the same file: winedbg writes its report of a crash there."""
    said = tempfile.TemporaryFile()
    process = subprocess.Popen([WINE64, path, *arguments], env=env or ENV, stdout=stdout or said, stderr=said)
    process.said = said
    started.append(process)
    return process


def said_lines(process):
    """The lines Wine printed for a process that start_program() began; none for another process."""
    said = getattr(process, "said", None)
    if said is None:
        return []
    said.seek(0)
    return printed(said.read()).splitlines()


def wine_said(process):
    """The last lines Wine printed for a process that start_program() began, as one text; empty when
    none."""
    return "".join(f"\nWine said: {line}" for line in said_lines(process)[-8:])


def wine_complaints(process):
    """The lines in which Wine said that a process start_program() began went wrong, however it
    ended: its heap checks found a block that was freed already or never came from the heap, or
    the process met an unhandled exception (Wine's own report, or winedbg's). A crash inside a
    modal loop can end a program with status 0, so its exit code never shows it."""
    return [line for line in said_lines(process)
            if ":warn:heap:" in line or line.startswith("wine: Unhandled") or "Unhandled exception:" in line]


def stop(process, timeout=BOUND):
    """Waits for the process to end and returns its exit code; kills it and returns None when it
    has not ended after timeout seconds."""
    begin = time.time()
    try:
        return process.wait(timeout=wait_bound(timeout))
    except subprocess.TimeoutExpired:
        wait_failed(time.time() - begin)
        process.kill()
        process.wait(timeout=10)
        return None


def exchange(port, data, wait=BOUND):
    """Sends data to 127.0.0.1:port and returns every byte until the server closes, or what came
    before nothing more came for wait seconds."""
    with socket.create_connection(("127.0.0.1", port), timeout=wait) as client:
        client.sendall(data)
        reply = b""
        while True:
            try:
                chunk = client.recv(4096)
            except (socket.timeout, ConnectionResetError):
                break
            if not chunk:
                break
            reply += chunk
        return reply


def get(port, target, host):
    lines = f"GET {target} HTTP/1.1\r\n" + (f"Host: {host}\r\n" if host is not None else "") + "\r\n"
    return exchange(port, lines.encode())


def check_ends(process, what, code=0, bound=BOUND):
    """Waits for the process to end and checks its exit code; a failure says what it did instead."""
    begin = time.time()
    got = stop(process, bound)
    waited = time.time() - begin
    return check(got == code, what, saw=lambda: (f"still running after {waited:.0f} s (killed)" if got is None
                                                 else f"exit code {got}") + wine_said(process))


def check_reply(reply, expected, what):
    """Checks one reply read from the control port against the bytes expected."""
    return check(reply == expected, what, saw=f"reply {reply[:120]!r}")


def listens(port):
    """True when something accepts a connection on 127.0.0.1:port now."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def wait_listening(port, timeout=BOUND):
    return wait_until(lambda: listens(port), timeout)


class LoopbackService:
    """A listener on 127.0.0.1, on a free port unless one is given, that hands each connection to
    handle(client) on its accepting thread until stop(). A subclass sets its own fields before it
    calls this constructor: the program may connect at once."""

    def __init__(self, port=0):
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            self.handle(client)

    def stop(self):
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()


def read_request_head(client):
    """A request's bytes up to the end of its header block, or what came before the peer closed."""
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = client.recv(4096)
        if not chunk:
            break
        request += chunk
    return request


def listen_lines(port):
    out = subprocess.run(["ss", "-ltnH", f"sport = :{port}"], capture_output=True, text=True, timeout=10).stdout
    return [line.split()[3] for line in out.splitlines() if line.strip()]


def run_value(env=None):
    result = wine("reg", "query", RUN_KEY, "/v", "Quillmere", env=env)
    return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def normal_calendar_config(port, quillmere_lines=b""):
    """config.ini for a calendar in normal mode on the classic layout, steered on port; the lines
    given are added to its [quillmere] section first."""
    return (b"[app]\r\nautorun=false\r\n[port]\r\nmain=%d\r\n[quillmere]\r\n%szorder=0\r\n"
            b"layout=calendar.kiv\r\nlayout_win10_aero=calendar_win10.kiv\r\nwin10_aero=false\r\n"
            % (port, quillmere_lines))


FAKE_SHELL = os.path.join(BUILD, "tests", "quillmere_fakeshell.exe")
SHELL_CLASSES = {"progman": "Progman", "workerw": "WorkerW", "clock": "TrayClockWClass"}


class FakeShell:
    """The shell windows Wine lacks, made by tests/quillmere-e2e/FakeShell.cpp with its options
    ("desktop", "progman", "workerw=N[,K]", "clock=VALUE", "life=MS", "restarted"). windows lists (role, handle)
    in the order made; lines() reads its output so far, which then names each wParam of message 1539
    ("1539 <wParam>"). ready is false when its windows did not appear within the wait."""

    def __init__(self, *options, wait=BOUND):
        self.log = tempfile.NamedTemporaryFile(prefix="fakeshell", suffix=".log", delete=False).name
        with open(self.log, "wb") as out:
            self.process = start_program(FAKE_SHELL, *options, stdout=out)
        wait_until(lambda: "ready" in self.lines() or self.process.poll() is not None, wait)
        self.ready = "ready" in self.lines()
        self.windows = [(role, int(handle)) for role, handle in
                        (line.split() for line in self.lines() if line.count(" ") == 1 and line[0].isalpha())]

    def lines(self):
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def handles(self, role):
        return [handle for name, handle in self.windows if name == role]

    def end(self, timeout=15):
        """Closes one of its top-level windows, which ends it; returns its exit code, None when it had
        to be killed."""
        roles = [role for role, _ in self.windows if role in SHELL_CLASSES]
        if roles and self.process.poll() is None:
            probe("post", SHELL_CLASSES[roles[0]], "0x10")
        code = stop(self.process, timeout)
        os.unlink(self.log)
        return code


# The clock header inside the calendar window: below the 24-pixel title row, 96 pixels high.
CLOCK_REGION = "480x96+0+24"
# ImageMagick by its Debian path: another "convert" may stand earlier in PATH.
IMPORT, CONVERT = "/usr/bin/import", "/usr/bin/convert"


def shot(window, name, folder):
    """A PNG of the window's rectangle on the root window, without date chunks, kept in the build
    folder's tests/<folder>."""
    x, y, w, h = [int(v) for v in window["rect"].split(",")]
    shots = os.path.join(BUILD, "tests", folder)
    os.makedirs(shots, exist_ok=True)
    path = os.path.join(shots, name + ".png")
    root = subprocess.run([IMPORT, "-window", "root", "png:-"], capture_output=True, timeout=60).stdout
    subprocess.run([CONVERT, "png:-", "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-strip", path],
                   input=root, check=True, timeout=60)
    return path


class Shot:
    """The RGBA pixels of one saved screenshot."""

    def __init__(self, path):
        self.path = path
        self.width, self.height = [int(v) for v in subprocess.run(
            [CONVERT, path, "-format", "%w %h", "info:"], capture_output=True, text=True, check=True).stdout.split()]
        self.data = pixels(path)

    def at(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.data[i:i + 3])


def as_it_is_now(window):
    """The window's fields read again (its place and size may have changed since it was listed),
    or the ones given when it is gone."""
    now = [w for w in windows_of(window["class"]) if w.get("hwnd") == window["hwnd"]]
    return now[0] if now else window


def painted_shot(window, name, folder, painted):
    """A shot of the window once painted(Shot) holds: a window that has just been shown may still
    show what lies beneath it until its first paint, which takes longer on a busy machine. Each
    shot is of the window's rectangle at that moment, not of where it was first seen. The last
    shot taken when it never does before the bound."""
    picture = []
    seen = [window]

    def look():
        seen[:] = [as_it_is_now(window)]
        picture[:] = [Shot(shot(seen[0], name, folder))]
        return painted(picture[0])

    wait_until(look, every=0.3)
    if seen[0]["rect"] != window["rect"]:
        print(f"     ({name}: listed at {window['rect']}, shot at {seen[0]['rect']})", flush=True)
    return picture[0]


def varied(picture):
    """True for a shot with more than a few colours: something was painted there."""
    return len(set(picture.data[i:i + 4] for i in range(0, len(picture.data), 4 * 97))) > 8


def clock_pixels(path):
    """The raw RGBA bytes of the clock header in a calendar shot."""
    return subprocess.run([CONVERT, path, "-crop", CLOCK_REGION, "+repage", "rgba:-"], capture_output=True,
                          check=True, timeout=60).stdout


def pixels(path):
    """The raw RGBA bytes of a whole shot."""
    return subprocess.run([CONVERT, path, "rgba:-"], capture_output=True, check=True, timeout=60).stdout


SKINS = ("default", "green", "white")
# The labels of every clock header ("年", "农历" ...) are drawn in the layout's white text colour,
# so a skin whose digits are white is told apart by the others' colours being absent.
LABEL_COLOUR = b"\xff\xff\xff"


def digit_colour(skin):
    """The colour of a skin's digits: the commonest fully opaque colour of num_digital.png in the
    built program's calendar\\clock\\<skin> folder, as three bytes R, G, B."""
    data = pixels(os.path.join(BUILD, "quillmere", "calendar", "clock", skin, "num_digital.png"))
    counts = {}
    for i in range(0, len(data), 4):
        if data[i + 3] == 255:
            counts[data[i:i + 3]] = counts.get(data[i:i + 3], 0) + 1
    return max(counts, key=counts.get) if counts else None


def colour_count(rgba, colour, tolerance=12):
    """How many pixels of raw RGBA bytes lie within tolerance of the colour in every channel."""
    return sum(1 for i in range(0, len(rgba), 4)
               if all(abs(rgba[i + c] - colour[c]) <= tolerance for c in range(3)))


def clock_showing(window, skin, folder, name=None):
    """The clock region of a shot of the window once it shows the skin's digit colour: the first
    paint of a window that has just been shown comes later on a busy machine. The last shot taken
    when it never does before the bound."""
    colour = digit_colour(skin)
    clock = []

    def look():
        clock[:] = [clock_pixels(shot(window, name or skin, folder))]
        return colour_count(clock[0], colour) >= 40

    wait_until(look, every=0.3)
    return clock[0]


def check_skin_shown(clock, skin, what):
    """Checks that the clock region shows the skin's own digit colour and no other skin's."""
    own = digit_colour(skin)
    found = colour_count(clock, own) if own else 0
    check(found >= 40, f"{what}: the clock shows {skin}'s digit colour #{own.hex() if own else '?'} ({found} pixels)")
    for other in SKINS:
        colour = digit_colour(other)
        if other == skin or colour in (own, LABEL_COLOUR, None):
            continue
        stray = colour_count(clock, colour)
        check(stray < 10, f"{what}: the clock shows no {other} digit colour #{colour.hex()} ({stray} pixels)")


def reg_file_key(key):
    """A key as a .reg file names it: regedit reads no short root names there."""
    return key.replace("HKCU", "HKEY_CURRENT_USER", 1)


# What the scripts make in the tests' prefix while they run and remove when they end, beside the
# program folder: the Run value and the Windows version a script sets for the programs.
LEFTOVER_VALUES = f"""Windows Registry Editor Version 5.00

[-{reg_file_key(QUILLMERE_DEFAULTS)}]

[-{reg_file_key(SETUP_DEFAULTS)}]

[{reg_file_key(RUN_KEY)}]
"Quillmere"=-
"""


def clear_leftovers():
    """Removes what a script stopped from outside (a ctest time-out, a kill) left in the prefix: the
    next one would otherwise run the program as another Windows, or find a program folder and a
    Run value it did not make. One regedit start for all the values."""
    shutil.rmtree(PROGRAM_DIR, ignore_errors=True)
    path = os.path.join(PREFIX, "drive_c", "e2e-leftovers.reg")
    with open(path, "w", newline="\r\n") as f:
        f.write(LEFTOVER_VALUES)
    result = wine("regedit", "/s", "C:\\e2e-leftovers.reg")
    os.remove(path)
    return result


def run(tests):
    """Clears what an earlier script may have left, runs the test functions in order, then stops
    whatever they started and clears what they left in the prefix; exits with 1 when any check
    failed."""
    try:
        # Wine's first start in a prefix sets up its server and desktop; that is not the program's time.
        probe("workarea", timeout=120)
        cleared = clear_leftovers()
        check(cleared.returncode == 0, "the prefix holds nothing an earlier script left",
              saw=how_it_ended(cleared))
        for test in tests:
            new_case()
            try:
                test()
            except Exception as error:  # noqa: BLE001 - a step that broke ends its test, not the report
                check(False, f"{test.__name__} runs to its end", saw=f"{type(error).__name__}: {error}")
    finally:
        close_probe()
        for process in started:
            if process.poll() is None:
                process.kill()
                process.wait(timeout=10)
        clear_leftovers()
        # A server left in this namespace would put later tests' sockets there.
        if os.environ.get("QUILLMERE_E2E_NETNS") == "1":
            subprocess.run([WINESERVER, "-k"], env=ENV, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
    # A program that touched memory it did not own, or crashed, fails the script however well the
    # checks before seemed to go.
    complaints = [line for process in started for line in wine_complaints(process)]
    check(not complaints, "Wine's heap checks found no bad block, and no program started crashed",
          saw=" / ".join(complaints[:4]))
    # The failed checks again at the end, where a caller that keeps only the tail finds them.
    for what in failures:
        print(f"failed: {what}")
    print(f"{len(passes)} passed, {len(failures)} failed")
    sys.exit(1 if failures else 0)

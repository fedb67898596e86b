#!/usr/bin/env python3
"""Quillmere end to end under 64-bit Wine: start-up, the control server's replies on the wire,
settings through the port, the file and the registry, the single-instance rule, no DLL from the
program's own folder, and shut-down."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import *  # noqa: E402,F403


BROWSER_REFUSED = b"HTTP/1.1 403 Forbidden\r\n\r\n {\"error\":\"1:cmd invalidate\"}"
# A msimg32.dll that leaves the file planted-ran beside itself when it runs (tests/support/planted).
PLANTED_MSIMG32 = os.path.join(BUILD, "tests", "planted", "msimg32.dll")
# Loads msimg32 by its bare name and ends: beside the plant, the plant's control.
PLANTED_LOADER = os.path.join(BUILD, "tests", "planted", "loads-msimg32.exe")


def test_start_up_and_replies():
    print("== start-up, the window and the replies on port 2014")
    if listen_lines(2014):
        check(False, "port 2014 is free before the start")
        return
    wine("reg", "delete", RUN_KEY, "/v", "Quillmere", "/f")
    lay_out_program()
    # This start runs without the shipped config.ini: no calendar window, no Run value.
    os.remove(os.path.join(PROGRAM_DIR, "data", "config.ini"))
    begin = time.time()
    process = start()
    check(appeared("QuillmereWnd"), f"a QuillmereWnd window appears ({time.time() - begin:.1f} s)", saw=desktop)
    listing = frame_listing()
    windows = [dict(f.split("=", 1) for f in line.split("\t")) for line in listing.splitlines() if line]
    if check(len(windows) == 1, "exactly one QuillmereWnd window", saw=listing):
        w = windows[0]
        check(w["caption"] == "我的Dalvenor", "caption 我的Dalvenor")
        check(int(w["exstyle"], 16) & 0x80 != 0, "WS_EX_TOOLWINDOW")
        check(w["visible"] == "0", "never visible")
        check(w["rect"] == "0,0,1024,738", "at 0,0 with size 1024 x 738")
        check(w["property"] == "1", 'property "Quillmere" = 1')
    check(wait_listening(2014), "listening on port 2014", saw=lambda: exit_of(process))
    check(listen_lines(2014) == ["127.0.0.1:2014"], "bound to 127.0.0.1 only")

    # A web page can make the browser send these: refused, and not carried out, so the program is
    # still there for every request below.
    for header in (b"Origin: http://example.com", b"Sec-Fetch-Site: cross-site"):
        relayed = b"GET /system?cmd=exit HTTP/1.1\r\nHost: 127.0.0.1:2014\r\n" + header + b"\r\n\r\n"
        check_reply(exchange(2014, relayed), BROWSER_REFUSED, f"exit with {header.decode()} is refused")

    cases = [
        ("/calendar?cmd=traymenu&mid=11112", "127.0.0.1:2014", HEAD),
        ("/calendar?cmd=traymenu&mid=11112", "127.0.0.1", HEAD),
        ("/calendar?cmd=x", "127.0.0.01:2014", FOREIGN),
        ("/calendar?cmd=x", "localhost:2014", HEAD),
        ("/calendar?cmd=x", "127.0.0.1:9", FOREIGN),
        ("/calendar?cmd=x", "rebound.example:2014", FOREIGN),
        ("/?cmd=x", "127.0.0.1:2014", NO_CMD),
        ("calendar?cmd=x", "127.0.0.1:2014", NO_CMD),
        # An absolute target names the host and carries the path.
        ("http://127.0.0.1/calendar?cmd=x", None, HEAD),
        ("/query?cmd=version&callback=cb", "127.0.0.1:2014", HEAD),
        ("/calendar?cmd=x", "1" * 40, FOREIGN),
        ("/calendar?cmd=x", "1" * 300, FOREIGN),
        ("/calendar?cmd=" + "x" * 2000, "127.0.0.1", NO_CMD),
    ]
    for target, host, expected in cases:
        check_reply(get(2014, target, host), expected, f"{target[:40]} with Host {str(host)[:20]}: {len(expected)} bytes")
    echo = b"PUT /x HTTP/1.1\r\nHost: 127.0.0.1:2014\r\n\r\n"
    check(exchange(2014, echo) == echo, "a text without GET or POST comes back unchanged")
    post = b"POST /calendar HTTP/1.1\r\nHost: 127.0.0.1:2014\r\n\r\ncmd=show"
    check(exchange(2014, post) == post, "a POST without Content-Length comes back unchanged")

    check(process.poll() is None, "the program still runs after the refused exits")
    check_reply(get(2014, "/system?cmd=exit", "127.0.0.1"), HEAD, "exit is answered")
    check_reply(get(2014, "/system?cmd=exit", "127.0.0.1"), HEAD, "a second exit is answered too")
    check_ends(process, "the program ends with code 0")
    check(not os.path.exists(os.path.join(PROGRAM_DIR, "data", "config.ini")), "no config.ini is created")
    check(run_value() is None, "no Run value without config.ini")


def test_settings_and_second_start():
    print("== settings, autorun and the second start")
    port = free_port()
    content = (b"\xef\xbb\xbf[port]\r\nmain=%d\r\n[app]\r\nautorun=true\r\n[quillmere]\r\nenable=false\r\n"
               b"zorder=2\r\n" % (port + 65536))
    lay_out_program(content)
    process = start()
    check(wait_listening(port), f"[port] main={port + 65536} listens on {port}", saw=lambda: exit_of(process))
    value = run_value() or ""
    check('"C:\\Quillmere\\Quillmere.exe"' in value and "REG_SZ" in value, "Run value is the quoted program path")
    second = start()
    check_ends(second, "the second start ends with code 0")
    # Without a calendar window the signal of the second start ends the first.
    check_ends(process, "the first start ends with code 0")
    with open(os.path.join(PROGRAM_DIR, "data", "config.ini"), "rb") as f:
        check(f.read() == content, "enable=false leaves config.ini byte-identical")

    lay_out_program(b"[app]\r\nautorun=false\r\n[port]\r\nmain=1\r\n")
    user_port = free_port()
    if write_user_config(b"[port]\r\nmain=%d\r\n[quillmere]\r\nenable=false\r\n" % user_port):
        process = start()
        check(wait_listening(user_port), f"the per-user config.ini is used (port {user_port})",
              saw=lambda: exit_of(process))
        check_reply(get(user_port, "/system?cmd=exit", "127.0.0.1"), HEAD, "exit answered")
        check_ends(process, "ends with code 0")
        check(value == (run_value() or ""), "autorun=false leaves the existing Run value alone")
        for data_folder in user_data_folders():
            shutil.rmtree(data_folder, ignore_errors=True)


def test_single_instance_without_window():
    print("== the semaphore held and no window with the property")
    port = free_port()
    lay_out_program(b"[port]\r\nmain=%d\r\n[app]\r\nautorun=false\r\n" % port)
    # Held until the test lets go, which it does only once the start has ended (0xFFFFFFFF is
    # INFINITE to Sleep): a start that waited for the semaphore instead of leaving at once would
    # still be waiting, and a holder that let go on its own would let a slow start run.
    holder = subprocess.Popen([WINE64, PROBE, "hold", "d_Izazivi_Revadura_Vovizi", str(0xFFFFFFFF)], env=ENV,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    started.append(holder)
    check(holder.stdout.readline().strip() == b"held", "a test program holds the semaphore")
    process = start()
    ended = check_ends(process, "a start ends with code 0")
    check(ended and holder.poll() is None, "it ended while the semaphore was still held",
          saw=lambda: exit_of(holder))
    # The start has ended: nothing it made can still come.
    check(probe("list", "QuillmereWnd")[0] == 1, "it created no window", saw=desktop)
    check(not listen_lines(port), "and no listener")
    holder.kill()
    holder.wait(timeout=10)


def read_line(process, bound=BOUND):
    """The next line the process prints, stripped, or b"" when none comes within the bound."""
    if not select.select([process.stdout], [], [], wait_bound(bound))[0]:
        return b""
    return process.stdout.readline().strip()


def test_start_while_the_instance_ends():
    print("== a start that meets an instance whose exit has begun waits for its end, then runs")
    port = free_port()
    lay_out_program(b"[port]\r\nmain=%d\r\n[app]\r\nautorun=false\r\n[quillmere]\r\nenable=false\r\n" % port)
    # A stand-in instance whose exit begins as the start's 1126 reaches it, as a real one's may when
    # it was told to exit a moment before: it marks itself ending, says it did not take the start,
    # and ends only when the test lets it, after it has printed that it got the message.
    first = subprocess.Popen([WINE64, PROBE, "instance", "d_Izazivi_Revadura_Vovizi",
                              "d_Izazivi_Revadura_Vovizi_Ending"], env=ENV, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    started.append(first)
    if not check(read_line(first) == b"ready", "the stand-in holds the semaphore and shows its window"):
        return
    second = start()
    check(read_line(first) == b"1126", "the start signals the instance", saw=lambda: exit_of(second))
    first.stdin.write(b"end\n")
    first.stdin.flush()
    check(stop(first) == 0, "the stand-in ends")
    check(wait_until(lambda: second.poll() is not None or listens(port)), "the start has ended or listens")
    if check(second.poll() is None and listens(port), "the start runs once the instance has ended",
             saw=lambda: exit_of(second)):
        check_reply(get(port, "/system?cmd=exit", "127.0.0.1"), HEAD, "exit answered")
        check_ends(second, "and ends with code 0 on exit")


def test_copy_outside_drive_c():
    print("== a copy outside drive C: ignores the per-user config.ini")
    own_port, user_port = free_port(), free_port()
    folder = tempfile.mkdtemp(prefix="quillmere-e2e-")
    try:
        lay_out_program(b"[port]\r\nmain=%d\r\n[app]\r\nautorun=false\r\n" % own_port, folder)
        if not write_user_config(b"[port]\r\nmain=%d\r\n" % user_port):
            return
        process = start(folder)
        check(wait_listening(own_port), "the program folder's config.ini is used on drive Z:",
              saw=lambda: exit_of(process))
        get(own_port, "/system?cmd=exit", "127.0.0.1")
        check_ends(process, "ends with code 0")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        for data_folder in user_data_folders():
            shutil.rmtree(data_folder, ignore_errors=True)


def test_planted_msimg32_never_runs():
    print("== a msimg32.dll planted beside the program")
    # Windows looks for a DLL that is no known DLL of the system beside the program first; Wine is
    # told to do the same for msimg32 (native before its own), so a planted one would be the one
    # that runs. A program that loads msimg32 by its bare name, started the same way from the same
    # folder, shows that it does: without its mark the check on Quillmere would show nothing. The
    # program loads msimg32 before its frame makes the calendar window, so once that window is
    # shown the load is behind it.
    port = free_port()
    folder = tempfile.mkdtemp(prefix="quillmere-e2e-")
    try:
        lay_out_program(normal_calendar_config(port), folder)
        shutil.copy(PLANTED_MSIMG32, folder)
        shutil.copy(PLANTED_LOADER, folder)
        mark = os.path.join(folder, "planted-ran")
        env = dict(ENV, WINEDLLOVERRIDES=ENV.get("WINEDLLOVERRIDES", "") + ";msimg32=n,b")
        control = start_program(os.path.join(folder, os.path.basename(PLANTED_LOADER)), env=env)
        check_ends(control, "control: a program loading msimg32 by its bare name ends with code 0")
        if not check(os.path.exists(mark), "control: that program ran the planted msimg32.dll"):
            return
        os.remove(mark)
        process = start_program(os.path.join(folder, "Quillmere.exe"), env=env)
        check(shown("zAdidivaDediravaDaz"), "the calendar window is shown", saw=desktop)
        check(not os.path.exists(mark), "the planted msimg32.dll never ran in Quillmere")
        check(wait_listening(port), "listening", saw=lambda: exit_of(process))
        check_reply(get(port, "/system?cmd=exit", "127.0.0.1"), HEAD, "exit is answered")
        check_ends(process, "the program ends with code 0")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_listener_failure():
    print("== the control port held by another program")
    with socket.socket() as holder:
        holder.bind(("127.0.0.1", 0))
        holder.listen(1)
        port = holder.getsockname()[1]
        lay_out_program(b"[port]\r\nmain=%d\r\n[app]\r\nautorun=false\r\n" % port)
        process = start()
        check(appeared("QuillmereWnd"), "the program starts", saw=desktop)
        check(shown("KivDialog"), "the failure shows the library's message box", saw=desktop)
        check(process.poll() is None, "and keeps running without a server", saw=lambda: exit_of(process))
        check(probe("post", "QuillmereWnd", "1125")[0] == 0, "1125 is posted to the frame", saw=desktop)
        check_ends(process, "which ends the program with code 0")


def test_robustness():
    print("== a bounded burst of bad clients, then exit with slow clients connected")
    port = free_port()
    lay_out_program(b"[port]\r\nmain=%d\r\n[app]\r\nautorun=false\r\n" % port)
    process = start()
    if not check(wait_listening(port), "listening", saw=lambda: exit_of(process)):
        stop(process, 1)
        return
    bad = [bytes(range(256)) * 4, b"A" * 8192, b"GET /\0query?cmd=version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
           b"GET /query?cmd=version HTT", b"GET / HTTP/1.1\r\nHost: " + b"9" * 500 + b"\r\n\r\n",
           b"GET /query?callback=" + b"c" * 3000 + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"]
    silent = []
    for i in range(6):
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        silent.append(s)
    stop_trickle = threading.Event()

    def trickle():
        # A byte a second for as long as the program runs: an exit that waited for this client to
        # finish would never come.
        with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
            request = b"GET /query?cmd=version"
            sent_bytes = 0
            while not stop_trickle.wait(1.0):
                try:
                    s.send(request[sent_bytes % len(request):][:1])
                except OSError:
                    break
                sent_bytes += 1

    trickler = threading.Thread(target=trickle)
    trickler.start()
    deadline = time.time() + 10
    sent = 0
    while sent < 48 and time.time() < deadline:
        try:
            exchange(port, bad[sent % len(bad)], wait=3)
        except OSError:
            pass
        sent += 1

    def version_query():
        """The reply to one version query; None while the connection is refused. A wrong reply is
        the answer, not a reason to ask again."""
        try:
            return get(port, "/query?cmd=version", "127.0.0.1")
        except ConnectionRefusedError:
            return None
        except OSError as error:
            return f"({error!r})".encode()

    reply = wait_until(version_query, every=0.2)
    check_reply(reply or b"", HEAD, f"after {sent} bad requests a version query gets its 19 bytes")
    begin = time.time()
    check_reply(get(port, "/system?cmd=exit", "127.0.0.1"), HEAD, "exit answered with slow clients connected")
    check_ends(process, "the program ends with code 0 while slow clients stay connected")
    print(f"     ended after {time.time() - begin:.1f} s")
    stop_trickle.set()
    trickler.join(10)
    for s in silent:
        s.close()
    again = start()
    check(wait_listening(port), "a new start listens on the port", saw=lambda: exit_of(again))
    get(port, "/system?cmd=exit", "127.0.0.1")
    check_ends(again, "and ends with code 0")


run([test_start_up_and_replies, test_settings_and_second_start, test_single_instance_without_window,
     test_start_while_the_instance_ends,
     test_copy_outside_drive_c, test_planted_msimg32_never_runs, test_listener_failure, test_robustness])

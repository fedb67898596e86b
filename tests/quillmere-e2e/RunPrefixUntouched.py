#!/usr/bin/env python3
"""The tests never touch the Wine prefix tools/run uses. A stand-in for it (QUILLMERE_WINEPREFIX
moves tools/run's prefix, as a user may) gets a program folder laid out as tools/run lays it out,
the user's own settings in data\\ and in the per-user folder, and the Run value; Quillmere then runs
there, as a user's would, while one end-to-end script and the footprint benchmark's quick mode run
with the same environment. Afterwards every file of both folders is byte for byte what it was, the
Run value is unchanged, and the user's Quillmere still runs and answers on its port."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import *  # noqa: E402,F403

STAND_IN = os.path.join(os.path.abspath(BUILD), "tests", "wineprefix-run")
HERE = os.path.dirname(os.path.abspath(__file__))


def run_environment():
    """The environment tools/run starts the program in, its prefix moved to the stand-in."""
    return wine_environment("wine_use_run_prefix; ", env={**os.environ, "QUILLMERE_WINEPREFIX": STAND_IN},
                            timeout=600)[2]


def default_prefixes():
    """tools/run's and the tests' prefix when nothing moves them."""
    environment = {k: v for k, v in os.environ.items() if k != "QUILLMERE_WINEPREFIX"}
    out = subprocess.run(["bash", "-c", f'source "{ROOT}/tools/wine-env"; echo "$WINEPREFIX"; '
                          'wine_use_run_prefix; echo "$WINEPREFIX"'],
                         env=environment, capture_output=True, text=True, check=True, timeout=60).stdout
    return out.split()


def snapshot(*folders):
    """Every file below the folders with its bytes, and every folder, by path."""
    seen = {}
    for top in folders:
        for base, dirs, files in os.walk(top):
            seen[base] = None
            for name in files:
                with open(os.path.join(base, name), "rb") as f:
                    seen[os.path.join(base, name)] = f.read()
    return seen


def test_run_prefix_untouched():
    print("== a user's Quillmere in tools/run's prefix through one script and the benchmark")
    tests_prefix, run_prefix = default_prefixes()
    check(os.path.realpath(tests_prefix) != os.path.realpath(run_prefix),
          f"tools/run's prefix {os.path.basename(run_prefix)} is not the tests' {os.path.basename(tests_prefix)}")
    env = run_environment()
    if not check(env.get("WINEPREFIX") == STAND_IN, "QUILLMERE_WINEPREFIX moves tools/run's prefix"):
        return
    # A server of the stand-in left from an earlier run would hold its sockets outside this namespace.
    subprocess.run([WINESERVER, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)

    program = os.path.join(STAND_IN, "drive_c", "Quillmere")
    shutil.rmtree(program, ignore_errors=True)
    local = glob.glob(os.path.join(STAND_IN, "drive_c", "users", "*", "AppData", "Local"))
    if not check(len(local) == 1, "the stand-in has one LocalAppData folder"):
        return
    user_folder = os.path.join(local[0], "VEROZO")
    shutil.rmtree(user_folder, ignore_errors=True)
    # tools/run's layout: the program, its DLLs and the runtime folders the build lays out.
    built = os.path.join(BUILD, "quillmere")
    os.makedirs(program)
    for name in ["Quillmere.exe", *(os.path.basename(d) for d in glob.glob(os.path.join(built, "*.dll")))]:
        shutil.copy(os.path.join(built, name), program)
    for name in ("resource", "calendar", "data"):
        shutil.copytree(os.path.join(built, name), os.path.join(program, name))
    # Settings a user chose: a port of their own, the calendar off so that no window of theirs covers
    # the tests' windows on the shared display, autorun on; a skin in calendar.ini.
    port = free_port()
    settings = (b"\xef\xbb\xbf[port]\r\nmain=%d\r\n[app]\r\nautorun=true\r\n[quillmere]\r\nenable=false\r\n"
                % port)
    for path, content in ((os.path.join(program, "data", "config.ini"), settings),
                          (os.path.join(program, "data", "calendar.ini"),
                           b"[window]\r\nmouse=1\r\nskin=black\r\n"),
                          (os.path.join(user_folder, "Quillmere", "data", "config.ini"), settings)):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
    reg_add(RUN_KEY, "/v", "Quillmere", "/t", "REG_SZ", "/d", '"C:\\Quillmere\\Quillmere.exe"', timeout=120, env=env)

    users = start_program("C:\\Quillmere\\Quillmere.exe", env=env)
    try:
        if not check(wait_listening(port), f"the user's Quillmere listens on its port {port}", saw=lambda: exit_of(users)):
            return
        before = snapshot(program, user_folder)
        value_before = run_value(env)
        check(value_before is not None and "Quillmere.exe" in value_before, "the Run value is set")
        check(os.path.join(program, "data", "calendar.ini") in before, "calendar.ini is in place")

        # Both run with the user's variable set, which must not lead them to the user's prefix.
        for what, command in (("QuillmereEndToEnd.py", [sys.executable, os.path.join(HERE, "QuillmereEndToEnd.py"),
                                                         ROOT, BUILD]),
                              ("FootprintBench.py --quick", [sys.executable, os.path.join(HERE, "FootprintBench.py"),
                                                              ROOT, BUILD, "--quick"])):
            with tempfile.TemporaryFile() as out:
                code = subprocess.run(command, env={**os.environ, "QUILLMERE_WINEPREFIX": STAND_IN}, stdout=out,
                                      stderr=subprocess.STDOUT, timeout=600).returncode
                out.seek(0)
                lines = out.read().decode("utf-8", "replace").splitlines()
            # A failure names the script's own failed checks and what each found instead: the tail
            # alone only says how many failed.
            failed = [line for line in lines if line.startswith("FAIL") or line.startswith("     saw:")]
            check(code == 0, f"{what} passes", saw="\n".join(failed + lines[-1:]) or f"exit code {code}")
            check(users.poll() is None, f"the user's Quillmere still runs after {what}", saw=lambda: exit_of(users))

        check(wait_listening(port), "and still listens on its port", saw=lambda: exit_of(users))
        after = snapshot(program, user_folder)
        changed = sorted(path for path in set(before) | set(after) if before.get(path, 0) != after.get(path, 0))
        check(not changed, "the program folder and the user's settings are byte for byte unchanged"
              + (f" (changed: {', '.join(os.path.relpath(p, STAND_IN) for p in changed[:5])})" if changed else ""))
        check(run_value(env) == value_before, "the Run value is unchanged")
        try:
            answered = get(port, "/system?cmd=exit", "127.0.0.1")
        except OSError:
            answered = None
        check(answered == HEAD, "the user's Quillmere answers its exit", saw=f"reply {answered!r}")
        check_ends(users, "and ends with code 0")
    finally:
        if users.poll() is None:
            users.kill()
            users.wait(timeout=10)
        subprocess.run([WINESERVER, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60)


run([test_run_prefix_untouched])

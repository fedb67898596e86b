#!/usr/bin/env python3
"""The packed x86_64 setup.exe installs the built Quillmere under 64-bit Wine and Xvfb: the wizard's
two clicks, the installed files, the registry values, the desktop shortcut, and the installed
program's start. Then a second install over the first with setup alone told that it runs on Windows
XP, as a compatibility layer for its path would tell it, once the user said yes to installing into a
proposed folder that users could change: setup still goes by its elevated token, starts nothing
itself and puts the settings in the per-user folder; an install with the autorun box cleared, whose
empty Run value the installed program's start and end leave empty, and one with the box ticked
again, which names the program again; payloads that fail (a setup.ini naming a missing archive, no
setup.ini, a broken skin archive, a damaged payload, a payload one byte off the digest setup was
packed with, a setup never packed), each shown in a message box and finished through the cancel
button without any claim of success, with every folder setup made gone again; setup's file swapped
for a planted one while its window shows, which installs what setup started with; a Run value naming
a folder without the program, which is not proposed; a relative install folder, typed and refused
before anything is made; and a window closed before the finish. No run writes a temporary folder."""
import filecmp
import glob
import io
import os
import re
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import *  # noqa: E402,F403

# No menu entries or desktop files of the Linux side for the shortcut setup makes.
ENV["WINEDLLOVERRIDES"] = ENV.get("WINEDLLOVERRIDES", "") + ";winemenubuilder.exe=d"

SETUP = os.path.join(BUILD, "setup", "setup.exe")
BUILT = os.path.join(BUILD, "quillmere")
CLASS = "VEROZO_SETUP_WND"
INSTALL_WIN = "C:\\Program Files\\VEROZO\\Quillmere\\"
INSTALL = os.path.join(PREFIX, "drive_c", "Program Files", "VEROZO", "Quillmere")
UNINSTALL_KEY = r"HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere"
PORT = 2014
SHOTS = os.path.join("screens", "setup-install")
# The messages of setup's boxes that the cases expect.
AGREEMENT = "请阅读并同意用户使用协议后再进行安装！"
RUNNING = "检测到应用正在运行中，请关闭正在运行的程序后再进行安装！"
NOT_ABSOLUTE = "要安装的程序路径不是完整路径，请填写以盘符开头的路径后再进行安装！"
DAMAGED_PAYLOAD = ["安装资源包格式不正确", "安装时安装资源包格式不正确"]
ALTERED_PAYLOAD = ["安装资源包校验失败，安装程序可能已被修改，请重新下载后再进行安装！"]
UNCHECKED_PAYLOAD = ["安装程序缺少安装资源包的校验信息，无法安装！"]
# Wine keeps no access lists of its own: every folder's owner is the user, who may change it. So
# the folder the Run value leads to is one users could change, and the one-key install asks.
OPEN_TO_USERS = "文件夹 {} 无需管理员权限即可修改，安装的程序可能被替换。仍要安装到这里吗？"


def button_places():
    places = {}
    with open(os.path.join(ROOT, "resources", "setup", "button-places.txt"), encoding="utf-8") as table:
        for line in table:
            if line.strip() and not line.startswith("#"):
                name, x, y = line.split()
                places[name] = (int(x), int(y))
    return places


PLACES = button_places()


def start_task_wait():
    """The seconds setup may go on after its window went: it waits that long at most for the Task
    Scheduler to start the program before it removes the start task. Read from setup's own source,
    so that the wait for setup's end grows with it."""
    with open(os.path.join(ROOT, "setup", "StartTask.cpp"), encoding="utf-8") as source:
        found = re.search(r"kRunWaitMs = (\d+);", source.read())
    if not found:
        sys.exit("setup/StartTask.cpp no longer sets kRunWaitMs: say here how long setup waits for its task")
    return int(found.group(1)) / 1000


START_TASK_WAIT = start_task_wait()


def local_app_data():
    found = glob.glob(os.path.join(PREFIX, "drive_c", "users", "*", "AppData", "Local"))
    return found[0] if found else None


def temp_leftovers():
    found = set()
    for pattern in (os.path.join("users", "*", "Temp"), os.path.join("users", "*", "AppData", "Local", "Temp")):
        for folder in glob.glob(os.path.join(PREFIX, "drive_c", pattern)):
            found.update(os.path.realpath(p) for p in glob.glob(os.path.join(folder, "quillmere~tmp~*")))
    return sorted(found)


def unix_path(windows_path):
    """A C:\\ path of the prefix on the Linux side."""
    if windows_path[:3].upper() != "C:\\":
        return None
    return os.path.join(PREFIX, "drive_c", *windows_path[3:].split("\\"))


def desktop_link():
    code, out = probe("shortcut")
    lines = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    desktop = lines.get("desktop", "")
    return unix_path(desktop.rstrip("\\") + "\\Dalvenor.lnk") if code == 0 and desktop else None


# How the last reg_values() that found no key ended, for a check that failed on it.
reg_said = [""]
# What reg prints for a key that does not exist, in the tests' Chinese locale and in English.
KEY_NOT_FOUND = ("找不到所指定的注册表项", "Unable to find the specified registry key")


def reg_values(key):
    """The REG_SZ values of a key as a dict; None when the key does not exist. Read through an
    exported .reg file, which is UTF-16: reg query prints in the console's code page. A file name
    Wine could not give fails as itself, not as a key that is not there."""
    export = os.path.join(BUILD, "tests", SHOTS, "export.reg")
    os.makedirs(os.path.dirname(export), exist_ok=True)
    if os.path.exists(export):
        os.remove(export)
    named = wine("winepath", "-w", export)
    windows_export = printed(named.stdout).strip()
    if named.returncode != 0 or not windows_export:
        check(False, f"winepath names {export}", saw=how_it_ended(named))
        return None
    exported = wine("reg", "export", key, windows_export, "/y")
    if exported.returncode != 0 or not os.path.exists(export):
        reg_said[0] = how_it_ended(exported)
        # Only reg's own word that the key is not there means so; a Wine start that failed is
        # a failure, not an absent key.
        if not any(text in reg_said[0] for text in KEY_NOT_FOUND):
            check(False, f"reg export {key} ends, or says the key is not there", saw=reg_said[0])
        return None
    with open(export, "rb") as f:
        text = f.read().decode("utf-16")
    values = {}
    for line in text.splitlines():
        if line.startswith('"') and '"="' in line and line.endswith('"'):
            name, data = line[1:-1].split('"="', 1)
            values[name] = data.replace('\\"', '"').replace("\\\\", "\\")
    return values


def run_value_data():
    values = reg_values(RUN_KEY)
    return None if values is None else values.get("Quillmere")


def clean():
    """Removes everything an install makes in the prefix."""
    shutil.rmtree(os.path.dirname(INSTALL), ignore_errors=True)
    local = local_app_data()
    if local:
        shutil.rmtree(os.path.join(local, "VEROZO"), ignore_errors=True)
    for folder in temp_leftovers():
        shutil.rmtree(folder, ignore_errors=True)
    link = desktop_link()
    if link is None:
        # A link left from the case before would fail the next case for another reason.
        check(False, "clean: the probe names the desktop folder", saw=lambda: probe("shortcut")[1])
    elif os.path.lexists(link):
        os.remove(link)
    wine("reg", "delete", UNINSTALL_KEY, "/f")
    wine("reg", "delete", RUN_KEY, "/v", "Quillmere", "/f")


def report_as(version, keys=(SETUP_DEFAULTS, QUILLMERE_DEFAULTS)):
    """The Windows version Wine reports to the programs whose defaults keys are named."""
    for key in keys:
        reg_add(key, "/v", "Version", "/d", version)


def version_reported_to(name):
    """The Windows version ("major.minor") Wine reports to a program of the file name given, as the
    probe says it under that name, started as setup is from a folder of its own."""
    folder = tempfile.mkdtemp(prefix="setup-e2e-version-")
    try:
        copy = os.path.join(folder, name)
        shutil.copy(PROBE, copy)
        result = wine(copy, "version")
        return printed(result.stdout).strip() if result.returncode == 0 else how_it_ended(result)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ), timeout=30).returncode == 0


def wizard(what):
    """The one wizard window, once it is shown and painted."""
    if not check(shown(CLASS), f"{what}: the wizard window appears", saw=desktop):
        return None
    found = windows_of(CLASS)
    if not check(len(found) == 1, f"{what}: one wizard window ({len(found)})", saw=desktop):
        return None
    painted_shot(found[0], what.replace(" ", "_") + "_first_paint", SHOTS, varied)
    return found[0]


def click(window, x, y):
    """A real click at a point of the window; X delivers the motion before the press."""
    left, top = [int(v) for v in window["rect"].split(",")][:2]
    probe("foreground", CLASS)
    xdotool("mousemove", str(left + x), str(top + y))
    xdotool("click", "1")


# Rows of the wizard that tell its pages apart and hold nothing the pointer lights up: the
# headline with the line below it (each step's page has its own), and the row where the
# custom-install page shows its path box.
HEADLINE_ROWS, PATH_ROWS = range(240, 420), range(440, 476)


def rows_of(picture, rows):
    return picture.data[rows.start * picture.width * 4:rows.stop * picture.width * 4]


def click_and_repaint(window, x, y, name, rows=HEADLINE_ROWS):
    """Clicks a point that changes the page and returns the shot of the page it shows, once the
    given rows of the window have changed: then the click has been handled."""
    before = rows_of(Shot(shot(window, name + "_before", SHOTS)), rows)
    click(window, x, y)
    return painted_shot(window, name, SHOTS, lambda picture: rows_of(picture, rows) != before)


def click_button(window, name):
    click(window, *PLACES[name])


def wait_responsive():
    """Waits until the wizard's thread handles messages again: the install runs inside its click.
    Call it once the click has shown its effect (a page or a box): a message sent before the click
    is handled would come back at once."""
    return wait_until(lambda: probe("sync", CLASS)[0] == 0, bound=2 * BOUND)


def start_setup(path=SETUP):
    return start_program(path)


# The finish page's boxes the tests clear, each at a point of its tick box, and the rows of the
# window that hold the box alone: its line of the column below the page's picture.
FINISH_BOXES = {"CHECK_STARTUP_RUN": ((225, 451), range(442, 460))}


def clear_finish_box(what, window, box):
    """Clears a ticked box of the finish page with a click and waits until the box shows it."""
    point, rows = FINISH_BOXES[box]
    name = f"{what}_{box}".replace(" ", "_").lower()
    before = rows_of(Shot(shot(window, name + "_before", SHOTS)), rows)
    click(window, *point)
    cleared = painted_shot(window, name + "_cleared", SHOTS, lambda picture: rows_of(picture, rows) != before)
    print("     screenshot:", cleared.path, flush=True)
    check(rows_of(cleared, rows) != before, f"{what}: the click clears {box}", saw=desktop)


def install(what, path=SETUP, finish=True, asked=None, clear=()):
    """Runs setup's one-key install; with finish, presses the finish button too, once the boxes of
    the finish page named in clear are cleared. With asked, the click first shows that question,
    which the user answers with OK. Returns the process and the window."""
    process = start_setup(path)
    window = wizard(what)
    if window is None:
        return process, None
    name = what.replace(" ", "_")
    # The install page replaces the first one inside the click; the thread is free again when
    # the install has run.
    before = rows_of(Shot(shot(window, name + "_installing_before", SHOTS)), HEADLINE_ROWS)
    click_button(window, "BTN_SETUP_ONEKEY")
    if asked is not None:
        if check(shown("KivDialog"), f"{what}: the click asks first", saw=desktop):
            box = windows_of("KivDialog")[0]
            print("     screenshot:", painted_shot(box, name + "_question", SHOTS, varied).path, flush=True)
            check(box_message() == asked, f"{what}: the question names the folder ({box_message()})")
            probe("post", "KivDialog", "0x100", "0x0D")
    painted_shot(window, name + "_installing", SHOTS, lambda picture: rows_of(picture, HEADLINE_ROWS) != before)
    check(wait_responsive(), f"{what}: the wizard answers again after the install click", saw=desktop)
    print("     screenshot:", shot(window, what.replace(" ", "_") + "_after_install", SHOTS), flush=True)
    if finish:
        for box in clear:
            clear_finish_box(what, window, box)
        click_button(window, "BTN_SETUP_FINAL")
        # Wine reports every token elevated, so setup hands the start to the Task Scheduler
        # whatever version it is told. Whether Wine's scheduler takes the task depends on the
        # prefix's state: a fresh prefix was seen to register it, an older one refuses. A refusal
        # shows the system's box that a failed direct start shows too; a registered task goes with
        # the window at once, and setup then waits for it to run, which Wine's scheduler never
        # does. Either way the tests start the program themselves.
        # A system box is made before its caption is set, and shown once it is.
        def shown_boxes():
            return [w for w in windows_of("#32770") if w.get("visible") == "1"]
        ended = wait_until(lambda: shown_boxes() or not windows_of(CLASS))
        boxes = shown_boxes()
        check(bool(ended) and (not boxes or boxes[0].get("caption") == "提示"),
              f"{what}: the finish ends, a failed start task shown in its box", saw=desktop)
        if boxes:
            probe("post", "#32770", "0x111", "1")
        check(vanished(CLASS), f"{what}: the wizard window goes after the finish button", saw=desktop)
        # A registered task keeps setup, without its window, until the task ran or the wait ended.
        check_ends(process, f"{what}: setup ends with exit code 0", bound=BOUND + START_TASK_WAIT)
    return process, window


def same_file(a, b):
    return os.path.isfile(a) and os.path.isfile(b) and filecmp.cmp(a, b, shallow=False)


def same_tree(a, b):
    """Every file of b is in a with the same bytes, and a holds no other file."""
    def files(root):
        return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)
    if not os.path.isdir(a) or files(a) != files(b):
        return False
    return all(same_file(os.path.join(a, f), os.path.join(b, f)) for f in files(b))


def check_program_files(what):
    for name in ("Quillmere.exe", "ruzedor.dll"):
        check(same_file(os.path.join(INSTALL, name), os.path.join(BUILT, name)), f"{what}: {name} as built")
    check(same_file(os.path.join(INSTALL, "uninst.exe"), os.path.join(BUILD, "setup", "uninst.exe")),
          f"{what}: uninst.exe as built")
    for folder in ("calendar", "resource"):
        check(same_tree(os.path.join(INSTALL, folder), os.path.join(BUILT, folder)),
              f"{what}: {folder}\\ equals the build's file by file")


def check_settings(what, folder):
    for name in ("config.ini", "calendar.ini"):
        check(same_file(os.path.join(folder, name), os.path.join(BUILT, "data", name)),
              f"{what}: {name} in {folder} as shipped")


def quillmere_answers(what):
    """The installed program's main window, calendar window and control port; None or the window."""
    check(appeared("QuillmereWnd"), f"{what}: a QuillmereWnd window appears", saw=desktop)
    listing = frame_listing()
    check("property=1" in listing, f"{what}: the main window carries the property Quillmere 1", saw=listing)
    check(shown("zAdidivaDediravaDaz"), f"{what}: the calendar window is shown", saw=desktop)
    check(wait_listening(PORT), f"{what}: port {PORT} listens", saw=desktop)
    try:
        reply = get(PORT, "/query?cmd=version&callback=cb", "127.0.0.1")
    except OSError:
        reply = b""
    check(reply == HEAD, f"{what}: the version query answers {HEAD!r} ({reply!r})")


def exit_quillmere(what, process=None):
    try:
        get(PORT, "/system?cmd=exit", "127.0.0.1")
    except OSError:
        pass
    if process is not None:
        check_ends(process, f"{what}: /system?cmd=exit ends Quillmere with exit code 0")
    check(vanished("QuillmereWnd"), f"{what}: Quillmere's windows are gone", saw=desktop)


def test_install_and_start():
    print("== install as on Windows 10, then start the installed program", flush=True)
    clean()
    report_as("win10")
    what = "install"
    _, window = install(what)
    if window is None:
        return
    check_program_files(what)
    local = local_app_data()
    check_settings(what, os.path.join(local or "", "VEROZO", "Quillmere", "data"))
    check(not os.path.exists(os.path.join(INSTALL, "data")), f"{what}: no data\\ under the install folder")
    values = reg_values(UNINSTALL_KEY) or {}
    expected = {"DisplayIcon": INSTALL_WIN + "uninst.exe", "UninstallString": f'"{INSTALL_WIN}uninst.exe"',
                "DisplayName": "多功能Dalvenor", "DisplayVersion": "1.0.0", "Publisher": "Tarnwick"}
    for name, data in expected.items():
        check(values.get(name) == data, f"{what}: uninstall value {name} is {data} ({values.get(name)})",
              saw=lambda: reg_said[0])
    run_before = run_value_data()
    check(run_before == f'"{INSTALL_WIN}Quillmere.exe"', f"{what}: the Run value is quoted ({run_before})")
    code, out = probe("shortcut", "Dalvenor.lnk")
    check(code == 0 and f"target={INSTALL_WIN}Quillmere.exe" in out.splitlines(),
          f"{what}: Dalvenor.lnk targets the installed program ({out.strip()})")
    check(temp_leftovers() == [], f"{what}: no temporary folder was written ({temp_leftovers()})")
    # Wine registers no scheduled task, so the test starts the program as tools/run does.
    process = start_program(INSTALL_WIN + "Quillmere.exe")
    quillmere_answers("the installed program")
    check(run_value_data() == run_before, "the installed program keeps the Run value as setup wrote it")
    exit_quillmere("the installed program", process)


def test_reinstall_with_setup_told_xp():
    print("== a second install over the first, setup alone told it runs on Windows XP", flush=True)
    what = "reinstall"
    # What a compatibility layer for setup's path, which any process of the user can set, does.
    report_as("winxp64", keys=(SETUP_DEFAULTS,))
    # setup asks no version, so nothing it does shows that it was told XP; a program under its name
    # shows that the setting took, or the install below would prove nothing.
    told = version_reported_to("setup.exe")
    check(told == "5.2", f"{what}: control: Wine reports Windows XP (5.2) to a program named setup.exe ({told})")
    if not check(os.path.isfile(os.path.join(INSTALL, "Quillmere.exe")), f"{what}: the first install is there"):
        return
    with open(os.path.join(INSTALL, "Quillmere.exe"), "ab") as program:
        program.write(b"an older build")
    user_data = os.path.join(local_app_data() or "", "VEROZO", "Quillmere", "data")
    os.makedirs(user_data, exist_ok=True)
    with open(os.path.join(user_data, "config.ini"), "wb") as settings:
        settings.write(b"[app]\r\nautorun=false\r\n[port]\r\nmain=1\r\n")
    install(what, asked=OPEN_TO_USERS.format(INSTALL_WIN))
    report_as("win10")
    check_program_files(what)
    # The settings go where the program looks for them, as at the first install.
    check_settings(what, user_data)
    check(not os.path.exists(os.path.join(INSTALL, "data")), f"{what}: no data\\ under the install folder")
    check(run_value_data() == f'"{INSTALL_WIN}Quillmere.exe"', f"{what}: the Run value as at the first install")
    process = start_program(INSTALL_WIN + "Quillmere.exe")
    quillmere_answers("the reinstalled program")
    exit_quillmere("the reinstalled program", process)


def test_autorun_box_cleared():
    print("== the autorun box cleared at the finish, then the installed program started and ended", flush=True)
    clean()
    what = "autorun box clear"
    _, window = install(what, clear=("CHECK_STARTUP_RUN",))
    if window is None:
        return
    value = run_value_data()
    check(value == "", f"{what}: the Run value holds the empty text ({value!r})", saw=lambda: reg_said[0])
    # The program goes by the settings as setup lays them, which turn autorun on.
    check_settings(what, os.path.join(local_app_data() or "", "VEROZO", "Quillmere", "data"))
    process = start_program(INSTALL_WIN + "Quillmere.exe")
    quillmere_answers("the program installed without autorun")
    exit_quillmere("the program installed without autorun", process)
    value = run_value_data()
    check(value == "", f"{what}: the program's start and end leave the Run value empty ({value!r})")
    what = "autorun box ticked again"
    _, window = install(what)
    if window is None:
        return
    value = run_value_data()
    check(value == f'"{INSTALL_WIN}Quillmere.exe"', f"{what}: the Run value names the program again ({value!r})")


def repacked_setup(ini):
    folder = os.path.join(BUILD, "tests", SHOTS)
    os.makedirs(folder, exist_ok=True)
    ini_path = os.path.join(folder, "setup.ini")
    with open(ini_path, "w", encoding="utf-8") as f:
        f.write(ini)
    output = os.path.join(folder, "setup.exe")
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "pack-setup"),
                    os.path.join(BUILD, "setup", "setup-unpacked.exe"), BUILT, ini_path,
                    os.path.join(BUILD, "setup", "uninst.exe"), output], check=True, timeout=120)
    return output


def packed_archive(name, data, output="setup.exe"):
    """setup-unpacked.exe packed by pack-setup with the given archive bytes, its digest in the
    program, in a folder of its own so that no fallback archive stands beside it."""
    folder = os.path.join(BUILD, "tests", SHOTS, name)
    os.makedirs(folder, exist_ok=True)
    archive = os.path.join(folder, "payload.bin")
    with open(archive, "wb") as f:
        f.write(data)
    path = os.path.join(folder, output)
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "pack-setup"), "--archive",
                    os.path.join(BUILD, "setup", "setup-unpacked.exe"), archive, path], check=True, timeout=120)
    os.remove(archive)
    return path


def zip_bytes(items):
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as payload:
        for item, data in items:
            payload.writestr(item, data)
    return archive.getvalue()


def packed_setup(name, items):
    """setup-unpacked.exe with a payload of the given (name, bytes) items, packed as pack-setup
    packs it."""
    return packed_archive(name, zip_bytes(items))


def box_message():
    """The message the shown message box holds (its message control's text), None when none is
    shown or it keeps no record (a build without the test records)."""
    code, out = probe("texts", "KivDialog")
    if code != 0:
        return None
    return dict(f.split("=", 1) for f in out.rstrip("\r\n").split("\t") if "=" in f).get("message")


def message_boxes(what, name, expected=1):
    """Screenshots, reads and closes the message boxes setup shows, one after the other, as many as
    expected; then, once the wizard's thread is free again, checks that no further box came.
    Returns the messages of the boxes that came, in order."""
    messages = []
    while len(messages) < expected and shown("KivDialog"):
        box = windows_of("KivDialog")[0]
        picture = painted_shot(box, f"{name}_box_{len(messages) + 1}", SHOTS, varied)
        print("     screenshot:", picture.path, flush=True)
        messages.append(box_message())
        # The next box may follow at once: this one's window is awaited, not the class's.
        probe("post", "KivDialog", "0x100", "0x1B")
        check(wait_until(lambda: box["hwnd"] not in [w.get("hwnd") for w in windows_of("KivDialog")]),
              f"{what}: box {len(messages)} closes on Escape", saw=desktop)
    if len(messages) == expected:
        check(wait_responsive() and not [w for w in windows_of("KivDialog") if w.get("visible") == "1"],
              f"{what}: no further box follows", saw=desktop)
    return messages


def program_bytes():
    with open(os.path.join(BUILT, "Quillmere.exe"), "rb") as program:
        return program.read()


def test_failed_installs_finished_through_cancel():
    shipped = "[CopyFile]\nQuillmere.exe=Quillmere.exe\n"
    cases = (
        ("missing archive", repacked_setup(shipped + "[UnzipFile]\nmissing.zip=\\calendar\n"
                                           "[ConfigFile]\nconfig.ini=data\\config.ini\n"), True,
         "解压缩文件 missing.zip 时出现错误！"),
        ("no setup.ini", packed_setup("no_setup_ini", [("Quillmere.exe", program_bytes())]), False,
         "读取安装配置文件 setup.ini 时出现错误！"),
        ("broken skin archive", packed_setup("broken_skin", [
            ("setup.ini", shipped + "[UnzipFile]\ncalendar.zip=\\calendar\n"),
            ("Quillmere.exe", program_bytes()),
            ("calendar.zip", b"PK\x03\x04" + b"\x00" * 60)]), True,
         "解压缩文件 calendar.zip 时出现错误！"),
    )
    for what, path, copied, message in cases:
        new_case()
        print(f"== {what}: the failure's box, the cancel and finish buttons", flush=True)
        clean()
        name = what.replace(" ", "_").replace(".", "_")
        process = start_setup(path)
        window = wizard(what)
        if window is None:
            continue
        click_button(window, "BTN_SETUP_ONEKEY")
        messages = message_boxes(what, name)
        check(messages == [message], f"{what}: one message box names the failure", saw=f"boxes {messages}")
        check(wait_responsive(), f"{what}: the wizard answers again")
        print("     screenshot:", shot(window, name + "_progress_page", SHOTS), flush=True)
        check(probe("list", CLASS)[0] == 0, f"{what}: the wizard stays open")
        check(temp_leftovers() == [], f"{what}: no temporary folder was written ({temp_leftovers()})")
        check(not os.path.exists(os.path.join(local_app_data() or "", "VEROZO")),
              f"{what}: the sections after the failure did not run")
        check(os.path.isfile(os.path.join(INSTALL, "Quillmere.exe")) == copied,
              f"{what}: the program file is {'there' if copied else 'not there'}")
        if not copied:
            # On a fresh machine setup made VEROZO\ too: every folder it made goes again.
            check(not os.path.exists(os.path.dirname(INSTALL)), f"{what}: the folders setup made are gone again",
                  saw=lambda: sorted(os.walk(os.path.dirname(INSTALL))))
        finish_page = click_and_repaint(window, *PLACES["BTN_SETUP_CANCEL"], name + "_finish_page")
        print("     screenshot:", finish_page.path, flush=True)
        click_button(window, "BTN_SETUP_FINAL")
        check(vanished(CLASS), f"{what}: the wizard window goes after the finish button", saw=desktop)
        check_ends(process, f"{what}: setup ends with exit code 0")
        check(reg_values(UNINSTALL_KEY) is None, f"{what}: no uninstall entry")
        check(run_value_data() is None, f"{what}: no Run value")
        link = desktop_link()
        check(link is not None and not os.path.lexists(link), f"{what}: no Dalvenor.lnk",
              saw=lambda: f"{link}: " + probe("shortcut", "Dalvenor.lnk")[1])
        check(probe("list", "QuillmereWnd")[0] == 1, f"{what}: nothing was started")
        check(temp_leftovers() == [], f"{what}: no temporary folder was written")


def test_gate_messages():
    print("== the install gate's two messages, wrapped whole in their boxes", flush=True)
    clean()
    what = "gate"
    process = start_setup()
    window = wizard(what)
    if window is None:
        return
    # The agreement box at the left of the bottom row of the first page, cleared.
    click(window, 40, 594)
    click_button(window, "BTN_SETUP_ONEKEY")
    messages = message_boxes(what, "agreement")
    check(messages == [AGREEMENT], f"{what}: the agreement message shows", saw=f"boxes {messages}")
    click(window, 40, 594)
    # Held far beyond any slow click, and ended by the test.
    holder = subprocess.Popen([WINE64, PROBE, "hold", "d_Izazivi_Revadura_Vovizi", str(int(4 * BOUND * 1000))], env=ENV,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    started.append(holder)
    check(holder.stdout.readline().strip() == b"held", f"{what}: a test program holds Quillmere's semaphore")
    click_button(window, "BTN_SETUP_ONEKEY")
    messages = message_boxes(what, "running_program")
    check(messages == [RUNNING], f"{what}: the running-program message shows", saw=f"boxes {messages}")
    holder.kill()
    holder.wait(timeout=10)
    check(not os.path.exists(INSTALL), f"{what}: nothing is installed")
    check(temp_leftovers() == [], f"{what}: no temporary folder was written")
    click(window, 600, 20)
    check_ends(process, f"{what}: the close button ends setup with exit code 0")


def test_foreign_run_value():
    print("== a Run value that names a folder without the program", flush=True)
    clean()
    what = "foreign Run value"
    # Any process of the user can write the Run value; setup runs elevated.
    system32 = os.path.join(PREFIX, "drive_c", "windows", "system32")
    reg_add(RUN_KEY, "/v", "Quillmere", "/d", "C:\\windows\\system32\\Quillmere.exe")
    _, window = install(what)
    if window is None:
        return
    check(os.path.isfile(os.path.join(INSTALL, "Quillmere.exe")), f"{what}: the one-key install goes to Program Files")
    landed = [name for name in ("Quillmere.exe", "ruzedor.dll", "uninst.exe", "resource", "calendar")
              if os.path.exists(os.path.join(system32, name))]
    check(landed == [], f"{what}: nothing lands in system32 ({landed})")
    # The later cases share the prefix.
    for path in (os.path.join(system32, name) for name in landed):
        if os.path.isdir(path):
            shutil.rmtree(path)
        else:
            os.remove(path)


def test_relative_folder_refused():
    print("== a relative install folder in the path box", flush=True)
    clean()
    what = "relative folder"
    process = start_setup()
    window = wizard(what)
    if window is None:
        return
    # The custom-install page, opened by the link at the right of the bottom row, shows the folder
    # in its path box; its own install button stands where the one-key button's row ends.
    custom_page = click_and_repaint(window, 540, 595, "relative_folder_custom_page", PATH_ROWS)
    print("     screenshot:", custom_page.path, flush=True)
    # The proposed folder in the path box is replaced by a relative one, typed.
    click(window, 300, 457)
    xdotool("key", "End")
    xdotool("key", "--repeat", "120", "BackSpace")
    xdotool("type", "Quillmere")
    typed = painted_shot(window, "relative_folder_typed", SHOTS,
                         lambda picture: rows_of(picture, PATH_ROWS) != rows_of(custom_page, PATH_ROWS))
    print("     screenshot:", typed.path, flush=True)
    click(window, 310, 519)
    messages = message_boxes(what, "relative_folder")
    check(messages == [NOT_ABSOLUTE], f"{what}: one message box refuses the folder", saw=f"boxes {messages}")
    check(wait_responsive(), f"{what}: the wizard answers again")
    print("     screenshot:", shot(window, "relative_folder_after_install", SHOTS), flush=True)
    check(temp_leftovers() == [], f"{what}: no temporary folder was written")
    # Where a relative folder would have landed: the current folders setup may have had.
    places = (os.getcwd(), os.path.dirname(SETUP), os.path.join(PREFIX, "drive_c"),
              os.path.join(PREFIX, "drive_c", "windows", "system32"))
    made = [p for p in (os.path.join(place, "Quillmere") for place in places) if os.path.isdir(p)]
    check(made == [], f"{what}: no folder named Quillmere was made ({made})")
    check(not os.path.exists(INSTALL), f"{what}: nothing under Program Files")
    click(window, 600, 20)
    check_ends(process, f"{what}: the close button ends setup with exit code 0")
    check(reg_values(UNINSTALL_KEY) is None, f"{what}: no uninstall entry")


def one_byte_off_setup():
    """The built setup.exe with one byte of its payload changed where no item's check sum sees it:
    the time of the payload's first item."""
    folder = os.path.join(BUILD, "tests", SHOTS, "one_byte_off")
    os.makedirs(folder, exist_ok=True)
    with open(SETUP, "rb") as f:
        data = bytearray(f.read())
    length = int.from_bytes(data[-12:-8], "big")
    header = data.index(b"PK\x03\x04", len(data) - 12 - length)
    data[header + 10] ^= 0x01
    path = os.path.join(folder, "setup.exe")
    with open(path, "wb") as f:
        f.write(data)
    return path


def unpacked_setup():
    """The linked setup, never packed, with the built payload beside it as its fallback archive."""
    folder = os.path.join(BUILD, "tests", SHOTS, "unpacked")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "setup.exe")
    shutil.copyfile(os.path.join(BUILD, "setup", "setup-unpacked.exe"), path)
    with open(SETUP, "rb") as f:
        data = f.read()
    length = int.from_bytes(data[-12:-8], "big")
    with open(os.path.join(folder, "setup.zip"), "wb") as f:
        f.write(data[-12 - length:-12])
    return path


def test_refused_payloads():
    cases = (
        # Each box is a modal KivLib dialog: the appended archive's, then the missing fallback's.
        ("damaged payload", lambda: packed_archive("damaged", b"PK" + b"\x5a" * 4000), DAMAGED_PAYLOAD),
        ("payload one byte off", one_byte_off_setup, ALTERED_PAYLOAD),
        ("setup never packed", unpacked_setup, UNCHECKED_PAYLOAD),
    )
    for what, make, expected in cases:
        new_case()
        print(f"== {what}: refused with its box, nothing installed", flush=True)
        clean()
        name = what.replace(" ", "_")
        process = start_setup(make())
        window = wizard(what)
        if window is None:
            continue
        click_button(window, "BTN_SETUP_ONEKEY")
        messages = message_boxes(what, name, expected=len(expected))
        check(messages == expected, f"{what}: the boxes {expected}", saw=f"boxes {messages}")
        check(wait_responsive(), f"{what}: the wizard answers again")
        print("     screenshot:", shot(window, name + "_after_install", SHOTS), flush=True)
        check(probe("list", CLASS)[0] == 0, f"{what}: the wizard stays open")
        check(not os.path.exists(os.path.dirname(INSTALL)), f"{what}: nothing is installed, no folder made",
              saw=lambda: sorted(os.walk(os.path.dirname(INSTALL))))
        check(temp_leftovers() == [], f"{what}: no temporary folder was written")
        click(window, 600, 20)
        check_ends(process, f"{what}: the close button ends setup with exit code 0")


def test_swapped_setup_file():
    print("== setup's file renamed aside and a planted one put in its place while the wizard shows", flush=True)
    clean()
    what = "swapped setup"
    folder = os.path.join(BUILD, "tests", SHOTS, "swapped")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "setup.exe")
    shutil.copyfile(SETUP, path)
    # A complete setup of its own, packed with its own digest: an uninstaller that the
    # administrator later runs, and a DLL the installed program would load.
    planted = packed_archive("swapped", zip_bytes([
        ("setup.ini", "[CopyFile]\nuninst.exe=uninst.exe\nversion.dll=version.dll\n"),
        ("uninst.exe", b"planted uninstaller"), ("version.dll", b"planted library")]), "planted.exe")
    process = start_setup(path)
    window = wizard(what)
    if window is None:
        return
    # A process of the user renames the running setup aside and writes its own file under the name.
    os.replace(path, path + ".away")
    os.replace(planted, path)
    click_and_repaint(window, *PLACES["BTN_SETUP_ONEKEY"], "swapped_installing")
    check(wait_responsive(), f"{what}: the wizard answers again after the install click", saw=desktop)
    print("     screenshot:", shot(window, "swapped_after_install", SHOTS), flush=True)
    check(not os.path.exists(os.path.join(INSTALL, "version.dll")), f"{what}: the planted version.dll is not installed")
    # The payload setup started with, from the file it held since its start.
    check_program_files(what)
    click(window, 600, 20)
    check_ends(process, f"{what}: the close button ends setup with exit code 0")
    check(temp_leftovers() == [], f"{what}: no temporary folder was written")


def test_closed_before_the_finish():
    print("== the window closed before the finish", flush=True)
    clean()
    what = "closed early"
    process, window = install(what, finish=False)
    if window is None:
        return
    check(temp_leftovers() == [], f"{what}: the install wrote no temporary folder ({temp_leftovers()})")
    # The close button stands at the right end of the 40-pixel title row.
    click(window, 600, 20)
    check_ends(process, f"{what}: setup ends with exit code 0")
    check(reg_values(UNINSTALL_KEY) is None, f"{what}: no uninstall entry")


def all_tests():
    try:
        for test in (test_install_and_start, test_reinstall_with_setup_told_xp, test_autorun_box_cleared,
                     test_failed_installs_finished_through_cancel, test_refused_payloads, test_swapped_setup_file,
                     test_gate_messages, test_foreign_run_value, test_relative_folder_refused,
                     test_closed_before_the_finish):
            new_case()
            test()
    finally:
        clean()


run([all_tests])

#!/usr/bin/env python3
"""Quillmere as a user sees it, in each skin under Xvfb: the calendar window, the year and month
pop-ups, both context menus, the tray menu with its "Dalvenor" sub-menu, and the time-zone dialog.
Every one is saved as a PNG in the build folder's tests/screens/<skin>/ for a person to look at,
and checked the way a person would: pop-ups whole on the work area, the menus' check marks beside
exactly the items whose state they show, separator rows of their own height, and a time-zone
dialog whose select shows the clock's zone and whose OK moves the clock. Text pixels differ from
Windows' under Wine, so the checks read geometry and colours, and find the check mark by its own
image's opaque pixels."""
import os
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import *  # noqa: E402,F403

CALENDAR = "zAdidivaDediravaDaz"
PORT = free_port()
CONFIG = normal_calendar_config(PORT, b"enable=true\r\n")
ENV["TZ"] = "Asia/Shanghai"
WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP = 0x200, 0x201, 0x202, 0x204, 0x205
WM_KEYDOWN, VK_ESCAPE, WM_MOUSEWHEEL = 0x100, 0x1B, 0x20A
WM_TRAYNOTIFY = 1025
# Client points of the calendar window: the clock header, the month view, and the year and month
# digits that open the pop-ups.
CLOCK_POINT, MONTH_VIEW_POINT, YEAR_POINT, MONTH_POINT = (240, 70), (240, 330), (206, 138), (264, 138)
# The menus' rows: the item height and separator height their layouts give, inside a 1-pixel frame.
ITEM_HEIGHT, SEPARATOR_HEIGHT, FRAME = 24, 9, 1
# The clock header's hour digits in a calendar shot, in every skin.
HOUR_REGION = "64x56+330+30"
# The check mark's colour as tools/calendar-images draws it.
MARK = (0x7F, 0xD3, 0xFF)


def rect(window):
    return [int(v) for v in window["rect"].split(",")]


def work_area():
    _, text = probe("workarea")
    return [int(v) for v in text.replace(",", " ").split()[:4]]


def lparam(x, y):
    return str((y << 16) | x)


def click(class_name, point, down=WM_LBUTTONDOWN, up=WM_LBUTTONUP):
    """Clicks the first window of the class at the client point; answers what each step found, for
    a check that fails after it: a window gone before the click, or one that never came forward."""
    steps = [("brought forward", ("foreground", class_name)),
             ("move", ("post", class_name, str(WM_MOUSEMOVE), "0", lparam(*point))),
             ("press", ("post", class_name, str(down), "1" if down == WM_LBUTTONDOWN else "2", lparam(*point))),
             ("release", ("post", class_name, str(up), "0", lparam(*point)))]
    found = [f"{name} {'ok' if probe(*args)[0] == 0 else 'failed'}" for name, args in steps]
    return f"the click on {class_name} at {point}: " + ", ".join(found)


def seen_after(clicked):
    """What a check that follows a click saw: the windows, and what the click found."""
    return lambda: f"{desktop()}\n{clicked}"


def appear(class_name, count=1):
    """The visible windows of the class once there are count of them, else none. Their first paint
    may still be to come: shots wait for it themselves (painted_shot)."""
    def look():
        visible = [w for w in windows_of(class_name) if w.get("visible") == "1"]
        return visible if len(visible) >= count else []
    return wait_until(look)


def vanish(class_name):
    return wait_until(lambda: not [w for w in windows_of(class_name) if w.get("visible") == "1"])


def menu_rows(menu_name, source):
    """The menu's entries from the shipped file, in order: (text, id, is an item)."""
    root = ElementTree.parse(source).getroot()
    for menu in root.iter("Menu"):
        if menu.get("name") == menu_name:
            return [(e.get("text"), e.get("id"), e.get("menuitem", "true") == "true") for e in menu.findall("MenuItem")]
    return []


def row_tops(rows):
    tops, y = [], FRAME
    for _, _, item in rows:
        tops.append(y)
        y += ITEM_HEIGHT if item else SEPARATOR_HEIGHT
    return tops, y + FRAME


def framed(colour):
    """A test for a shot whose top-left pixel is the window's frame colour."""
    return lambda picture: close(picture.at(0, 0), colour, 12)


MENU_FRAME, DIALOG_FRAME = (0x5A, 0x6F, 0x88), (0x8A, 0x9A, 0xAC)


def check_mark_image():
    """The check-mark image's visible pixels: offset from its top-left corner, colour and alpha."""
    path = os.path.join(BUILD, "quillmere", "calendar", "menu_check.png")
    info = subprocess.run([CONVERT, path, "-format", "%w %h", "info:"], capture_output=True, text=True,
                          check=True).stdout.split()
    w, h = int(info[0]), int(info[1])
    data = subprocess.run([CONVERT, path, "rgba:-"], capture_output=True, check=True).stdout
    return [(i % w, i // w, tuple(data[i * 4:i * 4 + 3]), data[i * 4 + 3] / 255) for i in range(w * h)
            if data[i * 4 + 3] >= 96]


MARK_PIXELS = []


def close(colour, target=MARK, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, target))


def marked(shot, top):
    """True when the check-mark image shows in the icon area of the row starting at top (its first
    24 pixels): at some offset, each of its visible pixels has its colour blended over the row's
    background by its alpha."""
    background = shot.at(shot.width - 4, top + 2)
    expected = [(x, y, tuple(round(c * a + b * (1 - a)) for c, b in zip(colour, background)))
                for x, y, colour, a in MARK_PIXELS]
    for dy in range(0, ITEM_HEIGHT - 15):
        for dx in range(FRAME, FRAME + 9):
            if top + dy + 16 > shot.height:
                continue
            hits = sum(1 for x, y, want in expected if close(shot.at(dx + x, top + dy + y), want, 24))
            if expected and hits >= 0.9 * len(expected):
                return True
    return False


def any_mark_colour(shot, top):
    return any(close(shot.at(x, y)) for y in range(top, min(top + ITEM_HEIGHT, shot.height))
               for x in range(FRAME, min(FRAME + 24, shot.width)))


def check_menu(window, rows, wanted, what, folder):
    """Saves the menu, checks its height against its rows and the marks against the wanted ids."""
    picture = painted_shot(window, what, folder, framed(MENU_FRAME))
    tops, height = row_tops(rows)
    check(picture.height == height, f"{folder} {what}: {picture.height} pixels high, rows give {height}")
    for (text, item_id, item), top in zip(rows, tops):
        if not item:
            line = [picture.at(x, top + SEPARATOR_HEIGHT // 2) for x in range(picture.width // 4, picture.width // 2)]
            above = picture.at(picture.width // 3, top + 1)
            check(len(set(line)) == 1 and line[0] != above, f"{folder} {what}: the separator at {top} shows a line")
            continue
        if item_id in wanted:
            check(marked(picture, top), f"{folder} {what}: {text} carries the check mark")
        else:
            check(not any_mark_colour(picture, top), f"{folder} {what}: {text} carries no check mark")


def start_calendar(skin, mouse):
    lay_out_program(CONFIG)
    with open(os.path.join(PROGRAM_DIR, "data", "calendar.ini"), "wb") as f:
        f.write(b"[window]\r\nmouse=%d\r\nskin=%s\r\n" % (mouse, skin.encode()))
    process = start()
    calendars = appear(CALENDAR)
    wait_listening(PORT)
    if calendars:
        # The skin's images painted, its clock showing.
        clock_showing(calendars[0], skin, os.path.join("screens", skin), "calendar")
    return process, (calendars[0] if calendars else None)


def context_menu(point, rows, wanted, what, folder):
    clicked = click(CALENDAR, point, WM_RBUTTONDOWN, WM_RBUTTONUP)
    menus = appear("MenuWnd")
    if not check(len(menus) == 1, f"{folder}: a right click opens the {what}", saw=seen_after(clicked)):
        return None
    check_menu(menus[0], rows, wanted, what, folder)
    return menus[0]


def check_popups(window, folder):
    area = work_area()
    x0, y0, _, _ = rect(window)
    for point, name, size in ((YEAR_POINT, "year-popup", (252, 196)), (MONTH_POINT, "month-popup", (204, 108))):
        begin = time.time()
        clicked = click(CALENDAR, point)
        popups = appear("PopupWnd")
        # How long a first click takes to show its pop-up under load, kept in every run's output.
        print(f"     (the {name} showed {time.time() - begin:.2f} s after the click)")
        if not check(len(popups) == 1, f"{folder}: a click at {point} opens the {name}", saw=seen_after(clicked)):
            shot(window, name + "-missed", folder)
            continue
        x, y, w, h = rect(popups[0])
        check((w, h) == size, f"{folder}: the {name} is {w}x{h}, its layout's size {size}")
        check(area[0] <= x and area[1] <= y and x + w <= area[2] and y + h <= area[3],
              f"{folder}: the {name} at {x},{y} {w}x{h} lies on the work area {area}")
        picture = painted_shot(popups[0], name, folder, varied)
        # The pop-up's own dark background reaches its right and bottom edges: no cell is cut there.
        check(picture.width == w and picture.height == h, f"{folder}: the {name} shot is the whole window")
        probe("send", "PopupWnd", str(WM_KEYDOWN), str(VK_ESCAPE))
        check(vanish("PopupWnd"), f"{folder}: Escape closes the {name}", saw=desktop)
    return x0, y0


def hour_pixels(path):
    """The hour digits of the clock header in a calendar shot: neither the colon nor the minutes."""
    return subprocess.run([CONVERT, path, "-crop", HOUR_REGION, "+repage", "rgba:-"], capture_output=True,
                          check=True, timeout=60).stdout


def check_timezone_dialog(clock_rows, folder):
    tops, _ = row_tops(clock_rows)
    index = [i for i, row in enumerate(clock_rows) if row[1] == "11401"][0]
    calendar = appear(CALENDAR)[0]
    before = hour_pixels(painted_shot(calendar, "clock-before-zone", folder, varied).path)
    clicked = click(CALENDAR, CLOCK_POINT, WM_RBUTTONDOWN, WM_RBUTTONUP)
    menus = appear("MenuWnd")
    if not check(len(menus) == 1, f"{folder}: the clock menu opens again", saw=seen_after(clicked)):
        return
    clicked = click("MenuWnd", (40, tops[index] + ITEM_HEIGHT // 2))
    dialogs = appear("KivDialog")
    if not check(len(dialogs) == 1, f"{folder}: 切换时区... opens the time-zone dialog", saw=seen_after(clicked)):
        return
    x, y, w, h = rect(dialogs[0])
    check((w, h) == (320, 130), f"{folder}: the dialog is 320x130 ({w}x{h})")
    picture = painted_shot(dialogs[0], "timezone-dialog", folder, framed(DIALOG_FRAME))
    # The select box: left of it the prompt, inside it the zone's text in dark pixels on white.
    inside = [picture.at(px, py) for py in range(44, 66) for px in range(124, 280)]
    dark = sum(1 for c in inside if max(c) < 128)
    check(dark > 20, f"{folder}: the select shows the clock's zone ({dark} dark pixels)")
    # The buttons: dark text on a light face, whole inside the window.
    for name, left in (("确定", 320 - 1 - 12 - 72 - 8 - 72), ("取消", 320 - 1 - 12 - 72)):
        face = [picture.at(px, py) for py in range(94, 118) for px in range(left + 2, left + 70)]
        check(sum(1 for c in face if max(c) < 100) > 10 and sum(1 for c in face if min(c) > 180) > 200,
              f"{folder}: the {name} button shows dark text on a light face")
    # One zone further east, confirmed: the clock's hour moves on by one. The wheel over the
    # select moves its selection.
    probe("post", "KivDialog", str(WM_MOUSEMOVE), "0", lparam(200, 55))
    probe("post", "KivDialog", str(WM_MOUSEWHEEL), str(0xFF880000), lparam(x + 200, y + 55))
    # Handled once the dialog's thread has looked at its messages again; its repaint follows.
    probe("sync", "KivDialog")
    painted_shot(dialogs[0], "timezone-dialog-next-zone", folder, framed(DIALOG_FRAME))
    clicked = click("KivDialog", (320 - 1 - 12 - 72 - 8 - 36, 108))
    check(vanish("KivDialog"), f"{folder}: OK closes the dialog", saw=seen_after(clicked))
    # The clock repaints with the new zone on its next tick.
    moved = painted_shot(calendar, "clock-after-zone", folder, lambda picture: hour_pixels(picture.path) != before)
    check(hour_pixels(moved.path) != before, f"{folder}: the clock's hour digits show the zone chosen")


def check_tray_menu(folder):
    probe("post", "QuillmereWnd", str(WM_TRAYNOTIFY), "107", "516")
    menus = appear("MenuWnd")
    if not check(len(menus) == 1, f"{folder}: a right click on the tray icon opens the tray menu", saw=desktop):
        return
    source = os.path.join(ROOT, "resources", "quillmere", "menu_tray.kiv")
    check_menu(menus[0], menu_rows("tray_menu", source), set(), "tray-menu", folder)
    # The pointer entering "Dalvenor" opens its sub-menu.
    probe("post", "MenuWnd", str(WM_MOUSEMOVE), "0", lparam(40, FRAME + ITEM_HEIGHT // 2))
    both = appear("MenuWnd", count=2)
    if not check(len(both) == 2, f"{folder}: Dalvenor opens its sub-menu", saw=desktop):
        return
    sub = [w for w in both if w["hwnd"] != menus[0]["hwnd"]][0]
    root = ElementTree.parse(source).getroot()
    rows = [(e.get("text"), e.get("id"), e.get("menuitem", "true") == "true")
            for e in [m for m in root.iter("MenuItem") if m.get("name") == "calendar"][0].findall("MenuItem")]
    check_menu(sub, rows, {"11112", "11118"}, "tray-dalvenor-menu", folder)
    probe("send", "MenuWnd", str(WM_KEYDOWN), str(VK_ESCAPE))
    probe("send", "MenuWnd", str(WM_KEYDOWN), str(VK_ESCAPE))
    vanish("MenuWnd")


def test_every_window_in_every_skin():
    MARK_PIXELS.extend(check_mark_image())
    check(len(MARK_PIXELS) > 10, f"the check mark has {len(MARK_PIXELS)} visible pixels")
    source = os.path.join(ROOT, "resources", "calendar", "calendar_resources.xml")
    clock_rows, calendar_rows = menu_rows("clock_menu", source), menu_rows("calendar_menu", source)
    skin_ids = {"default": "11121", "green": "11122", "white": "11123"}
    for skin in ("default", "green", "white"):
        new_case()
        folder = os.path.join("screens", skin)
        print(f"== {skin}")
        # Fixed mode: the right button still opens the menus, and "窗口固定" is a mark to look for.
        process, window = start_calendar(skin, 2)
        if check(window is not None, f"{skin}: the calendar window is shown", saw=desktop):
            shot(window, "calendar", folder)
            check_popups(window, folder)
            if context_menu(CLOCK_POINT, clock_rows, {"11118", skin_ids[skin]}, "clock-menu", folder):
                probe("send", "MenuWnd", str(WM_KEYDOWN), str(VK_ESCAPE))
                vanish("MenuWnd")
            if context_menu(MONTH_VIEW_POINT, calendar_rows, {"11118"}, "calendar-menu", folder):
                probe("send", "MenuWnd", str(WM_KEYDOWN), str(VK_ESCAPE))
                vanish("MenuWnd")
            check_timezone_dialog(clock_rows, folder)
            # Topmost: the new window reads calendar.ini again, and the tray's sub-menu marks it.
            get(PORT, "/calendar?cmd=traymenu&mid=11112", "127.0.0.1")
            topmost = wait_until(lambda: [w for w in windows_of(CALENDAR) if w.get("visible") == "1" and
                                          w["hwnd"] != window["hwnd"] and int(w["exstyle"], 16) & 0x8])
            if check(topmost, f"{skin}: traymenu 11112 makes a new topmost calendar", saw=desktop):
                check_tray_menu(folder)
        get(PORT, "/system?cmd=exit", "127.0.0.1")
        check_ends(process, f"{skin}: the program ends with code 0")
    print(f"     screenshots: {os.path.join(BUILD, 'tests', 'screens')}", flush=True)


run([test_every_window_in_every_skin])

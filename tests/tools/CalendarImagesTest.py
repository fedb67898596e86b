"""tools/calendar-images run twice into folders of its own: the runs give the same bytes, every
declared part has its text in the manifest and its cell inside the strip, the texts are the
calendar's own, and the three clock skins draw their digits in different colours."""

import filecmp
import os
import re
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "calendar-images")
CLOCKS = ["clock/default", "clock/green", "clock/white"]


def run_script(folder):
    icon = os.path.join(folder, "icon", "quillmere.ico")
    subprocess.run([sys.executable, SCRIPT, os.path.join(folder, "calendar"), "--icon", icon], check=True,
                   timeout=300)


def manifest(folder):
    with open(os.path.join(folder, "images.manifest"), encoding="utf-8") as f:
        return dict(line.split("\t", 1) for line in f.read().splitlines())


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


class CalendarImages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.first = os.path.join(cls.temp.name, "first")
        cls.second = os.path.join(cls.temp.name, "second")
        run_script(cls.first)
        run_script(cls.second)
        cls.calendar = os.path.join(cls.first, "calendar")

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_two_runs_give_the_same_bytes(self):
        compared = 0
        for top, _, files in os.walk(self.first):
            for name in files:
                mine = os.path.join(top, name)
                theirs = os.path.join(self.second, os.path.relpath(mine, self.first))
                self.assertTrue(filecmp.cmp(mine, theirs, shallow=False), mine)
                compared += 1
        self.assertGreater(compared, 40)

    def test_every_declared_part_has_a_text_and_a_cell_in_its_strip(self):
        for folder in ["", "calendar"] + CLOCKS:
            with self.subTest(folder=folder):
                path = os.path.join(self.calendar, folder)
                texts = manifest(path)
                with open(os.path.join(path, "images.xml"), encoding="utf-8") as f:
                    entries = f.read()
                declared = set()
                for image, body in re.findall(r'<Image name="([^"]+)"[^>]*?(?:/>|>(.*?)</Image>)', entries, re.S):
                    width, height = png_size(os.path.join(path, image + ".png"))
                    parts = re.findall(r'<Part name="([^"]+)" source="(\d+),(\d+),(\d+),(\d+)"/>', body)
                    if not parts:
                        declared.add(image)
                    for part, left, top, right, bottom in parts:
                        declared.add(f"{image}:{part}")
                        self.assertTrue(0 <= int(left) < int(right) <= width and int(bottom) == height, part)
                        self.assertEqual(int(top), 0)
                self.assertEqual(declared, set(texts))

    def test_texts_are_the_calendars_own(self):
        month = manifest(os.path.join(self.calendar, "calendar"))
        for part, text in {"NHZD:1": "初一", "NHZD:10": "初十", "NHZD:20": "二十", "NHZD:25": "廿五",
                           "NHZD:30": "三十", "LM:1": "正月", "LM:6": "六月", "LM:11": "冬月", "LM:12": "腊月",
                           "NJQ:1": "小寒", "NJQ:12": "夏至", "NJQ:24": "冬至", "Numbers:7": "7"}.items():
            self.assertEqual(month[part], text, part)
        self.assertEqual(len([p for p in month if p.startswith("NHZD:")]), 30)
        for folder in CLOCKS:
            clock = manifest(os.path.join(self.calendar, folder))
            # Lunar day 0 is the blank tens of days 1 to 9; 10 and 20 are the tens 十 and 廿.
            for part, text in {"LD:0": "", "LD:1": "一", "LD:3": "三", "LD:9": "九", "LD:10": "十", "LD:20": "廿",
                               "LM:0": "正月", "LM:5": "六月", "LM:11": "腊月", "WD:0": "星期日", "WD:6": "星期六",
                               "TG:3": "丁", "DZ:9": "酉", "SX:9": "鸡", "TG:2": "丙", "DZ:8": "申",
                               "dot": ":"}.items():
                self.assertEqual(clock[part], text, f"{folder} {part}")
            self.assertEqual("num_time:0" in clock, folder == "clock/default", folder)

    def test_each_clock_skin_draws_its_digits_in_its_own_colour(self):
        colours = set()
        for folder in CLOCKS:
            # The brightest value of each channel over black is the digits' colour.
            out = subprocess.run(["/usr/bin/convert", os.path.join(self.calendar, folder, "num_digital.png"),
                                  "-background", "black", "-flatten", "-format",
                                  "%[fx:round(255*maxima.r)],%[fx:round(255*maxima.g)],%[fx:round(255*maxima.b)]",
                                  "info:"],
                                 capture_output=True, text=True, check=True, timeout=60).stdout
            colours.add(out)
        self.assertEqual(len(colours), 3, colours)

    def test_the_icon_holds_three_sizes(self):
        out = subprocess.run(["/usr/bin/identify", os.path.join(self.first, "icon", "quillmere.ico")],
                             capture_output=True, text=True, check=True, timeout=60).stdout
        self.assertEqual(sorted(re.findall(r" ICO (\d+)x\d+ ", out), key=int), ["16", "32", "48"])


if __name__ == "__main__":
    unittest.main()

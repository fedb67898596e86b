"""tools/wine-run judging test programs that end the ways a faulty product ends them: a program
that quits in the middle of its tests with status 0, and one that crashes inside a modal loop,
which Wine may end with status 0 too, must fail, named in wine-run's last line; a program that
passes or fails by GoogleTest's own report keeps that result.
Called as WineRunTest.py <source root> <x86_64 build folder>."""

import os
import subprocess
import sys
import unittest

ROOT, BUILD = sys.argv[1], sys.argv[2]
WINE_RUN = os.path.join(ROOT, "tools", "wine-run")
PROBE = os.path.join(BUILD, "tests", "wine_run_probe.exe")

# (test of the probe, passes under wine-run, text of wine-run's last line when it fails)
CASES = [
    ("Passes", True, None),
    ("Fails", False, "ended with status 1"),
    ("EndsTheProcessMidway", False, "ended before GoogleTest's summary (status 0); the last test that "
                                    "started: Probe.EndsTheProcessMidway"),
    ("CrashesInsideAModalLoop", False, "Wine reported an unhandled exception"),
]


class WineRun(unittest.TestCase):
    def test_judges_each_ending(self):
        for name, passes, last_line in CASES:
            with self.subTest(name):
                result = subprocess.run([WINE_RUN, PROBE, "--gtest_brief=1", f"--gtest_filter=Probe.{name}"],
                                        stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
                said = result.stderr.decode("utf-8", "replace").splitlines()
                ours = [line for line in said if line.startswith("wine-run: ")]
                how = f"status {result.returncode}, wine-run said: {ours}"
                self.assertEqual(passes, result.returncode == 0, how)
                if last_line is not None:
                    self.assertTrue(ours and last_line in ours[-1], how)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

"""tools/wine-run judging test programs that end the ways a faulty product ends them: a program
that quits in the middle of its tests with status 0, and one that crashes inside a modal loop,
which Wine may end with status 0 too, must fail, named in wine-run's last line; a program that
passes or fails by GoogleTest's own report keeps that result. A program still running near the
time-out that ctest was given is ended by wine-run itself, with the programs it started, and the
report names the test that was running.
Called as WineRunTest.py <source root> <x86_64 build folder>."""

import os
import select
import subprocess
import sys
import time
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

    def test_ends_a_program_past_its_time_out_and_names_its_test(self):
        # ctest's time-out of 20 s: wine-run ends the program after half of it.
        env = dict(os.environ, KIV_TEST_TIMEOUT="20")
        start = time.monotonic()
        result = subprocess.run([WINE_RUN, PROBE, "--gtest_brief=1", "--gtest_filter=Probe.NeverEnds"],
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=300, env=env)
        took = time.monotonic() - start
        said = result.stderr.decode("utf-8", "replace").splitlines()
        ours = [line for line in said if line.startswith("wine-run: ")]
        how = f"status {result.returncode} after {took:.0f} s, wine-run said: {ours}"
        self.assertNotEqual(0, result.returncode, how)
        self.assertLess(took, 20, how)
        self.assertTrue(any("was still running after 10 s" in line and
                            "the test that was running: Probe.NeverEnds" in line for line in ours), how)
        # The helper it started went with it: ended by the same kill, each process that is still
        # listed is waited for until the kernel has reaped it.
        listed = subprocess.run(["pgrep", "-f", "Probe.HelperNeverEnds"], capture_output=True, text=True)
        for pid in listed.stdout.split():
            try:
                handle = os.pidfd_open(int(pid))
            except ProcessLookupError:
                continue
            try:
                waiter = select.poll()
                waiter.register(handle, select.POLLIN)
                waiter.poll(60000)
            finally:
                os.close(handle)
        left = subprocess.run(["pgrep", "-f", "Probe.HelperNeverEnds"], capture_output=True, text=True)
        self.assertEqual("", left.stdout.strip(), "the helper program outlived the one that started it")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

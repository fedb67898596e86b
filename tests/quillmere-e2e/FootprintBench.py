#!/usr/bin/env python3
"""Quillmere's footprint under 64-bit Wine, run by tools/bench-quillmere: a benchmark, never a test.
Each run lays out the program folder afresh, starts the program and reads, through the window
probe, the paint counters a test build keeps in a shared memory block and its process's working
set; the CPU time of the idle minute comes from /proc of the Wine process. Besides each paint's whole
cost it shows the part spent before the picture went to Wine, which is ours alone. Prints every
run's figures, then the median of each against its goal.

Called as <script> <source root> <x86_64 build folder> [--quick]; --quick makes two runs of 5 idle
seconds, whose figures only show that the chain works."""
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import *  # noqa: E402,F403

CALENDAR = "zAdidivaDediravaDaz"
QUICK = "--quick" in sys.argv[3:]
RUNS, IDLE_SECONDS = (2, 5) if QUICK else (5, 60)
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
GOALS = [("first_paint_s", "first paint after Wine started (s)", 0.5),
         ("idle_cpu_percent", "idle CPU (% of one core)", 0.2),
         ("peak_working_set_mb", "peak working set (MB)", 30.0),
         ("tick_repaint_ms", "repaint of a clock tick (ms)", 0.5),
         ("full_repaint_ms", "first, whole-window repaint (ms)", 4.0)]
OTHERS = [("full_render_ms", "whole-window repaint without presenting (ms)"),
          ("tick_render_ms", "clock tick's repaint without presenting (ms)"),
          ("start_to_seen_s", "wine64 start to paint seen by the probe (s)"),
          ("max_repaint_ms", "dearest repaint of the run (ms)"),
          ("idle_paints_per_s", "paints a second while idle"),
          ("probe_working_set_mb", "working set of the probe, a small Wine program (MB)")]


def bench_config():
    """The shipped settings, calendar on, without the Run value that autorun would write."""
    with open(os.path.join(BUILD, "quillmere", "data", "config.ini"), "rb") as f:
        return f.read().replace(b"autorun=true", b"autorun=false")


def footprint():
    code, out = probe("footprint", CALENDAR)
    if code != 0 or not out.strip():
        return None
    return {key: int(value) for key, value in (field.split("=", 1) for field in out.strip().split("\t"))}


def cpu_seconds(pid):
    """The process's CPU time: the scheduler's nanosecond count of each of its threads where the
    kernel keeps one, since the clock ticks of /proc/<pid>/stat are 10 ms, about a tenth of what an
    idle minute spends; else utime and stime, fields 14 and 15 (the command name in brackets may
    hold spaces)."""
    try:
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        return total / 1e9
    except (OSError, ValueError, IndexError):
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND


def one_run(config):
    lay_out_program(config)
    began = time.time()
    process = start()
    seen = None
    while time.time() - began < 60 and process.poll() is None:
        seen = footprint()
        if seen and seen["paints"] >= 1:
            break
        time.sleep(0.05)
    if not seen or seen["paints"] < 1:
        print("     the calendar window never painted", flush=True)
        stop_program(process)
        return None
    figures = {"start_to_seen_s": time.time() - began,
               "first_paint_s": seen["first_paint_at_us"] / 1e6,
               "full_repaint_ms": seen["first_paint_us"] / 1e3,
               "full_render_ms": seen["first_render_us"] / 1e3}
    time.sleep(2)  # the start's own work settles
    before = footprint()
    cpu_from, from_time = cpu_seconds(process.pid), time.time()
    time.sleep(IDLE_SECONDS)
    cpu_to, to_time = cpu_seconds(process.pid), time.time()
    after = footprint()
    stop_program(process)
    if not before or not after:
        print("     the calendar window went during the idle time", flush=True)
        return None
    figures["idle_cpu_percent"] = 100.0 * (cpu_to - cpu_from) / (to_time - from_time)
    figures["idle_paints_per_s"] = (after["paints"] - before["paints"]) / (to_time - from_time)
    figures["peak_working_set_mb"] = after["peak_working_set"] / 2**20
    figures["tick_repaint_ms"] = after["last_paint_us"] / 1e3
    figures["tick_render_ms"] = after["last_render_us"] / 1e3
    figures["max_repaint_ms"] = after["max_paint_us"] / 1e3
    figures["probe_working_set_mb"] = after["probe_working_set"] / 2**20
    return figures


def stop_program(process):
    try:
        get(2014, "/system?cmd=exit", "127.0.0.1")
    except OSError:
        pass
    stop(process, 15)


def bench():
    config = bench_config()
    results = []
    for number in range(1, RUNS + 1):
        figures = one_run(config)
        if figures:
            results.append(figures)
            print(f"run {number}: " + ", ".join(f"{key} {value:.3f}" for key, value in figures.items()), flush=True)
    check(len(results) == RUNS, f"{RUNS} runs of {IDLE_SECONDS} idle seconds measured")
    if not results:
        return
    print(f"median of {len(results)} runs (a shared machine: other work may inflate these)")
    for key, what, goal in GOALS:
        value = statistics.median(r[key] for r in results)
        print(f"  {what:52} {value:10.3f}   goal < {goal:g}  {'met' if value < goal else 'MISSED'}")
    for key, what in OTHERS:
        print(f"  {what:52} {statistics.median(r[key] for r in results):10.3f}")


run([bench])

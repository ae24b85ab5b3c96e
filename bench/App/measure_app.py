#!/usr/bin/env python3
"""Measures the real app from the bundle, started as a user without a display would start it
(offscreen, no session bus, fresh home, config and runtime folders):

  start-up      launch to "status item shown" (QUORVEL_TRACE_STARTUP=1), goal <= 200 ms
  idle wake-ups voluntary context switches per minute of the whole process (all threads) with no
                window open, on the minute cadence, goal <= 2
  memory        resident memory (VmRSS) at idle, goal <= 45 MB

Usage: bench/App/measure_app.py [--build DIR] [--launches N] [--idle-seconds S]
"""
import argparse
import os
import pathlib
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def environment(root: pathlib.Path) -> dict:
    folders = {name: root / name for name in ("home", "config", "runtime")}
    for folder in folders.values():
        folder.mkdir(mode=0o700, exist_ok=True)
    return {
        "PATH": "/usr/bin:/bin",
        "HOME": str(folders["home"]),
        "XDG_CONFIG_HOME": str(folders["config"]),
        "XDG_RUNTIME_DIR": str(folders["runtime"]),
        "LC_ALL": "C.UTF-8",
        "TZ": os.environ.get("TZ", "Europe/London"),
        "QUORVEL_TRACE_STARTUP": "1",
    }


def stop(process: subprocess.Popen) -> None:
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def launch(app: pathlib.Path, env: dict):
    started = time.monotonic()
    process = subprocess.Popen([str(app)], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
    line = process.stdout.readline().split()
    if len(line) != 2 or line[0] != "status-item-shown":
        stop(process)
        sys.exit(f"the app did not report its status item: {line}")
    return process, (float(line[1]) - started) * 1000, cpu_ms(process.pid)


def cpu_ms(pid: int) -> float:
    # User and system time of the process so far: what start-up costs apart from waiting for a
    # busy machine.
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def status_field(path: pathlib.Path, field: str) -> int:
    for line in path.read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def voluntary_switches(pid: int) -> dict:
    tasks = pathlib.Path(f"/proc/{pid}/task")
    switches = {}
    for task in tasks.iterdir():
        name = (task / "comm").read_text().strip()
        switches[f"{task.name} {name}"] = status_field(task / "status", "voluntary_ctxt_switches")
    return switches


def measure_start_up(app: pathlib.Path, launches: int) -> None:
    first, later = ([], []), ([], [])
    for _ in range(launches):
        with tempfile.TemporaryDirectory(prefix="quorvel-bench-") as root:
            env = environment(pathlib.Path(root))
            for samples in (first, later):  # a first start seeds; the next one reads the domain
                process, elapsed, cpu = launch(app, env)
                samples[0].append(elapsed)
                samples[1].append(cpu)
                stop(process)
    print(f"machine load average: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
    for title, (elapsed, cpu) in (("first start", first), ("later start", later)):
        print(f"start-up to status item, {title}: median {statistics.median(elapsed):.1f} ms, "
              f"max {max(elapsed):.1f} ms over {len(elapsed)} launches (goal <= 200 ms); "
              f"CPU time median {statistics.median(cpu):.0f} ms")


def measure_idle(app: pathlib.Path, seconds: float) -> None:
    with tempfile.TemporaryDirectory(prefix="quorvel-bench-") as root:
        process, _, _ = launch(app, environment(pathlib.Path(root)))
        try:
            time.sleep(5)  # let start-up work settle
            before = voluntary_switches(process.pid)
            time.sleep(seconds)
            after = voluntary_switches(process.pid)
            rss_kb = status_field(pathlib.Path(f"/proc/{process.pid}/status"), "VmRSS")
        finally:
            stop(process)
    minutes = seconds / 60
    total = sum(after.get(task, 0) - before.get(task, 0) for task in after)
    print(f"idle over {seconds:.0f} s: {total / minutes:.2f} voluntary context switches per "
          f"minute for the whole process (goal <= 2)")
    for task in sorted(after):
        print(f"  thread {task}: {(after[task] - before.get(task, 0)) / minutes:.2f} per minute")
    print(f"resident memory at idle: {rss_kb / 1024:.1f} MB (goal <= 45 MB)")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(pathlib.Path(__file__).resolve().parents[2] / "build"))
    parser.add_argument("--launches", type=int, default=10)
    parser.add_argument("--idle-seconds", type=float, default=180)
    arguments = parser.parse_args()
    app = pathlib.Path(arguments.build) / "Quorvel.app/Contents/MacOS/Quorvel"
    if not app.exists():
        sys.exit(f"no app at {app}; build first")
    measure_start_up(app, arguments.launches)
    measure_idle(app, arguments.idle_seconds)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Measures the real app from the bundle, started as a user without a display would start it
(offscreen, no session bus, fresh home, config and runtime folders), side by side with a Qt
Widgets hello-world that shows one label (bench/App/HelloWorldLabel.cpp, built with the
benchmarks). The two are started in turn in one run, so a busy machine slows both alike:

  start-up      launch to "status item shown" (QUORVEL_TRACE_STARTUP=1; the hello-world prints the
                same line when its label is shown), medians; goal <= 1.5x the hello-world
                (stretch 1.2x) and <= 200 ms. With fresh folders the panel shows the globe; also
                measured with a pinned city, when it shows text (fonts are loaded at start then)
  memory        resident memory (VmRSS) once started and settled, medians; goal <= 1.5x the
                hello-world (stretch 1.2x) and <= 45 MB; also the shared libraries mapped then
  idle wake-ups voluntary context switches per minute of the whole process (all threads) with no
                window open, on the minute cadence, goal <= 2

Usage: bench/App/measure_app.py [--build DIR] [--launches N] [--memory-launches N]
                                [--settle-seconds S] [--idle-seconds S (0: skip)]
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
        "QT_QPA_PLATFORM": "offscreen",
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
    # Time on a processor of all the process's threads so far (nanoseconds from the scheduler):
    # what start-up costs apart from waiting for a busy machine.
    tasks = pathlib.Path(f"/proc/{pid}/task")
    return sum(thread_cpu_ns(task) for task in tasks.iterdir()) / 1e6


def thread_cpu_ns(task: pathlib.Path) -> int:
    try:
        return int((task / "schedstat").read_text().split()[0])
    except (FileNotFoundError, ProcessLookupError):
        # The thread ended after the listing: it is gone from the count like any ended thread.
        return 0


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


def in_turn(programs: tuple, launches: int):
    """Each launch of the programs, in turn, the first one first every other round."""
    for round_ in range(launches):
        yield from programs if round_ % 2 == 0 else reversed(programs)


def ratio_line(title: str, app: list, hello: list, unit: str) -> str:
    app_median, hello_median = statistics.median(app), statistics.median(hello)
    return (f"{title}: app median {app_median:.1f} {unit}, hello-world median {hello_median:.1f} "
            f"{unit}, ratio {app_median / hello_median:.2f}x (goal <= 1.5x, stretch 1.2x)")


def measure_start_up(app: pathlib.Path, hello: pathlib.Path, launches: int) -> None:
    first, later, hello_world = ([], []), ([], []), ([], [])
    for program in in_turn((app, hello), launches):
        with tempfile.TemporaryDirectory(prefix="quorvel-bench-") as root:
            env = environment(pathlib.Path(root))
            # A first start of the app seeds its folders; the next one reads the domain.
            for samples in (first, later) if program == app else (hello_world,):
                process, elapsed, cpu = launch(program, env)
                samples[0].append(elapsed)
                samples[1].append(cpu)
                stop(process)
    print(f"machine load average: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
    for title, (elapsed, cpu) in (("first start", first), ("later start", later),
                                  ("hello-world", hello_world)):
        print(f"start-up to status item, {title}: median {statistics.median(elapsed):.1f} ms, "
              f"max {max(elapsed):.1f} ms over {len(elapsed)} launches (goal <= 200 ms); "
              f"CPU time median {statistics.median(cpu):.1f} ms")
    print(ratio_line("start-up, first start", first[0], hello_world[0], "ms"))


def measure_text_label(app: pathlib.Path, hello: pathlib.Path, launches: int) -> None:
    helper = app.parents[1] / "Helpers/quorvel"
    samples = {app: [], hello: []}
    with tempfile.TemporaryDirectory(prefix="quorvel-bench-") as root:
        env = environment(pathlib.Path(root))
        process, _, _ = launch(app, env)
        try:
            subprocess.run([str(helper), "cities", "add", "Asia/Tokyo", "--pinned"], env=env,
                           stdout=subprocess.DEVNULL, check=True)
        finally:
            stop(process)
        for program in in_turn((app, hello), launches):
            process, elapsed, _ = launch(program, env)
            samples[program].append(elapsed)
            stop(process)
    print(ratio_line("start-up with a pinned city (text in the panel)", samples[app],
                     samples[hello], "ms"))


def mapped_libraries(pid: int) -> set:
    libraries = set()
    for line in pathlib.Path(f"/proc/{pid}/maps").read_text().splitlines():
        path = line.split(maxsplit=5)[-1]
        if ".so" in pathlib.Path(path).name:
            libraries.add(path)
    return libraries


def measure_memory(app: pathlib.Path, hello: pathlib.Path, launches: int, settle: float) -> None:
    samples = {app: ([], []), hello: ([], [])}
    for program in in_turn((app, hello), launches):
        with tempfile.TemporaryDirectory(prefix="quorvel-bench-") as root:
            process, _, _ = launch(program, environment(pathlib.Path(root)))
            try:
                time.sleep(settle)
                samples[program][0].append(
                    status_field(pathlib.Path(f"/proc/{process.pid}/status"), "VmRSS") / 1024)
                samples[program][1].append(len(mapped_libraries(process.pid)))
            finally:
                stop(process)
    print(ratio_line(f"resident memory {settle:.0f} s after start", samples[app][0],
                     samples[hello][0], "MB"))
    print(f"shared libraries mapped then: app {max(samples[app][1])}, hello-world "
          f"{max(samples[hello][1])}")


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
    parser.add_argument("--launches", type=int, default=20)
    parser.add_argument("--memory-launches", type=int, default=6)
    parser.add_argument("--settle-seconds", type=float, default=3)
    parser.add_argument("--idle-seconds", type=float, default=180)
    arguments = parser.parse_args()
    build = pathlib.Path(arguments.build)
    app = build / "Quorvel.app/Contents/MacOS/Quorvel"
    hello = build / "bench/App/app_hello_world"
    for program in (app, hello):
        if not program.exists():
            sys.exit(f"no program at {program}; build first (with -DQUORVEL_BENCH=ON)")
    measure_start_up(app, hello, arguments.launches)
    measure_text_label(app, hello, arguments.launches)
    measure_memory(app, hello, arguments.memory_launches, arguments.settle_seconds)
    if arguments.idle_seconds > 0:
        measure_idle(app, arguments.idle_seconds)


if __name__ == "__main__":
    main()

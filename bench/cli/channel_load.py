#!/usr/bin/env python3
"""Loads the command channel of the real app from the bundle with many `quorvel` helpers at once.

Each worker runs its own helper process per command, one after the other, while all workers run
at the same time against one app started in an environment of its own (fresh home, config and
runtime folders, no display, no session bus). Workers only change their own cities (distinct
nicknames per worker and step), so every answer and the final list can be checked exactly:

  answers   exit status and JSON of every command as expected (failures included)
  nothing   the final `cities list` holds exactly the expected cities (as a set of
  lost      (timeZone, nickname, pinned)), each worker's cities in the expected relative order
  memory    the app's VmRSS after the load within --memory-slack-mb of before (taken after a
            warm-up round of the same load whose cities are then removed)
  speed     commands per second, median and 95th percentile latency of one helper call

Usage: bench/cli/channel_load.py [--bundle DIR] [--workers N] [--commands N]
"""
import argparse
import json
import pathlib
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SEEDED_CITY = ("Europe/Oslo", None, False)
ZONES = ["Europe/Paris", "Asia/Tokyo", "America/New_York", "Australia/Sydney", "Africa/Cairo",
         "America/Sao_Paulo", "Asia/Kolkata", "Europe/Berlin", "Pacific/Auckland", "UTC"]
UNKNOWN_CITY = "Unknown city ID. Run cities list."
READY_SECONDS = 20


class Failure(Exception):
    pass


def environment(root: pathlib.Path) -> dict:
    folders = {name: root / name for name in ("home", "config", "runtime")}
    for folder in folders.values():
        folder.mkdir()
    folders["runtime"].chmod(0o700)
    return {
        "PATH": "/usr/bin:/bin",
        "HOME": str(folders["home"]),
        "XDG_CONFIG_HOME": str(folders["config"]),
        "XDG_RUNTIME_DIR": str(folders["runtime"]),
        "TZ": "Europe/Oslo",
        "LC_ALL": "C.UTF-8",
    }


class Helper:
    def __init__(self, program: pathlib.Path, env: dict):
        self.program = str(program)
        self.env = env
        self.latencies = []
        self.lock = threading.Lock()

    def run(self, arguments: list) -> subprocess.CompletedProcess:
        started = time.perf_counter()
        result = subprocess.run([self.program, *arguments], env=self.env, capture_output=True,
                                text=True, timeout=30)
        elapsed = time.perf_counter() - started
        with self.lock:
            self.latencies.append(elapsed)
        return result

    def ok(self, arguments: list):
        result = self.run(arguments)
        if result.returncode != 0 or result.stderr:
            raise Failure(f"{arguments}: exit {result.returncode}, {result.stderr.strip()!r}")
        try:
            return json.loads(result.stdout)
        except json.JSONDecodeError as error:
            raise Failure(f"{arguments}: unreadable answer {result.stdout!r}") from error

    def fails(self, arguments: list, message: str) -> None:
        result = self.run(arguments)
        if (result.returncode, result.stdout, result.stderr) != (1, "", message + "\n"):
            raise Failure(f"{arguments}: expected refusal {message!r}, got exit "
                          f"{result.returncode} {result.stdout!r} {result.stderr!r}")


def vm_rss_kb(pid: int) -> int:
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    raise Failure("no VmRSS for the app")


def key(city: dict) -> tuple:
    return (city["timeZone"], city["nickname"], city["pinned"])


def check_city(city: dict, expected: dict) -> None:
    """expected: id, timeZone, nickname, pinned of one of a worker's cities."""
    if set(city) != {"id", "name", "nickname", "pinned", "timeZone"}:
        raise Failure(f"city keys {sorted(city)}")
    for field in ("id", "timeZone", "nickname", "pinned"):
        if city[field] != expected[field]:
            raise Failure(f"city {field}: {city[field]!r}, expected {expected[field]!r}")
    nickname = expected["nickname"]
    if (nickname is not None and city["name"] != nickname) or not city["name"]:
        raise Failure(f"city name {city['name']!r} for nickname {nickname!r}")


class Worker:
    """Runs a reproducible mix of reads and writes on its own cities and keeps the expected
    state of those cities in order."""

    def __init__(self, tag: str, number: int, helper: Helper, commands: int, search_answer):
        self.tag = f"{tag}{number:02d}"
        self.helper = helper
        self.commands = commands
        self.search_answer = search_answer
        self.random = random.Random(number)
        self.cities = []  # expected own cities in list order
        self.removed = []  # ids of own cities already removed
        self.error = None

    def own(self, listed: list) -> list:
        """The listed cities that carry this worker's tag, in list order."""
        prefix = self.tag + "-"
        return [city for city in listed if (city["nickname"] or "").startswith(prefix)]

    def check_list(self, listed: list) -> None:
        if not isinstance(listed, list):
            raise Failure(f"{self.tag}: list answer is {type(listed).__name__}")
        mine = self.own(listed)
        if len(mine) != len(self.cities):
            raise Failure(f"{self.tag}: {len(mine)} own cities listed, expected {len(self.cities)}")
        for city, expected in zip(mine, self.cities):
            check_city(city, expected)
        removed = set(self.removed)
        if any(city["id"] in removed for city in listed):
            raise Failure(f"{self.tag}: a removed city is still listed")

    def run(self) -> None:
        try:
            for step in range(self.commands):
                self.step(step)
        except Exception as error:  # reported by the main thread
            self.error = f"{self.tag}: {error}"

    def step(self, step: int) -> None:
        choice = self.random.random()
        if len(self.cities) < 2 or choice < 0.25:
            self.add(step)
        elif choice < 0.35:
            self.rename(step)
        elif choice < 0.45:
            self.pin()
        elif choice < 0.53:
            self.remove()
        elif choice < 0.60:
            self.move()
        elif choice < 0.64 and self.removed:
            self.helper.fails(["cities", "pin", self.random.choice(self.removed), "true"],
                              UNKNOWN_CITY)
        else:
            self.read()

    def add(self, step: int) -> None:
        zone = self.random.choice(ZONES)
        nickname = f"{self.tag}-s{step:02d}"
        pinned = self.random.random() < 0.3
        arguments = ["cities", "add", zone, "--nickname", nickname] + (["--pinned"] if pinned else [])
        city = self.helper.ok(arguments)
        expected = {"id": city.get("id"), "timeZone": zone, "nickname": nickname, "pinned": pinned}
        check_city(city, expected)
        self.cities.append(expected)

    def rename(self, step: int) -> None:
        city = self.random.choice(self.cities)
        nickname = f"{self.tag}-s{step:02d}-renamed"
        city["nickname"] = nickname
        # Lower case: IDs are matched in any letter case.
        self.check_list(self.helper.ok(["cities", "rename", city["id"].lower(), nickname]))

    def pin(self) -> None:
        city = self.random.choice(self.cities)
        pinned = not city["pinned"]
        city["pinned"] = pinned
        self.check_list(self.helper.ok(["cities", "pin", city["id"], str(pinned).lower()]))

    def remove(self) -> None:
        city = self.random.choice(self.cities)
        self.cities.remove(city)
        self.removed.append(city["id"])
        self.check_list(self.helper.ok(["cities", "remove", city["id"]]))

    def move(self) -> None:
        city = self.random.choice(self.cities)
        others = [other for other in self.cities if other is not city]
        self.cities.remove(city)
        if self.random.random() < 0.5:
            self.cities.append(city)
            answer = self.helper.ok(["cities", "move", city["id"], "--last"])
        else:
            target = self.random.choice(others)
            self.cities.insert(self.cities.index(target), city)
            answer = self.helper.ok(["cities", "move", city["id"], "--before", target["id"]])
        self.check_list(answer)

    def read(self) -> None:
        command = self.random.choice(["status", "list", "settings", "search"])
        if command == "status":
            if not isinstance(self.helper.ok(["status"]), dict):
                raise Failure("status answer is not an object")
        elif command == "list":
            self.check_list(self.helper.ok(["cities", "list"]))
        elif command == "settings":
            settings = self.helper.ok(["settings", "get"])
            if not isinstance(settings, dict) or len(settings) != 12:
                raise Failure(f"settings get: {settings}")
        elif self.helper.ok(["cities", "search", "paris"]) != self.search_answer:
            raise Failure("cities search paris answered differently under load")


def wait_until_ready(app: subprocess.Popen, helper: Helper) -> None:
    deadline = time.monotonic() + READY_SECONDS
    while time.monotonic() < deadline:
        if app.poll() is not None:
            raise Failure(f"the app ended with {app.returncode} before it was ready")
        if helper.run(["status"]).returncode == 0:
            helper.latencies.clear()
            return
        time.sleep(0.05)
    raise Failure("the app did not answer status in time")


def check_final_list(listed: list, workers: list) -> None:
    expected = [SEEDED_CITY] + [(c["timeZone"], c["nickname"], c["pinned"])
                                for worker in workers for c in worker.cities]
    if sorted(map(key, listed), key=repr) != sorted(expected, key=repr):
        raise Failure(f"final list has {len(listed)} cities, expected {len(expected)}: "
                      f"{sorted(set(map(key, listed)) ^ set(expected), key=repr)}")
    for worker in workers:
        worker.check_list(listed)


def percentile(values: list, share: float) -> float:
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def run_round(helper: Helper, tag: str, options, search_answer) -> tuple:
    """All workers at once; answers the workers (their expected cities), the latencies of their
    helper calls and the wall time."""
    helper.latencies.clear()
    workers = [Worker(tag, n, helper, options.commands, search_answer)
               for n in range(1, options.workers + 1)]
    threads = [threading.Thread(target=worker.run) for worker in workers]
    started = time.perf_counter()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    elapsed = time.perf_counter() - started
    latencies = list(helper.latencies)
    errors = [worker.error for worker in workers if worker.error]
    if errors:
        raise Failure("; ".join(errors))
    check_final_list(helper.ok(["cities", "list"]), workers)
    return workers, latencies, elapsed


def start_app(bundle: pathlib.Path, env: dict, root: pathlib.Path) -> subprocess.Popen:
    """The bundle's app in `env`, its output in files under `root`."""
    with open(root / "app.stdout", "w") as out, open(root / "app.stderr", "w") as err:
        return subprocess.Popen([str(bundle / "Contents" / "MacOS" / "Quorvel")], env=env,
                                stdin=subprocess.DEVNULL, stdout=out, stderr=err)


def stop_app(app: subprocess.Popen) -> None:
    app.send_signal(signal.SIGTERM)
    try:
        app.wait(timeout=5)
    except subprocess.TimeoutExpired:
        app.kill()
        app.wait()


def bench_parser(description: str) -> argparse.ArgumentParser:
    """A command line with --bundle, the build's bundle unless told otherwise."""
    parser = argparse.ArgumentParser(description=description,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bundle", default=str(
        pathlib.Path(__file__).resolve().parents[2] / "build" / "Quorvel.app"))
    return parser


def settled_rss_mb(app: subprocess.Popen) -> float:
    time.sleep(0.5)
    if app.poll() is not None:
        raise Failure(f"the app ended with {app.returncode}")
    return vm_rss_kb(app.pid) / 1024


def load(bundle: pathlib.Path, root: pathlib.Path, options) -> None:
    env = environment(root)
    helper = Helper(bundle / "Contents" / "Helpers" / "quorvel", env)
    app = start_app(bundle, env, root)
    try:
        wait_until_ready(app, helper)
        search_answer = helper.ok(["cities", "search", "paris"])
        if {"city": "Paris", "timeZone": "Europe/Paris"} not in search_answer:
            raise Failure(f"cities search paris: {search_answer}")
        if list(map(key, helper.ok(["cities", "list"]))) != [SEEDED_CITY]:
            raise Failure("a fresh app does not start with the seeded city alone")
        fresh = settled_rss_mb(app)

        # Each stored city costs the app memory it keeps (its menu rows, the allocator's high
        # water mark), so the same load first brings the app to its working size; the measured
        # round then shows what the channel itself keeps.
        warm_up, _, _ = run_round(helper, "u", options, search_answer)
        for worker in warm_up:
            for city in worker.cities:
                helper.ok(["cities", "remove", city["id"]])
        if list(map(key, helper.ok(["cities", "list"]))) != [SEEDED_CITY]:
            raise Failure("the warm-up cities were not all removed")
        before = settled_rss_mb(app)

        workers, latencies, elapsed = run_round(helper, "w", options, search_answer)
        after = settled_rss_mb(app)

        cities = 1 + sum(len(worker.cities) for worker in workers)
        print(f"{options.workers} helpers x {options.commands} commands = {len(latencies)} "
              f"calls, all answers correct, final list {cities} cities as expected")
        print(f"throughput {len(latencies) / elapsed:.0f} commands/s ({elapsed:.2f} s)")
        print(f"helper call latency median {statistics.median(latencies) * 1000:.1f} ms, "
              f"p95 {percentile(latencies, 0.95) * 1000:.1f} ms")
        growth = after - before
        print(f"app VmRSS fresh {fresh:.1f} MB, before {before:.1f} MB (after a warm-up round), "
              f"after {after:.1f} MB: growth {growth:+.1f} MB, limit {options.memory_slack_mb} MB")
        if growth > options.memory_slack_mb:
            raise Failure("the app's memory grew beyond the limit")
    finally:
        stop_app(app)


def main() -> None:
    parser = bench_parser(__doc__)
    parser.add_argument("--workers", type=int, default=20)
    parser.add_argument("--commands", type=int, default=50)
    parser.add_argument("--memory-slack-mb", type=float, default=5)
    options = parser.parse_args()

    root = pathlib.Path(tempfile.mkdtemp(prefix="quorvel-channel-load-"))
    try:
        load(pathlib.Path(options.bundle).resolve(), root, options)
    except Failure as failure:
        log = root / "app.stderr"
        tail = "".join(log.read_text().splitlines(True)[-10:]) if log.exists() else ""
        sys.exit(f"FAILED: {failure}" + (f"\napp stderr (last lines):\n{tail}" if tail else ""))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Measures the real app from the bundle with a large saved list, started as a user without a
display would start it (offscreen, no session bus, fresh home, config and runtime folders), the
list written into the settings file beforehand:

  ready         launch to the first `quorvel status` that succeeds, goal <= 1 s
  add           round trip of `quorvel cities add` (helper start to exit), goal <= 50 ms
  settings      `quorvel app settings` (the Cities tab with every city) until the app answers the
                next `status`, less a plain `status`: what opening the window costs the app
  memory        resident memory (VmRSS) once ready and after the adds, goal <= 80 MB

With --nickname-mb the first city carries a nickname of that many megabytes and is pinned, so the
panel text and the list window meet it.

Usage: bench/App/measure_scale.py [--build DIR] [--cities N] [--pinned N] [--adds N]
                                  [--nickname-mb MB]
"""
import argparse
import os
import pathlib
import plistlib
import statistics
import subprocess
import sys
import tempfile
import time
import uuid

from measure_app import environment, stop

ZONES = ["Europe/Paris", "Asia/Tokyo", "America/New_York", "Australia/Sydney", "Africa/Cairo",
         "America/Sao_Paulo", "Asia/Kolkata", "Europe/Berlin", "Pacific/Auckland", "UTC",
         "Europe/London", "America/Los_Angeles", "Asia/Singapore", "Europe/Oslo"]
READY_SECONDS = 120


def write_cities(config: pathlib.Path, count: int, pinned: int, nickname_mb: float) -> None:
    cities = []
    for index in range(count):
        city = {"id": str(uuid.uuid4()).upper(), "identifier": ZONES[index % len(ZONES)],
                "isPinned": index < pinned}
        if index >= len(ZONES):
            city["customLabel"] = f"City {index}"
        cities.append(city)
    if nickname_mb and cities:
        cities[0]["customLabel"] = "Huge " * int(nickname_mb * 1024 * 1024 / 5)
        cities[0]["isPinned"] = True
    domain = {
        "quorvel.seeded": True,
        "quorvel.zones": plistlib.dumps(cities, fmt=plistlib.FMT_BINARY),
    }
    folder = config / "quorvel"
    folder.mkdir(mode=0o700)
    (folder / "dev.tessom.quorvel.plist").write_bytes(
        plistlib.dumps(domain, fmt=plistlib.FMT_BINARY))


def vm_rss_mb(pid: int) -> float:
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0


def helper_ms(helper: pathlib.Path, env: dict, arguments: list) -> tuple:
    started = time.perf_counter()
    result = subprocess.run([str(helper), *arguments], env=env, capture_output=True, text=True,
                            timeout=60)
    return (time.perf_counter() - started) * 1000, result


def wait_until_ready(app: subprocess.Popen, helper: pathlib.Path, env: dict,
                     started: float) -> float:
    while time.monotonic() - started < READY_SECONDS:
        if app.poll() is not None:
            sys.exit(f"the app ended with status {app.returncode} before answering")
        _, result = helper_ms(helper, env, ["status"])
        if result.returncode == 0:
            return (time.monotonic() - started) * 1000
        time.sleep(0.005)
    sys.exit(f"the app did not answer status within {READY_SECONDS} s")


def ok(result: subprocess.CompletedProcess, what: str) -> None:
    if result.returncode != 0:
        sys.exit(f"{what} failed: {result.returncode} {result.stderr.strip()!r}")


def measure(bundle: pathlib.Path, options) -> None:
    app_path = bundle / "Contents/MacOS/Quorvel"
    helper = bundle / "Contents/Helpers/quorvel"
    with tempfile.TemporaryDirectory(prefix="quorvel-scale-") as root:
        env = environment(pathlib.Path(root))
        write_cities(pathlib.Path(env["XDG_CONFIG_HOME"]), options.cities, options.pinned,
                     options.nickname_mb)
        started = time.monotonic()
        app = subprocess.Popen([str(app_path)], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        try:
            ready = wait_until_ready(app, helper, env, started)
            time.sleep(1)
            rss_ready = vm_rss_mb(app.pid)
            adds = []
            for step in range(options.adds):
                elapsed, result = helper_ms(helper, env, ["cities", "add", ZONES[step % len(ZONES)],
                                                          "--nickname", f"Added {step}"])
                ok(result, "cities add")
                adds.append(elapsed)
            plain, result = helper_ms(helper, env, ["status"])
            ok(result, "status")
            opened, result = helper_ms(helper, env, ["app", "settings", "Cities"])
            ok(result, "app settings")
            answered, result = helper_ms(helper, env, ["status"])
            ok(result, "status after opening settings")
            time.sleep(1)
            rss_after = vm_rss_mb(app.pid)
        finally:
            stop(app)
    print(f"machine load average: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
    print(f"{options.cities} saved cities, {options.pinned} pinned"
          + (f", a {options.nickname_mb} MB nickname" if options.nickname_mb else ""))
    print(f"launch to serving status: {ready:.0f} ms (goal <= 1000 ms)")
    print(f"cities add round trip: median {statistics.median(adds):.1f} ms, "
          f"max {max(adds):.1f} ms over {len(adds)} adds (goal <= 50 ms)")
    print(f"opening the settings window's Cities tab: {opened + answered - 2 * plain:.0f} ms "
          f"beyond two plain status calls of {plain:.0f} ms")
    print(f"resident memory: {rss_ready:.1f} MB once ready, {rss_after:.1f} MB after the adds "
          f"and the settings window (goal <= 80 MB)")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(pathlib.Path(__file__).resolve().parents[2] / "build"))
    parser.add_argument("--cities", type=int, default=10000)
    parser.add_argument("--pinned", type=int, default=5)
    parser.add_argument("--adds", type=int, default=20)
    parser.add_argument("--nickname-mb", type=float, default=0)
    options = parser.parse_args()
    bundle = pathlib.Path(options.build) / "Quorvel.app"
    if not (bundle / "Contents/MacOS/Quorvel").exists():
        sys.exit(f"no app in {bundle}; build first")
    measure(bundle, options)


if __name__ == "__main__":
    main()

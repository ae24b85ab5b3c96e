#!/usr/bin/env python3
"""Starts the real app from the bundle twice at once (as launch at login and a click, or a double
click, would), with fresh home, config and runtime folders each trial, and reports:

  instances    how many apps were left running once both launches settled (goal: always exactly 1)
  reached      trials in which the running app answered the other launch by showing its settings
               window (QUORVEL_TRACE_STARTUP=1 reports "settings-shown"); goal: every trial

A launch has settled when it reported its status item (it runs) or ended. Run it under load to
widen the window between the two launches' checks, e.g.:

  stress -c 8 & bench/App/measure_launches.py --trials 100; kill %1

Usage: bench/App/measure_launches.py [--build DIR] [--trials N]
"""
import argparse
import collections
import os
import pathlib
import subprocess
import sys
import tempfile
import threading

from measure_app import environment, stop

# How long the running app may take to answer the other launch before the trial counts it as not
# reached; far beyond what an answer takes on a loaded machine.
ANSWER_SECONDS = 30


class Launch:
    """One start of the app and the trace events it has reported so far."""

    def __init__(self, app: pathlib.Path, env: dict):
        self.process = subprocess.Popen([str(app)], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.events = set()
        self.ended = False
        self.changed = threading.Condition()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self) -> None:
        for line in self.process.stdout:
            with self.changed:
                self.events.add(line.split()[0] if line.split() else "")
                self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def wait_for(self, event: str, timeout=None) -> bool:
        """True once the launch reported `event`; False when it ended or the time ran out first."""
        with self.changed:
            self.changed.wait_for(lambda: event in self.events or self.ended, timeout)
            return event in self.events


def trial(app: pathlib.Path) -> tuple:
    with tempfile.TemporaryDirectory(prefix="quorvel-bench-") as root:
        env = environment(pathlib.Path(root))
        launches = [Launch(app, env), Launch(app, env)]
        try:
            # A launch has settled when it runs as the app or ended.
            running = [each for each in launches if each.wait_for("status-item-shown")]
            reached = len(running) == 1 and running[0].wait_for("settings-shown", ANSWER_SECONDS)
            return len(running), reached
        finally:
            for each in launches:
                if each.process.poll() is None:
                    stop(each.process)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(pathlib.Path(__file__).resolve().parents[2] / "build"))
    parser.add_argument("--trials", type=int, default=100)
    arguments = parser.parse_args()
    app = pathlib.Path(arguments.build) / "Quorvel.app/Contents/MacOS/Quorvel"
    if not app.exists():
        sys.exit(f"no app at {app}; build first")
    instances = collections.Counter()
    reached = 0
    for _ in range(arguments.trials):
        running, answer = trial(app)
        instances[running] += 1
        reached += answer
    print(f"machine load average: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
    spread = ", ".join(f"{count} running: {instances[count]}" for count in sorted(instances))
    print(f"two launches at once x {arguments.trials}: apps left running per trial: {spread} "
          f"(goal: 1 running in every trial)")
    print(f"the running app answered the other launch in {reached} of {arguments.trials} trials "
          f"(goal: all)")


if __name__ == "__main__":
    main()

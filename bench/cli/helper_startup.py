#!/usr/bin/env python3
"""How fast the two helpers start and answer, each against the system's own tools, run by run.

Against the real app from the bundle (its own home, config and runtime folders, no display):

  quorvel status            against /bin/true                      goal <= 1.5 x
  quorvel-mcp initialize    against `cat` echoing the same line    goal <= 1.3 x
  tools/call app_status     against one `quorvel status`           goal <= 1.5 x
  (in a running quorvel-mcp)

The two sides of each pair run alternately in this one process, so load on the machine falls on
both alike; the medians and their ratio are printed. The helpers are started with a trimmed
environment (HOME and PATH only), as MCP clients start them.

Usage: bench/cli/helper_startup.py [--bundle DIR] [--runs N]
"""
import json
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from channel_load import (Failure, Helper, bench_parser, environment, start_app, stop_app,
                          wait_until_ready)

INITIALIZE = json.dumps({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {
    "protocolVersion": "2025-06-18", "capabilities": {},
    "clientInfo": {"name": "bench", "version": "1"}}}) + "\n"


def timed_run(argv: list, env: dict, stdin_text: str = None) -> float:
    """Seconds from start to exit; with stdin_text, to the first line of its answer."""
    started = time.perf_counter()
    process = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE if stdin_text else
                               subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    if stdin_text:
        process.stdin.write(stdin_text.encode())
        process.stdin.flush()
        line = process.stdout.readline()
        elapsed = time.perf_counter() - started
        process.stdin.close()
        process.stdout.read()
        if process.wait() != 0 or not line:
            raise Failure(f"{argv[0]} gave no answer")
        return elapsed
    process.stdout.read()
    if process.wait() != 0:
        raise Failure(f"{argv[0]} failed")
    return time.perf_counter() - started


class Server:
    """One quorvel-mcp, initialized, answering tool calls."""

    def __init__(self, program: str, env: dict):
        self.process = subprocess.Popen([program], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.next_id = 1
        self.call("initialize", json.loads(INITIALIZE)["params"])
        self.send({"jsonrpc": "2.0", "method": "notifications/initialized"})

    def send(self, message: dict) -> None:
        self.process.stdin.write((json.dumps(message) + "\n").encode())
        self.process.stdin.flush()

    def call(self, method: str, params: dict) -> dict:
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        answer = json.loads(self.process.stdout.readline())
        if "result" not in answer or answer["result"].get("isError"):
            raise Failure(f"{method}: {answer}")
        return answer

    def close(self) -> None:
        self.process.stdin.close()
        self.process.wait(timeout=30)


def paired(name: str, goal: float, runs: int, ours, reference) -> bool:
    mine, theirs = [], []
    for _ in range(runs):
        mine.append(ours())
        theirs.append(reference())
    ratio = statistics.median(mine) / statistics.median(theirs)
    verdict = "met" if ratio <= goal else "NOT met"
    print(f"{name}: median {statistics.median(mine) * 1000:.2f} ms against "
          f"{statistics.median(theirs) * 1000:.2f} ms = {ratio:.2f} x (goal <= {goal} x: {verdict})")
    return ratio <= goal


def measure(bundle: pathlib.Path, root: pathlib.Path, runs: int) -> None:
    app_env = environment(root)
    helpers = bundle / "Contents" / "Helpers"
    # As trimmed as an MCP client's environment, but for the app's private runtime folder, which
    # the helpers could not find otherwise.
    trimmed = {"HOME": app_env["HOME"], "PATH": app_env["PATH"],
               "XDG_RUNTIME_DIR": app_env["XDG_RUNTIME_DIR"]}
    app = start_app(bundle, app_env, root)
    try:
        wait_until_ready(app, Helper(helpers / "quorvel", app_env))
        status = [str(helpers / "quorvel"), "status"]
        true = shutil.which("true")
        cat = shutil.which("cat")
        paired("quorvel status vs /bin/true", 1.5, runs,
               lambda: timed_run(status, trimmed), lambda: timed_run([true], trimmed))
        paired("quorvel-mcp initialize vs cat", 1.3, runs,
               lambda: timed_run([str(helpers / "quorvel-mcp")], trimmed, INITIALIZE),
               lambda: timed_run([cat], trimmed, INITIALIZE))
        server = Server(str(helpers / "quorvel-mcp"), trimmed)
        try:
            call = {"name": "app_status", "arguments": {}}

            def tool_call():
                started = time.perf_counter()
                server.call("tools/call", call)
                return time.perf_counter() - started

            paired("tools/call app_status vs quorvel status", 1.5, runs, tool_call,
                   lambda: timed_run(status, trimmed))
        finally:
            server.close()
    finally:
        stop_app(app)


def main() -> None:
    parser = bench_parser(__doc__)
    parser.add_argument("--runs", type=int, default=200)
    options = parser.parse_args()
    root = pathlib.Path(tempfile.mkdtemp(prefix="quorvel-helper-startup-"))
    try:
        measure(pathlib.Path(options.bundle).resolve(), root, options.runs)
    except Failure as failure:
        sys.exit(f"FAILED: {failure}")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Many tool calls from one MCP client at once: quorvel-mcp against the real app from the bundle.

Two rounds, each against a fresh app (its own home, config and runtime folders, no display), so
both start from the same city list:

  serial   the client sends one `cities_add`, waits for its answer, sends the next
  burst    the client sends every `cities_add` at once (a writer thread; a reader thread takes
           the answers as they come)

For each round: every call answered without error, the answers in the order the calls were
sent, the cities listed in that order afterwards (each call adds a city with its own nickname),
calls per second from the first call sent to the last answer, and the server's resident memory
(VmRSS at the end and its peak VmHWM).

Usage: bench/mcp-server/call_burst.py [--bundle DIR] [--calls N]
"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "cli"))
from channel_load import (Failure, Helper, bench_parser, environment, start_app,  # noqa: E402
                          stop_app, wait_until_ready)

INITIALIZE = {"protocolVersion": "2025-06-18", "capabilities": {},
              "clientInfo": {"name": "bench", "version": "1"}}


def add_call(number: int) -> dict:
    return {"jsonrpc": "2.0", "id": number, "method": "tools/call",
            "params": {"name": "cities_add",
                       "arguments": {"time_zone": "Asia/Tokyo", "nickname": f"c{number:05d}"}}}


def memory_kb(pid: int) -> dict:
    fields = {}
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        name, _, value = line.partition(":")
        if name in ("VmRSS", "VmHWM"):
            fields[name] = int(value.split()[0])
    return fields


class Server:
    """One quorvel-mcp from the bundle, initialized, on pipes."""

    def __init__(self, program: pathlib.Path, env: dict):
        self.process = subprocess.Popen([str(program)], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.send({"jsonrpc": "2.0", "id": 0, "method": "initialize", "params": INITIALIZE})
        self.receive()
        self.send({"jsonrpc": "2.0", "method": "notifications/initialized"})

    def send(self, message: dict) -> None:
        self.process.stdin.write((json.dumps(message) + "\n").encode())
        self.process.stdin.flush()

    def receive(self) -> dict:
        line = self.process.stdout.readline()
        if not line:
            raise Failure("the server closed its output")
        return json.loads(line)

    def close(self) -> None:
        self.process.stdin.close()
        if self.process.wait(timeout=60) != 0:
            raise Failure(f"the server ended with {self.process.returncode}")


def serial_round(server: Server, calls: int) -> list:
    answers = []
    for number in range(1, calls + 1):
        server.send(add_call(number))
        answers.append(server.receive())
    return answers


def burst_round(server: Server, calls: int) -> list:
    lines = "".join(json.dumps(add_call(number)) + "\n" for number in range(1, calls + 1))

    def write() -> None:
        server.process.stdin.write(lines.encode())
        server.process.stdin.flush()

    writer = threading.Thread(target=write)
    writer.start()
    answers = [server.receive() for _ in range(calls)]
    writer.join()
    return answers


def check(answers: list, listed: list, calls: int) -> tuple:
    """Whether the answers and the listed cities came in the order the calls were sent."""
    failed = [answer for answer in answers if "result" not in answer or
              answer["result"].get("isError")]
    if failed:
        raise Failure(f"{len(failed)} calls failed, first: {failed[0]}")
    if sorted(answer["id"] for answer in answers) != list(range(1, calls + 1)):
        raise Failure("not every call was answered once")
    added = [city["nickname"] for city in listed if (city.get("nickname") or "").startswith("c")]
    if sorted(added) != [f"c{number:05d}" for number in range(1, calls + 1)]:
        raise Failure(f"{len(added)} cities added for {calls} calls")
    answered_in_order = [answer["id"] for answer in answers] == list(range(1, calls + 1))
    return answered_in_order, added == sorted(added)


def run_round(name: str, bundle: pathlib.Path, calls: int, send_calls) -> None:
    root = pathlib.Path(tempfile.mkdtemp(prefix=f"quorvel-call-burst-{name}-"))
    try:
        env = environment(root)
        helpers = bundle / "Contents" / "Helpers"
        helper = Helper(helpers / "quorvel", env)
        app = start_app(bundle, env, root)
        try:
            wait_until_ready(app, helper)
            # As trimmed as an MCP client's environment, but for the app's runtime folder.
            trimmed = {key: env[key] for key in ("HOME", "PATH", "XDG_RUNTIME_DIR")}
            server = Server(helpers / "quorvel-mcp", trimmed)
            started = time.perf_counter()
            answers = send_calls(server, calls)
            elapsed = time.perf_counter() - started
            memory = memory_kb(server.process.pid)
            server.close()
            answered_in_order, applied_in_order = check(answers, helper.ok(["cities", "list"]),
                                                        calls)
        finally:
            stop_app(app)
        print(f"{name}: {calls} cities_add answered in {elapsed:.2f} s = "
              f"{calls / elapsed:.0f} calls/s; answers in order: {answered_in_order}; "
              f"cities added in order: {applied_in_order}; server VmRSS "
              f"{memory['VmRSS'] / 1024:.1f} MB, peak {memory['VmHWM'] / 1024:.1f} MB")
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main() -> None:
    parser = bench_parser(__doc__)
    parser.add_argument("--calls", type=int, default=1000)
    options = parser.parse_args()
    bundle = pathlib.Path(options.bundle).resolve()
    try:
        run_round("serial", bundle, options.calls, serial_round)
        run_round("burst", bundle, options.calls, burst_round)
    except Failure as failure:
        sys.exit(f"FAILED: {failure}")


if __name__ == "__main__":
    main()

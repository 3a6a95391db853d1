#!/usr/bin/python3
"""Runs every window test of a build (the ctest label "gui") ROUNDS times,
JOBS at once, and reports the runs and failures of each: a hunt for tests
that fail now and then. The log of every failed run is kept.

Usage: repeat_window_tests.py BUILD_DIR [--rounds N] [--jobs N] [--only REGEX]
                              [--logs DIR]
"""

import argparse
import concurrent.futures
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time


def window_tests(build, only):
    listing = subprocess.run(["ctest", "--test-dir", build, "-L", "gui", "--show-only=json-v1"],
                             check=True, capture_output=True, text=True)
    tests = []
    for test in json.loads(listing.stdout)["tests"]:
        if only and not re.search(only, test["name"]):
            continue
        environment = {}
        for prop in test.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                for pair in prop["value"]:
                    key, _, value = pair.partition("=")
                    environment[key] = value
        tests.append((test["name"], test["command"], environment))
    return tests


running = set()
stopping = threading.Event()


def stop_running(signum, frame):
    """Ends the runs under way (each closes its own display and buses), then the runner."""
    stopping.set()
    for process in list(running):
        process.terminate()
    sys.exit(128 + signum)


def run(test, number, logs):
    name, command, environment = test
    if stopping.is_set():
        return name, True, 0.0, None
    env = dict(os.environ, **environment)
    started = time.monotonic()
    log = os.path.join(logs, f"{name}-{number}.log")
    with open(log, "w") as output:
        process = subprocess.Popen(command, env=env, stdout=output, stderr=subprocess.STDOUT)
        running.add(process)
        try:
            returncode = process.wait(timeout=900)
        except subprocess.TimeoutExpired:
            process.terminate()
            returncode = process.wait()
        finally:
            running.discard(process)
    seconds = time.monotonic() - started
    if returncode == 0:
        os.remove(log)
        log = None
    return name, returncode == 0, seconds, log


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--only")
    parser.add_argument("--logs")
    options = parser.parse_args()
    signal.signal(signal.SIGTERM, stop_running)
    logs = options.logs or tempfile.mkdtemp(prefix="tavrune-window-runs-")
    os.makedirs(logs, exist_ok=True)

    tests = window_tests(options.build, options.only)
    runs = {name: [0, 0, 0.0] for name, _, _ in tests}
    failed_logs = []
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        # Round by round, so that every test meets every other one running beside it.
        jobs = [pool.submit(run, test, number, logs)
                for number in range(1, options.rounds + 1) for test in tests]
        for job in concurrent.futures.as_completed(jobs):
            name, passed, seconds, log = job.result()
            runs[name][0] += 1
            runs[name][2] += seconds
            if not passed:
                runs[name][1] += 1
                failed_logs.append(log)
                print(f"FAILED {name}: {log}", flush=True)

    total = sum(count for count, _, _ in runs.values())
    failures = sum(failed for _, failed, _ in runs.values())
    for name, (count, failed, seconds) in runs.items():
        print(f"{name}: {count} runs, {failed} failed, {seconds / max(count, 1):.1f} s a run")
    print(f"all window tests: {total} runs, {failures} failed; logs of failures in {logs}")
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

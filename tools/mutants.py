#!/usr/bin/env python3
"""Planted faults: how many plausible mistakes would the test suite catch?

Our own small runner, because no maintained C++ mutation tool is packaged in
Debian. Each row of the fault table (tools/mutants/faults.tsv) names a file,
an exact piece of its text and a faulty replacement: the mistake a reviewer
expects someone to make. Every fault is applied alone to a copy of the tree
(never to the tree itself), the copy is rebuilt incrementally, and the tests
run, each in a process of its own: first the tests of the fault's own room
(stopping at the first failure), then, only when those all passed, the
whole suite. A test that fails and then passes when run again alone failed
for a busy machine, not for the fault: it is left out, named in the report,
and the run goes on. The report says, for each fault, which test caught
it, or that it slipped through.

A row marked "equivalent: reason" models a change that cannot alter
anything anyone can observe; it is still run, and it is reported as
equivalent when it passes (as caught, with a warning, when it does not,
since the reason is then wrong). A row whose text is no longer in its file
exactly once is reported as stale, so the table follows the code.

Table format, tab separated, '#' starts a comment line:
    file <TAB> exact text <TAB> replacement <TAB> the mistake [<TAB> equivalent: reason]
In the text and the replacement, \\n stands for a new line and \\t for a tab.

    tools/mutants.py                     every fault of the table
    tools/mutants.py --only 3,7          faults 3 and 7 (numbered from 1)
    tools/mutants.py --without REGEX     the suite without some tests (what
                                         was caught before they were written)
    tools/mutants.py --build CMD --tests CMD --table T --source DIR
                                         a project of its own: CMD runs in the
                                         copy; the tests fail by exit status
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SKIP_DIRS = {".git", "build", "build-asan", "build-coverage", "build-mutants"}


def unescape(text):
    return text.replace("\\n", "\n").replace("\\t", "\t")


def read_table(path):
    faults = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) < 4:
                sys.exit(f"{path}:{number}: needs file, text, replacement and the mistake, tab separated")
            equivalent = ""
            if len(cols) > 4 and cols[4].startswith("equivalent:"):
                equivalent = cols[4][len("equivalent:"):].strip()
            faults.append({"line": number, "file": cols[0], "find": unescape(cols[1]),
                           "replace": unescape(cols[2]), "mistake": cols[3], "equivalent": equivalent})
    return faults


def copy_tree(source, work):
    """Brings the copy up to date with the source, leaving its build alone.
    Files are copied only when they differ, so the build stays incremental."""
    for folder, dirs, files in os.walk(source):
        rel = os.path.relpath(folder, source)
        dirs[:] = [d for d in dirs if not (rel == "." and (d in SKIP_DIRS or d.startswith("build-")))]
        target = os.path.join(work, rel)
        os.makedirs(target, exist_ok=True)
        for name in files:
            src, dst = os.path.join(folder, name), os.path.join(target, name)
            if os.path.islink(src):
                continue
            if os.path.exists(dst) and same_file(src, dst):
                continue
            # A fresh time stamp, not the source's: a file put back over a
            # fault left by a run that was stopped must be seen as newer
            # than the objects built from the fault.
            shutil.copyfile(src, dst)
            shutil.copymode(src, dst)


def same_file(a, b):
    if os.path.getsize(a) != os.path.getsize(b):
        return False
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def run(cmd, cwd, log, timeout):
    with open(log, "w") as out:
        try:
            p = subprocess.run(cmd, cwd=cwd, shell=isinstance(cmd, str), stdout=out,
                               stderr=subprocess.STDOUT, timeout=timeout)
            return p.returncode
        except subprocess.TimeoutExpired:
            out.write(f"\n(timed out after {timeout} s)\n")
            return 124


# ---- the game's own build and tests ---------------------------------------

def room_suites(work, path):
    """The test suites written in the tests folder of a file's room (for
    kit/files/wav.cpp: tests/kit/files/), or of its parent rooms when that
    folder has none."""
    room = os.path.dirname(path)
    while room:
        folder = os.path.join(work, "tests", room)
        suites = set()
        if os.path.isdir(folder):
            for dirpath, _, files in os.walk(folder):
                for name in files:
                    if name.endswith(".cpp"):
                        with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                            suites.update(re.findall(r"^\s*TEST(?:_F|_P)?\(\s*(\w+)\s*,", f.read(), re.M))
        if suites:
            return sorted(suites)
        room = os.path.dirname(room)
    return []


def failed_ctest(log):
    with open(log, encoding="utf-8", errors="replace") as f:
        text = f.read()
    m = re.search(r"The following tests FAILED:\s*\n\s*\d+ - (\S+)", text)
    return m.group(1) if m else "(ctest failed)"


class GameProject:
    def __init__(self, work, jobs, without=""):
        self.work, self.jobs, self.without = work, jobs, without
        self.flaky = []  # of the last fault: tests that failed once and then passed
        self.build_dir = os.path.join(work, "build")

    def build(self, log):
        env_cmd = (f"cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTORVEL_TESTS=ON"
                   f" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null"
                   f" && cmake --build build -j{self.jobs} --target torvel torvel_tests")
        return run(env_cmd, self.work, log, 3600) == 0

    def test(self, fault, log):
        """None when every test passed, else the name of the first that failed.
        ctest runs each test in a process of its own: in one shared process a
        window test's settings would carry into the next and fail it, which
        would be counted as a catch the fault did not make."""
        self.flaky = []
        suites = room_suites(self.work, fault["file"])
        if suites:
            # Parameterised suites are listed by ctest as Prefix/Suite.Name/param.
            room = r"^([A-Za-z0-9_]+/)?(" + "|".join(suites) + r")\."
            caught = self.stage(["-R", room], log)
            if caught:
                return caught
        return self.stage([], log)

    def stage(self, chosen, log):
        """Runs the chosen tests; the name of a test that failed twice, alone
        the second time. A test that passes when run again alone failed for
        the busy machine (a window test's timing), not for the fault: it is
        left out and the stage goes on."""
        while True:
            left_out = [self.without] if self.without else []
            left_out += ["^" + re.escape(name) + "$" for name in self.flaky]
            ctest = ["ctest", "-j", str(self.jobs), "--stop-on-failure", "--output-on-failure"] + chosen
            if left_out:
                ctest += ["-E", "|".join(left_out)]
            if run(ctest, self.build_dir, log, 1800) == 0:
                return None
            name = failed_ctest(log)
            if name.startswith("("):
                return name
            if run(["ctest", "--output-on-failure", "-R", "^" + re.escape(name) + "$"], self.build_dir,
                   log + ".again", 900) != 0:
                return name
            self.flaky.append(name)


class OwnProject:
    """A project with build and test commands of its own (the runner's own check)."""
    def __init__(self, work, build_cmd, test_cmd):
        self.work, self.build_cmd, self.test_cmd = work, build_cmd, test_cmd

    def build(self, log):
        return run(self.build_cmd, self.work, log, 600) == 0

    def test(self, fault, log):
        return None if run(self.test_cmd, self.work, log, 600) == 0 else "the tests command"


# ---- the pass ------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--source", default=ROOT)
    ap.add_argument("--table", default=os.path.join(HERE, "mutants", "faults.tsv"))
    ap.add_argument("--work", default=None, help="the copy (default: SOURCE/build-mutants)")
    ap.add_argument("--only", default="", help="fault numbers, comma separated")
    ap.add_argument("--build", default=None)
    ap.add_argument("--tests", default=None)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--without", default="",
                    help="leave out the tests matching this ctest regex (the suite as it was before them)")
    ap.add_argument("--report", default=None, help="also write the report to this file")
    args = ap.parse_args()
    # Stopped from outside, the pass still puts the fault's file back.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

    source = os.path.abspath(args.source)
    work = os.path.abspath(args.work or os.path.join(source, "build-mutants"))
    faults = read_table(args.table)
    chosen = {int(n) for n in args.only.split(",") if n.strip()}
    os.makedirs(work, exist_ok=True)
    logs = os.path.join(work, "mutant-logs")
    os.makedirs(logs, exist_ok=True)
    os.environ.setdefault("CCACHE_BASEDIR", work)

    copy_tree(source, work)
    if args.build:
        project = OwnProject(work, args.build, args.tests)
    else:
        project = GameProject(work, args.jobs, args.without)
    print(f"planted faults: {len(faults)} in {args.table}; copy in {work}", flush=True)
    if not project.build(os.path.join(logs, "base-build.log")):
        sys.exit("the unchanged copy does not build; see " + os.path.join(logs, "base-build.log"))

    results = []
    for number, fault in enumerate(faults, 1):
        if chosen and number not in chosen:
            continue
        path = os.path.join(work, fault["file"])
        started = time.time()
        try:
            with open(path, encoding="utf-8") as f:
                original = f.read()
        except OSError:
            original = ""
        count = original.count(fault["find"])
        if count != 1:
            verdict, by = "stale", f"text found {count} times in {fault['file']}"
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original.replace(fault["find"], fault["replace"], 1))
            try:
                log = os.path.join(logs, f"fault-{number:03d}.log")
                if not project.build(log):
                    verdict, by = "unbuilt", "does not compile; see " + log
                else:
                    failed = project.test(fault, log)
                    if failed is None:
                        verdict, by = ("equivalent", fault["equivalent"]) if fault["equivalent"] else ("SLIPPED", "")
                    else:
                        verdict, by = "caught", failed
                        if fault["equivalent"]:
                            by += " (marked equivalent, yet a test sees it: the reason is wrong)"
            finally:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(original)
        flaky = getattr(project, "flaky", [])
        if flaky and verdict not in ("stale", "unbuilt"):
            by += (" " if by else "") + "(failed once, then passed alone: " + ", ".join(flaky) + ")"
        results.append((number, fault, verdict, by))
        print(f"{number:3d} {verdict:10s} {fault['file']}: {fault['mistake']}"
              + (f"  <- {by}" if by else "") + f"  [{time.time() - started:.0f} s]", flush=True)

    if not args.build:
        project.build(os.path.join(logs, "restore-build.log"))  # leave the copy's build unchanged

    counts = {}
    for _, _, verdict, _ in results:
        counts[verdict] = counts.get(verdict, 0) + 1
    summary = ", ".join(f"{counts.get(k, 0)} {k.lower()}" for k in ("caught", "SLIPPED", "equivalent")) + \
        "".join(f", {counts[k]} {k}" for k in ("stale", "unbuilt") if k in counts)
    lines = [f"{n:3d} {v:10s} {f['file']}: {f['mistake']}" + (f"  <- {b}" if b else "") for n, f, v, b in results]
    print("\n" + summary)
    if args.report:
        with open(args.report, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n\n" + summary + "\n")
    sys.exit(1 if counts.get("stale") or counts.get("unbuilt") else 0)


if __name__ == "__main__":
    main()

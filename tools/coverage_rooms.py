#!/usr/bin/env python3
"""Line and branch coverage per room (the folder a file sits in) and per file,
from gcovr's JSON summary: prints the rooms, writes the files to a text file.
    tools/coverage_rooms.py SUMMARY.json FILES.txt
"""
import json
import os
import sys


def percent(covered, total):
    return f"{100.0 * covered / total:5.1f} %" if total else "    - "


def row(name, c):
    return (f"{name:44s} {percent(c[0], c[1])} of {c[1]:6d} lines   "
            f"{percent(c[2], c[3])} of {c[3]:6d} branches")


def main():
    summary, files_out = sys.argv[1], sys.argv[2]
    with open(summary, encoding="utf-8") as f:
        files = json.load(f)["files"]
    rooms, lines = {}, []
    total = [0, 0, 0, 0]
    for entry in sorted(files, key=lambda e: e["filename"]):
        c = [entry["line_covered"], entry["line_total"], entry["branch_covered"], entry["branch_total"]]
        lines.append(row(entry["filename"], c))
        room = rooms.setdefault(os.path.dirname(entry["filename"]) + "/", [0, 0, 0, 0])
        for i in range(4):
            room[i] += c[i]
            total[i] += c[i]
    with open(files_out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    for name in sorted(rooms):
        print(row(name, rooms[name]))
    print(row("all", total))


if __name__ == "__main__":
    main()

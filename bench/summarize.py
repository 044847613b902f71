#!/usr/bin/env python3
"""Turns bench/run.sh's results (case, command, median seconds) into one Markdown table: each
case with Quillmere's time, the yardstick's, and their ratio (and the same for an older build
when one was timed beside it), then the peak memory figures."""
import sys
from collections import OrderedDict


def main():
    cases = OrderedDict()
    peaks = []
    figures = []
    for line in open(sys.argv[1]):
        case, name, value = line.rstrip("\n").split("\t")
        if case == "peak MiB":
            peaks.append((name, value))
        elif case == "figure":
            figures.append((name, value))
        else:
            cases.setdefault(case, {})[name] = float(value)

    before = any("quillmere-before" in times for times in cases.values())
    head = "| case | yardstick | its time (s) | Quillmere (s) | ratio |"
    rule = "|---|---|---:|---:|---:|"
    if before:
        head += " before (s) | ratio before |"
        rule += "---:|---:|"
    print(head)
    print(rule)
    for case, times in cases.items():
        # One row per yardstick: a copy is held against cp -r and against cp -a.
        for yardstick in (name for name in times if not name.startswith("quillmere")):
            base = times[yardstick]
            row = f"| {case} | {yardstick} | {base:.3f} | {times['quillmere']:.3f} | {times['quillmere'] / base:.2f} |"
            if before:
                old = times.get("quillmere-before")
                row += f" {old:.3f} | {old / base:.2f} |" if old else " | |"
            print(row)
    two_columns("figure", "value", figures)
    two_columns("peak memory", "MiB", peaks)


def two_columns(name, unit, rows):
    """A table of named figures, after a blank line; nothing when there are none."""
    if not rows:
        return
    print()
    print(f"| {name} | {unit} |")
    print("|---|---:|")
    for label, value in rows:
        print(f"| {label} | {value} |")


if __name__ == "__main__":
    main()

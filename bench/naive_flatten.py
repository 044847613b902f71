#!/usr/bin/env python3
"""The kind of flatten script a user would write: os.walk, then os.rename, numbering clashes
with a counter per name (without it, a tree that repeats names makes the script quadratic)."""
import os
import sys

root = sys.argv[1]
moves = []
for folder, _dirs, names in os.walk(root):
    if folder == root:
        continue
    for name in names:
        moves.append(os.path.join(folder, name))
counters = {}
for path in moves:
    name = os.path.basename(path)
    target = os.path.join(root, name)
    if os.path.lexists(target):
        base, ext = os.path.splitext(name)
        n = counters.get(name, 0)
        while os.path.lexists(target):
            n += 1
            target = os.path.join(root, f"{base} ({n}){ext}")
        counters[name] = n
    os.rename(path, target)

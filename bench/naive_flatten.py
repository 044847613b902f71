#!/usr/bin/env python3
"""The kind of flatten script a user would write: os.walk, then os.rename with numbering."""
import os
import sys

root = sys.argv[1]
moves = []
for folder, _dirs, names in os.walk(root):
    if folder == root:
        continue
    for name in names:
        moves.append(os.path.join(folder, name))
for path in moves:
    name = os.path.basename(path)
    target = os.path.join(root, name)
    base, ext = os.path.splitext(name)
    n = 0
    while os.path.lexists(target):
        n += 1
        target = os.path.join(root, f"{base} ({n}){ext}")
    os.rename(path, target)

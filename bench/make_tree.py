#!/usr/bin/env python3
"""Builds a deterministic synthetic tree for the flatten benchmark.

make_tree.py DEST [--files N] [--same-name N] [--progress]
  --files N      small files in nested folders (default 100000), names repeating across folders
  --same-name N  instead: N files all named cover.jpg, one per folder
  --unique       with --files: every name differs, so a flatten meets no clash
  --pairs N      instead: N pairs of byte-identical 16 KiB files, "a/pN.jpg" beside "b/pN.jpg" in
                 folders of their own, each pair's bytes its own
  --progress     say how far it has come on standard error, every 50,000 files
"""
import argparse
import os
import random
import sys

EXTENSIONS = [".jpg", ".png", ".mp4", ".mp3", ".pdf", ".txt", ".zip", ".dat", ".md", ".heic", ""]
STEMS = ["cover", "IMG_0001", "readme", "notes", "track01", "scan", "report", "photo", "clip", "data"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dest")
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--same-name", type=int, default=0)
    parser.add_argument("--unique", action="store_true")
    parser.add_argument("--pairs", type=int, default=0)
    parser.add_argument("--progress", action="store_true")
    args = parser.parse_args()
    rng = random.Random(20261216)
    os.makedirs(args.dest, exist_ok=True)

    if args.same_name:
        for i in range(args.same_name):
            folder = os.path.join(args.dest, f"album{i // 100:03d}", f"disc{i % 100:02d}")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "cover.jpg"), "wb") as f:
                f.write(b"x" * 16)
        return

    if args.pairs:
        for i in range(args.pairs):
            content = (f"pair {i} ".encode() * 2048)[:16384]
            for side in ("a", "b"):
                folder = os.path.join(args.dest, side, f"g{i // 100:03d}", f"h{i % 100:02d}")
                os.makedirs(folder, exist_ok=True)
                with open(os.path.join(folder, f"p{i}.jpg"), "wb") as f:
                    f.write(content)
        return

    # About 10 files per folder, folders nested up to four levels deep.
    folders_needed = max(1, args.files // 10)
    folders = []
    for i in range(folders_needed):
        depth = 1 + i % 4
        parts = [f"d{(i >> (3 * k)) % 8}_{k}" for k in range(depth)] + [f"f{i}"]
        folders.append(os.path.join(args.dest, *parts))
    for i in range(args.files):
        folder = folders[i % folders_needed]
        os.makedirs(folder, exist_ok=True)
        # Half the names come from a small pool, so clashes are frequent.
        if rng.random() < 0.5 and not args.unique:
            stem = rng.choice(STEMS)
        else:
            stem = f"file{i}"
        name = stem + rng.choice(EXTENSIONS)
        path = os.path.join(folder, name)
        if os.path.exists(path):
            path = os.path.join(folder, f"{stem}_{i}{rng.choice(EXTENSIONS)}")
        with open(path, "wb") as f:
            f.write(b"q" * rng.randint(0, 64))
        if args.progress and (i + 1) % 50000 == 0:
            print(f"  {i + 1:,} of {args.files:,} files", file=sys.stderr, flush=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""bytes_read.py COMMAND...: runs COMMAND and prints how many bytes it and its children read
through read calls (the kernel's rchar), whether from the disk or from the page cache."""
import os
import subprocess
import sys

child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
# Waited for without reaping, so its counters can still be read.
os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOWAIT)
with open(f"/proc/{child.pid}/io") as io:
    counters = dict(line.split(": ") for line in io.read().splitlines())
child.wait()
print(int(counters["rchar"]))

#!/usr/bin/env bash
# Runs a command on a throw-away copy of this machine: in a private mount namespace whose / is an
# overlay of the real one, with every change kept in a tmpfs that goes with the command. A package
# it installs, the package database it writes, anything it leaves under /usr or /etc never reach
# the machine itself. Needs root (as CI and the test command are).
#
#   throwaway_machine.sh [--keep-writable DIR]... -- COMMAND [ARG]...
#
# --keep-writable DIR  the machine's own DIR (a build folder), writable through the copy, so what
#                      the command leaves there stays; the command starts in the current folder.
# The command's exit status is passed on.
set -euo pipefail
keep=()
while (($#)); do
  case $1 in
    --keep-writable) keep+=("$(realpath "$2")"); shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
(($#)) || { echo "throwaway_machine: no command given" >&2; exit 2; }
top=$(mktemp -d)
status=0
TM_TOP=$top TM_KEEP="${keep[*]:-}" TM_CWD=$PWD unshare --mount --propagation private -- bash -c '
  set -euo pipefail
  mount -t tmpfs throwaway-machine "$TM_TOP"
  mkdir "$TM_TOP/upper" "$TM_TOP/work" "$TM_TOP/root"
  mount -t overlay throwaway-machine -o "lowerdir=/,upperdir=$TM_TOP/upper,workdir=$TM_TOP/work" "$TM_TOP/root"
  # The kernel'"'"'s own file systems and the devices are the machine'"'"'s, as in any container.
  for m in /proc /sys /dev; do mount --rbind "$m" "$TM_TOP/root$m"; done
  for k in $TM_KEEP; do mount --bind "$k" "$TM_TOP/root$k"; done
  exec chroot "$TM_TOP/root" bash -c '"'"'cd "$1" && shift && exec "$@"'"'"' throwaway-machine "$TM_CWD" "$@"
' throwaway-machine "$@" || status=$?
rmdir "$top"
exit "$status"

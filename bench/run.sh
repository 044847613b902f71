#!/usr/bin/env bash
# Times quillmere-cli against simple yardsticks on synthetic trees; prints a summary table.
#   bench/run.sh [BUILD_DIR]    (default: build; run scripts/build.sh first)
# Needs hyperfine and GNU time (installed here if missing). Each run gets a fresh copy of the tree.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
cli="$build/cli/quillmere-cli"
baseline="$build/bench/flatten_baseline"
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || apt-get install -y -qq hyperfine time >/dev/null
done
[ -x "$cli" ] && [ -x "$baseline" ] || { echo "build $cli and $baseline first" >&2; exit 2; }

work="${BENCH_DIR:-/tmp/quillmere-bench}"
out="$here/out"
mkdir -p "$work" "$out"
export LOCALAPPDATA="$work/appdata"   # keep the benchmark's undo logs out of the home folder

files="${BENCH_FILES:-100000}"
same="${BENCH_SAME_NAME:-10000}"
runs="${BENCH_RUNS:-5}"
[ -d "$work/tree" ] || python3 "$here/make_tree.py" "$work/tree" --files "$files"
[ -d "$work/same" ] || python3 "$here/make_tree.py" "$work/same" --same-name "$same"

fresh() { echo "rm -rf '$work/run' '$work/appdata' && cp -a '$work/$1' '$work/run' && sync"; }

echo "== flatten: $files files, move in place, auto-rename"
hyperfine --runs "$runs" --prepare "$(fresh tree)" --export-markdown "$out/flatten.md" \
  -n quillmere-cli "'$cli' flatten '$work/run' --json > /dev/null" \
  -n baseline "'$baseline' '$work/run'" \
  -n baseline+sweep "'$baseline' '$work/run' && find '$work/run' -mindepth 1 -depth -type d -empty -delete" \
  -n python-script "python3 '$here/naive_flatten.py' '$work/run'"

echo "== flatten: $same files all named cover.jpg"
hyperfine --runs "$runs" --prepare "$(fresh same)" --export-markdown "$out/same-name.md" \
  -n quillmere-cli "'$cli' flatten '$work/run' --json > /dev/null" \
  -n baseline "'$baseline' '$work/run'" \
  -n baseline+sweep "'$baseline' '$work/run' && find '$work/run' -mindepth 1 -depth -type d -empty -delete" \
  -n python-script "python3 '$here/naive_flatten.py' '$work/run'"

echo "== scan: $files files"
hyperfine --runs "$runs" --warmup 1 --export-markdown "$out/scan.md" \
  -n quillmere-cli "'$cli' scan '$work/tree' > /dev/null" \
  -n find "find '$work/tree' -type f -printf '%s %p\n' > /dev/null"

echo "== peak memory (KiB) of the $files-file flatten"
eval "$(fresh tree)"
/usr/bin/time -f "%M" -o "$out/flatten-peak-kib.txt" "$cli" flatten "$work/run" --json > /dev/null
cat "$out/flatten-peak-kib.txt"
rm -rf "$work/run"

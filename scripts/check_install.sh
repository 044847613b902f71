#!/usr/bin/env bash
# Checks Quillmere as a user gets it. Validates the desktop entry and the AppStream file, builds
# the Debian package (cpack) and checks what it holds; then, as root only, installs it with dpkg,
# tries what it installed (both programs, the man pages, the bash completion, the file manager
# association, the window under Xvfb) and removes it again, checking that nothing is left.
# As root it runs on a throw-away copy of the machine (scripts/throwaway_machine.sh): the install
# and the removal never touch the machine's own package database or /usr; only build/ is shared.
# scripts/test.sh runs it after the tests, on a finished build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=$repo/build

# The window check runs in a second call of this script, inside xvfb-run.
if [ "${1:-}" = --window ]; then
  folder=$2 shot=$3 trace=${4:-}
  # strace, where it may trace, records the folder listings: proof that the window read the
  # folder it was given. It ends with the program it runs.
  if [ -n "$trace" ]; then
    strace -f -qq --seccomp-bpf -e trace=getdents64 -e signal=none -v -s 256 -o "$trace" \
      /usr/bin/quillmere "$folder" >"$shot.log" 2>&1 &
  else
    /usr/bin/quillmere "$folder" >"$shot.log" 2>&1 &
  fi
  pid=$!
  # The shown window: Qt also makes a hidden one of the same name.
  shown_window() {
    local id
    for id in $(xwininfo -root -tree | awk '/"Quillmere"/ { print $1 }'); do
      if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
        echo "$id"
        return
      fi
    done
  }
  window=""
  for _ in $(seq 300); do
    window=$(shown_window)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "quillmere exited before showing a window" >&2; cat "$shot.log" >&2; exit 1; }
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no Quillmere window shown within 30 s" >&2; exit 1; }
  # A few seconds for the scan and the first frames; it must still be running and shown after them.
  sleep 3
  kill -0 "$pid" 2>/dev/null || { echo "quillmere died after showing its window" >&2; cat "$shot.log" >&2; exit 1; }
  [ "$(shown_window)" = "$window" ] || { echo "the window is no longer shown" >&2; exit 1; }
  info=$(xwininfo -id "$window")
  width=$(awk '/Width:/ { print $2 }' <<<"$info") height=$(awk '/Height:/ { print $2 }' <<<"$info")
  ((width >= 560 && height >= 480)) || { echo "the window is only ${width}x${height}" >&2; exit 1; }
  import -window "$window" "$shot"
  # The window's own process: under strace, $pid is strace's, which ends with it.
  kill "$(xprop -id "$window" _NET_WM_PID | awk '{ print $3 }')"
  wait "$pid" 2>/dev/null || true
  echo "window ${width}x${height} shown; screenshot $shot"
  exit 0
fi

if [ "$(id -u)" -eq 0 ] && [ -z "${QUILLMERE_THROWAWAY_MACHINE:-}" ]; then
  if unshare --mount --propagation private true 2>/dev/null; then
    exec env QUILLMERE_THROWAWAY_MACHINE=1 bash scripts/throwaway_machine.sh --keep-writable "$build" -- \
      bash scripts/check_install.sh "$@"
  fi
  echo "check_install: no private mount namespace here: the package is built but not installed"
  export QUILLMERE_THROWAWAY_MACHINE=unavailable
fi

app_id=$(basename "$(ls packaging/*.desktop)" .desktop)
version=$("$build/cli/quillmere-cli" --version | awk '{ print $2 }')
arch=$(dpkg --print-architecture)
deb=$build/quillmere_${version}_${arch}.deb
work=$(mktemp -d)
purge_on_exit=false
cleanup() {
  if $purge_on_exit; then
    dpkg -P quillmere >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "check_install: $*" >&2
  exit 1
}
started=$SECONDS

echo "== desktop entry and AppStream file"
desktop-file-validate "packaging/$app_id.desktop"
appstreamcli validate --no-net "$build/packaging/$app_id.metainfo.xml"

echo "== Debian package"
rm -f "$deb"
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
[ -f "$deb" ] || fail "cpack made no $deb"
icons=()
for size in 16 24 32 48 64 128 256 512; do
  icons+=("./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
expected=$(printf '%s\n' ./usr/bin/quillmere ./usr/bin/quillmere-cli \
  "./usr/share/applications/$app_id.desktop" ./usr/share/bash-completion/completions/quillmere-cli \
  ./usr/share/doc/quillmere/changelog.gz ./usr/share/doc/quillmere/copyright "${icons[@]}" \
  ./usr/share/man/man1/quillmere-cli.1.gz ./usr/share/man/man1/quillmere.1.gz \
  "./usr/share/metainfo/$app_id.metainfo.xml" | sort)
# Exactly these files: nothing missing, and no test program or other stray file.
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
[ "$files" = "$expected" ] || fail "the package holds other files than expected:
$(diff <(echo "$expected") <(echo "$files"))"
# The desktop entry and the AppStream file together, as the package lays them out.
dpkg-deb -x "$deb" "$work/tree"
appstreamcli validate-tree --no-net "$work/tree"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks the Qt libraries: $depends"
if grep -q 'fonts-' <<<"$depends"; then fail "Depends names a font package: $depends"; fi
echo "$(basename "$deb"): ${#icons[@]} icon sizes, man pages, completion; Depends: $depends"

if [ "$(id -u)" -ne 0 ] || [ "${QUILLMERE_THROWAWAY_MACHINE:-}" != 1 ]; then
  echo "== not root on a throw-away copy of the machine: installing the package is skipped ($((SECONDS - started)) s)"
  exit 0
fi

echo "== installing, on a throw-away copy of the machine"
# A quillmere the machine itself has installed is taken away in the copy only.
if dpkg-query -W -f='${Status}' quillmere 2>/dev/null | grep -qv 'not-installed'; then
  echo "removing the installed quillmere package from the copy"
  dpkg -P quillmere >/dev/null
fi
purge_on_exit=true
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }

# Each installed file's path, for the removal check at the end.
mapfile -t installed < <(sed 's|^\./|/|' <<<"$expected")

[ "$(/usr/bin/quillmere-cli --version)" = "quillmere-cli $version" ] || fail "quillmere-cli --version is wrong"
# Printing the version needs no display.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/quillmere --version)" = "quillmere $version" ] ||
  fail "quillmere --version is wrong"
for page in quillmere-cli quillmere; do
  [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page finds $(man -w "$page" 2>&1)"
  warnings=$(MANWIDTH=80 man --warnings -P cat "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page warns: $warnings"
done
loaded=$(bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion &&
  __load_completion quillmere-cli && complete -p quillmere-cli')
[ "$loaded" = "complete -F _quillmere_cli quillmere-cli" ] || fail "bash-completion does not load the completion: $loaded"
desktop-file-validate "/usr/share/applications/$app_id.desktop"
# The package's trigger registered the entry for folders: file managers offer "Open With Quillmere".
grep -q "^inode/directory=.*$app_id.desktop" /usr/share/applications/mimeinfo.cache ||
  fail "the desktop entry is not registered for inode/directory"
for icon in "${icons[@]}"; do
  size=$(sed -E 's|.*/([0-9]+)x[0-9]+/apps/.*|\1|' <<<"$icon")
  file "${icon#.}" | grep -q "PNG image data, $size x $size," || fail "$(file "${icon#.}")"
done
echo "command line, man pages, completion, desktop entry and icons are in place"

echo "== the window, under Xvfb"
# A home of its own: the run must never touch the real user's trash, settings or undo logs.
for name in home data state config cache runtime; do mkdir -p "$work/$name"; done
chmod 700 "$work/runtime"
folder=$work/folder
mkdir -p "$folder/trip/day one" "$folder/music"
for file in "trip/qm-smoke-beach.jpg" "trip/day one/qm-smoke-notes.txt" "music/qm-smoke-song.mp3"; do
  echo "$file" >"$folder/$file"
done
mkdir -p "$build/install-check"
shot=$build/install-check/quillmere-window.png
trace=$work/trace
if ! strace -f -qq --seccomp-bpf -e trace=getdents64 -o /dev/null true 2>/dev/null; then
  echo "strace cannot trace here: which files the window listed is not checked"
  trace=""
fi
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY HOME="$work/home" XDG_DATA_HOME="$work/data" \
  XDG_STATE_HOME="$work/state" LOCALAPPDATA="$work/state" XDG_CONFIG_HOME="$work/config" \
  XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$repo/scripts/check_install.sh" --window "$folder" "$shot" "$trace"
if [ -n "$trace" ]; then
  for name in qm-smoke-beach.jpg qm-smoke-notes.txt qm-smoke-song.mp3; do
    grep -q "d_name=\"$name\"" "$trace" || fail "the window never listed $name"
  done
  echo "the window listed the folder's files"
fi

echo "== removing"
dpkg -P quillmere >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -P failed"; }
purge_on_exit=false
for path in "${installed[@]}" /usr/share/doc/quillmere; do
  [ ! -e "$path" ] || fail "$path is left after removing the package"
done
if grep -q "$app_id" /usr/share/applications/mimeinfo.cache 2>/dev/null; then
  fail "the folder association is left after removing the package"
fi
dpkg-query -W quillmere >/dev/null 2>&1 && fail "dpkg still knows the package"
echo "== install check passed in $((SECONDS - started)) s"

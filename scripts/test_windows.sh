#!/usr/bin/env bash
# Cross-builds the engine, quillmere-cli and their tests for Windows (mingw-w64) into
# ./build-windows and runs the tests under wine, in a private wine prefix that sees nothing of this
# machine's file system but the build folder (drive B:), a temporary folder of its own (drive T:)
# and a folder on another file system (drive D:, named to the tests by QM_SECOND_DRIVE). Extra
# arguments go to each test program (for example --gtest_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f build-windows/build.ninja ]; then
  cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "${launcher[@]}"
fi
test_programs=(engine_tests cli_tests)
cmake --build build-windows --target "${test_programs[@]}"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
scratch=$(mktemp -d /tmp/qm-wine.XXXXXX)
# Moves between drives are copies: D: lies on another file system than T:.
second=$(mktemp -d /dev/shm/qm-wine-d.XXXXXX)
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$scratch" "$second"
}
trap cleanup EXIT
mkdir -p "$scratch/temp" "$WINEPREFIX"
# The server is started first and the prefix made with its output detached, or a finished test
# can be held until its timeout.
"$wineserver" -p
"$wine" wineboot -i </dev/null >/dev/null 2>&1
# Z: is wine's mapping of /: without it, a Windows program reaches only the drives below.
rm -f "$WINEPREFIX/dosdevices/z:"
ln -sfn "$PWD/build-windows" "$WINEPREFIX/dosdevices/b:"
ln -sfn "$scratch/temp" "$WINEPREFIX/dosdevices/t:"
ln -sfn "$second" "$WINEPREFIX/dosdevices/d:"
export QM_SECOND_DRIVE='D:\'
# Windows programs take the temporary folder from the user's registry environment, not from ours.
for variable in TEMP TMP; do
  "$wine" reg add 'HKCU\Environment' /v "$variable" /t REG_SZ /d 'T:\' /f </dev/null >/dev/null 2>&1
done
cd build-windows
# Every program runs, and the script fails when any of them failed.
status=0
"$wine" 'B:\tests\engine_tests.exe' "$@" || status=1
# The tests start B:\cli\quillmere-cli.exe, as a Windows path.
"$wine" 'B:\tests\cli\cli_tests.exe' "$@" || status=1
exit "$status"

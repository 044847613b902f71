#!/usr/bin/env bash
# Builds Quillmere and runs every test (engine, CLI and widgets) through ctest, then the engine and
# CLI tests of the Windows build under wine (scripts/test_windows.sh), then checks the installed
# program: package, install, use and removal (scripts/check_install.sh, on a throw-away copy of
# the machine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The house style (.clang-format) holds for every C++ file: checked first, as it takes seconds.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure --timeout 600 -j2
cd ..
# The engine and the command line as Windows programs: cross-built and tested under wine.
bash scripts/test_windows.sh
bash scripts/check_install.sh

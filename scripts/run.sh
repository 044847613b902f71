#!/usr/bin/env bash
# Builds Quillmere and starts it; an optional first argument is the folder to open.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/build.sh"
if [ -x "$here/build/ui/quillmere" ]; then
  exec "$here/build/ui/quillmere" "$@"
fi
exec "$here/build/cli/quillmere-cli" --help

#!/usr/bin/env bash
# Reports what the enumeration layer finds: every device with its description
# and mode lists, and where each request goes. From a fresh Debian machine:
# installs what is missing and builds the program first. On the built-in
# simulated machine unless --machine names another.
#   scripts/run_devinfo.sh [--json] [--machine FILE] [--windows-dir DIR]
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
build=$repository/build/devinfo

"$repository/scripts/install_deps.sh" --native
echo "Building devinfo in $build ..." >&2
cmake -S "$repository" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DD3DU_BUILD_TESTS=OFF >/dev/null
if ! log=$(cmake --build "$build" --target devinfo 2>&1); then
  echo "$log" >&2
  exit 1
fi
exec "$build/tools/devinfo/devinfo" "$@"

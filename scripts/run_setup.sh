#!/usr/bin/env bash
# Opens the Setup dialog in this terminal, on the built-in simulated machine
# unless --machine names another. From a fresh Debian machine: installs what
# is missing and builds the program first. OK writes setup.cfg into the
# folder this is run from.
#   scripts/run_setup.sh [--machine FILE] [--windows-dir DIR] [--script FILE|-]
set -euo pipefail
here=$PWD
repository=$(cd "$(dirname "$0")/.." && pwd)
build=$repository/build/setup

"$repository/scripts/install_deps.sh" --native
echo "Building the setup program in $build ..."
cmake -S "$repository" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DD3DU_BUILD_TESTS=OFF >/dev/null
if ! log=$(cmake --build "$build" --target setup 2>&1); then
  echo "$log"
  exit 1
fi
cd "$here"
exec "$build/app/setup" "$@"

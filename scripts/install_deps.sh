#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine lacks. Quiet, and a no-op when everything is present.
set -euo pipefail

packages=(
  cmake
  ninja-build
  g++
  libgtest-dev
  googletest
  libbenchmark-dev
  nlohmann-json3-dev
  g++-mingw-w64-x86-64
  g++-mingw-w64-i686
  libncurses-dev
  clang
  libclang-rt-14-dev
  tmux
)
# A script that needs only some packages (or others) names them instead.
if [ $# -gt 0 ]; then packages=("$@"); fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine lacks. Quiet, and a no-op when everything is present.
#
#   scripts/install_deps.sh             everything
#   scripts/install_deps.sh --native    only what the native builds and their
#                                       tests need
#   scripts/install_deps.sh PACKAGE...  the packages named
set -euo pipefail

# The native builds (debug, sanitizers, fuzzing) and their tests.
packages=(
  cmake
  ninja-build
  g++
  libgtest-dev
  googletest
  libbenchmark-dev
  nlohmann-json3-dev
  libncurses-dev
  clang
  libclang-rt-14-dev
  tmux
  zip
  unzip
)
# The Windows builds.
cross_packages=(
  g++-mingw-w64-x86-64
  g++-mingw-w64-i686
  # d3dx.dll's Microsoft-format import library (llvm-dlltool) and the game
  # in C built for the Microsoft ABI (clang, lld-link) against Wine's
  # Windows headers and import libraries.
  clang-19
  lld-19
  llvm-19
  libwine-dev
)
# What the tests of the Windows programs under Wine need. A machine that
# cannot have them still runs everything else; those tests say they were
# skipped.
wine_packages=(
  wine
  wine64
  xvfb
  xauth
  jq
  xdotool
  # Wine's own dialog fonts: without them a dialog is drawn wider, in a
  # substitute font, and the caption's close glyph as the letter "r".
  fonts-wine
  # The release test signs a copy of the programs as a game would.
  osslsigncode
  # The installer recipe's test builds it with makensis.
  nsis
  # The dialog in the player's language: Wine takes the language from the
  # locale of LANG, which must be installed, and draws Japanese, Chinese and
  # Korean only with fonts that have them, which stand for Windows' own
  # (scripts/wine/wine_env.sh); the language test's caption font has every
  # script (tests/wine/language_runs.sh).
  locales-all
  fonts-ipafont-gothic
  fonts-arphic-uming
  fonts-nanum
  fonts-wqy-zenhei
)
# A script that needs only some packages (or others) names them instead;
# wine32:i386 among them is installed as below, where it can run.
wine32=1
if [ "${1:-}" = --native ]; then
  cross_packages=()
  wine_packages=()
  wine32=0
elif [ $# -gt 0 ]; then
  packages=()
  cross_packages=()
  wine_packages=()
  wine32=0
  for package in "$@"; do
    if [ "$package" = wine32:i386 ]; then wine32=1; else packages+=("$package"); fi
  done
fi

# Sets `missing` to those of the packages named that are not installed.
find_missing() {
  missing=()
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
}

# The package lists are fetched once a run, and again only after a new
# architecture was added.
lists_fresh=0
install() {
  echo "Installing: $*"
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  if [ "$lists_fresh" = 0 ]; then
    "${sudo_cmd[@]}" apt-get update -qq || return
    lists_fresh=1
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "$@" >/dev/null
}

find_missing ${packages[@]+"${packages[@]}"} ${cross_packages[@]+"${cross_packages[@]}"}
if [ ${#missing[@]} -gt 0 ]; then install "${missing[@]}"; fi

find_missing "${wine_packages[@]}"
if [ ${#missing[@]} -gt 0 ] && ! install "${missing[@]}"; then
  echo "Could not install ${missing[*]}: the tests under Wine will be skipped" >&2
fi

# The i686 programs need Debian's 32-bit Wine: its loader runs them in the
# same 64-bit prefix (WoW64). It needs the i386 architecture and a kernel
# that runs 32-bit programs; where either is missing the x86_64 tests still
# run, and the i686 ones say why they were skipped. A kernel without 32-bit
# programs gets no 32-bit packages: some 360 of them that could never run.
# Without its own OpenGL the 32-bit Wine quietly falls back to a renderer
# without 3D, another platform than the 64-bit one measures
# (tests/wine/same_platform_check.sh stops the tests where it does).
# libwine-dev:i386 holds Wine's i686 import libraries, which the i686 game in
# C for the Microsoft ABI links (it pulls libc6-dev:i386).
wine32_packages=(
  wine32:i386
  libgl1:i386
  libglx-mesa0:i386
  libgl1-mesa-dri:i386
  libwine-dev:i386
)
if [ "$wine32" = 1 ]; then
  source "$(dirname "$0")/wine/wine_env.sh"
  if ! kernel_runs_i386; then
    echo "This kernel does not run 32-bit programs: the i686 tests under Wine will be skipped" >&2
  else
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      dpkg --add-architecture i386 2>/dev/null || true
      lists_fresh=0
    fi
    find_missing "${wine32_packages[@]}"
    if [ ${#missing[@]} -gt 0 ] && ! install "${missing[@]}"; then
      echo "Could not install ${missing[*]}: the i686 tests under Wine will be skipped or fail" >&2
    fi
  fi
fi

#!/usr/bin/env bash
# What the fixture's release ships: its guide, not the notes it links.
[ "$1" = --list-files ] && { printf 'docs/guide.md\tdocs/guide.md\n'; exit 0; }
# cmake --install build/old --prefix "$stage/mingw64"   (a comment names no folder)
cmake --install build/mingw64 --prefix "$stage/x64"

#!/usr/bin/env bash
# What the fixture's release ships: its guide, not the notes it links.
[ "$1" = --list-files ] && printf 'docs/guide.md\tdocs/guide.md\n'

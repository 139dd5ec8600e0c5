#!/usr/bin/env python3
# Copyright (c) 2026 The D3DX Setup authors
# SPDX-License-Identifier: Zlib
"""THIRD-PARTY-NOTICES.txt from what the linker actually put into each file.

    tools/third_party_notices.py --ours BUILD_DIR --out FILE LABEL=MAP...

Each MAP is GNU ld's link map (-Wl,-Map) of the shipped file LABEL
(setup.exe, x64/bin/d3dx.dll, ...). Every archive member the linker took and
every object it loaded whole, other than ours (a relative path, or one under
an --ours folder), must match a line of tools/third_party/linked.tsv, which
names the notices it asks for; each notice's text is NAME.txt beside it. The
file written lists each notice once, with the files that hold its code, in
CR LF lines for Notepad.

Exits 1, naming each file and the program that linked it, when something
linked has no line or a line names a notice that has no text, and writes
nothing then; 2 on bad arguments or a map that is no link map.
"""
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, 'third_party', 'linked.tsv')

MEMBER_SECTION = 'Archive member included to satisfy reference by file (symbol)'
# What follows the member list in a GNU ld map.
SECTION_ENDS = ('Allocating common symbols', 'Discarded input sections', 'Memory Configuration',
                'Linker script and memory map')
MEMBER_LINE = re.compile(r'^(\S.*?\.a)\(([^()]+)\)(?:\s|$)')

HEADER = """Third-party notices
===================

Besides our own code (the zlib licence, LICENSE), {files} hold
parts of the libraries below, which the MinGW-w64 toolchain links into the
programs it makes. Their licences ask for these notices beside the files
in any copy that is passed on: ship this file with setup.exe, and with
d3dx.dll when your game uses it.

The list is made from the link maps of the build: each part is listed with
the files that hold it.
"""


class Refusal(Exception):
    pass


def read_table(path):
    order, rules = [], []
    with open(path, encoding='utf-8') as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            fields = line.split('\t')
            if fields[0] == 'order' and len(fields) == 2:
                order = fields[1].split()
                continue
            if len(fields) != 3 or not fields[2].split():
                raise Refusal(f'{path}:{number}: not FILE<tab>MEMBER<tab>NOTICES')
            try:
                rules.append((re.compile(fields[0]), re.compile(fields[1]) if fields[1] else None,
                              fields[2].split(), number))
            except re.error as error:
                raise Refusal(f'{path}:{number}: {error}')
    return order, rules


def linked_files(map_path):
    """The (file, member) pairs a link took code from; member None for an
    object loaded whole. Paths as the map gives them."""
    try:
        with open(map_path, encoding='utf-8', errors='replace') as handle:
            lines = handle.read().splitlines()
    except OSError as error:
        raise Refusal(f'{map_path}: {error.strerror}')
    if MEMBER_SECTION not in lines:
        raise Refusal(f'{map_path}: no GNU ld link map (no "{MEMBER_SECTION}")')
    found = []
    inside = False
    for line in lines:
        if line == MEMBER_SECTION:
            inside = True
            continue
        if inside and line.startswith(SECTION_ENDS):
            inside = False
        if inside:
            match = MEMBER_LINE.match(line)
            if match:
                found.append((match.group(1), match.group(2)))
        elif line.startswith('LOAD ') and re.search(r'\.(o|obj)$', line):
            found.append((line[len('LOAD '):], None))
    return found


def is_ours(path, ours):
    if not os.path.isabs(path):
        return True  # the link runs in our build tree
    real = os.path.realpath(path)
    return any(real == root or real.startswith(root + os.sep) for root in ours)


def notices_of(file, member, rules):
    name = os.path.basename(file)
    for file_rule, member_rule, notices, _ in rules:
        if not file_rule.fullmatch(name):
            continue
        if member is None and member_rule is None:
            return notices
        if member is not None and member_rule is not None and member_rule.fullmatch(member):
            return notices
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--ours', action='append', default=[], help='a folder of our own build')
    parser.add_argument('--out', required=True)
    parser.add_argument('--table', default=TABLE)
    parser.add_argument('maps', nargs='+', metavar='LABEL=MAP')
    args = parser.parse_args()
    ours = [os.path.realpath(folder) for folder in args.ours]
    texts = os.path.dirname(os.path.abspath(args.table))
    try:
        order, rules = read_table(args.table)
        labels = []
        holders = {}  # notice -> the labels whose file holds its code
        faults = []
        for pair in args.maps:
            label, _, map_path = pair.partition('=')
            if not label or not map_path:
                raise Refusal(f'{pair}: not LABEL=MAP')
            labels.append(label)
            for file, member in linked_files(map_path):
                if is_ours(file, ours):
                    continue
                what = f'{os.path.basename(file)}({member})' if member else os.path.basename(file)
                notices = notices_of(file, member, rules)
                if notices is None:
                    faults.append(f'{label} links {what} ({file}), which {args.table} does not name')
                    continue
                for notice in notices:
                    if not os.path.isfile(os.path.join(texts, notice + '.txt')):
                        faults.append(f'{label} links {what}, which needs the notice {notice}: '
                                      f'there is no {os.path.join(texts, notice + ".txt")}')
                    elif label not in holders.setdefault(notice, []):
                        holders[notice].append(label)
    except Refusal as refusal:
        print(f'third_party_notices: {refusal}', file=sys.stderr)
        return 2
    if faults:
        for fault in dict.fromkeys(faults):
            print(f'third_party_notices: {fault}', file=sys.stderr)
        return 1

    ranked = sorted(holders, key=lambda notice: (order.index(notice) if notice in order else len(order),
                                                 notice))
    if len(labels) > 1:
        files = ', '.join(labels[:-1]) + ' and ' + labels[-1]
    else:
        files = labels[0]
    parts = [HEADER.format(files=files)]
    for notice in ranked:
        with open(os.path.join(texts, notice + '.txt'), encoding='utf-8') as handle:
            title, _, body = handle.read().partition('\n')
        parts.append('\n' + '-' * 72 + '\n' + title + '\n\nIn: ' + ', '.join(holders[notice]) + '\n\n'
                     + body.strip('\n') + '\n')
    text = ''.join(parts).replace('\n', '\r\n')
    # Written beside the target and moved over it: a stopped run leaves the
    # old file whole, and a link at the name is replaced, not written through.
    temporary = args.out + '.new'
    if os.path.lexists(temporary):
        os.remove(temporary)
    with open(temporary, 'x', encoding='utf-8', newline='') as handle:
        handle.write(text)
    os.replace(temporary, args.out)
    return 0


if __name__ == '__main__':
    sys.exit(main())

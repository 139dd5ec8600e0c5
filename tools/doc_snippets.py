#!/usr/bin/env python3
"""Writes each ```c and ```cpp block of the given Markdown files into OUT_DIR
as a source file of its own, for tests/doc_snippets to compile against the
installed package, so that a guide's code is code that builds.

    tools/doc_snippets.py OUT_DIR FILE.md...

A block is a whole translation unit unless the line before its fence is

    <!-- fragment: SIGNATURE -->

Then the block's leading #define and #include lines stay at file scope and
the rest becomes the body of `SIGNATURE { ... }`. Each file is named after
its document and line (shipping_md_212.c) and starts with a #line, so that a
compiler's message names the document's line. Exits 1 on a marker that is
not right before a c or cpp block, 2 on bad usage.
"""
import os
import re
import sys

FENCE_OPEN = re.compile(r"^```(\w+)\s*$")
FRAGMENT = re.compile(r"^<!--\s*fragment:\s*(.+?)\s*-->\s*$")
EXTENSIONS = {"c": "c", "cpp": "cpp"}


def blocks(path):
    """(language, first line number, lines, fragment signature or None)."""
    with open(path, encoding="utf-8") as handle:
        lines = handle.read().splitlines()
    index = 0
    while index < len(lines):
        opened = FENCE_OPEN.match(lines[index])
        if not opened:
            index += 1
            continue
        marker = FRAGMENT.match(lines[index - 1]) if index > 0 else None
        end = index + 1
        while end < len(lines) and lines[end].strip() != "```":
            end += 1
        yield opened.group(1), index + 2, lines[index + 1:end], marker.group(1) if marker else None
        index = end + 1


def source_text(path, first_line, lines, signature):
    if signature is None:
        return f'#line {first_line} "{path}"\n' + "\n".join(lines) + "\n"
    split = 0
    while split < len(lines) and re.match(r"^\s*(#\s*(define|include)\b|$)", lines[split]):
        split += 1
    head, body = lines[:split], lines[split:]
    return (f'#line {first_line} "{path}"\n' + "".join(line + "\n" for line in head) +
            f"{signature} {{\n" + f'#line {first_line + split} "{path}"\n' +
            "".join(line + "\n" for line in body) + "}\n")


def main(arguments):
    if len(arguments) < 2:
        print("usage: tools/doc_snippets.py OUT_DIR FILE.md...", file=sys.stderr)
        return 2
    out, documents = arguments[0], arguments[1:]
    os.makedirs(out, exist_ok=True)
    written = 0
    for document in documents:
        with open(document, encoding="utf-8") as handle:
            lines = handle.read().splitlines() + [""]
        for number, line in enumerate(lines[:-1], 1):
            following = FENCE_OPEN.match(lines[number])
            if FRAGMENT.match(line) and not (following and following.group(1) in EXTENSIONS):
                print(f"{document}:{number}: a fragment marker not right before a c or cpp block",
                      file=sys.stderr)
                return 1
        for language, first_line, lines, signature in blocks(document):
            if language not in EXTENSIONS:
                continue
            stem = re.sub(r"\W", "_", os.path.basename(document))
            name = os.path.join(out, f"{stem}_{first_line - 1}.{EXTENSIONS[language]}")
            with open(name, "w", encoding="utf-8") as handle:
                handle.write(source_text(document, first_line, lines, signature))
            written += 1
    print(f"doc_snippets: {written} snippet(s) into {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

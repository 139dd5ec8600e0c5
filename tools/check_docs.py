#!/usr/bin/env python3
"""Keeps the documentation true to the tree it describes.

    tools/check_docs.py [--readme-words N] [ROOT]   # default: the repository
    tools/check_docs.py --unpacked DIR  # an unpacked release folder

ROOT: every relative link of README.md and docs/*.md names a file or folder
that exists (and, with #anchor, a heading of that Markdown file); every
top-level folder appears in the layout table of docs/architecture.md, and
every folder the table names exists. Where ROOT has scripts/release.sh,
the files it ships
(`scripts/release.sh --list-files`) are laid out as the archive holds them
and their links checked there, so a shipped guide never points at a file
the archive leaves out.

Claims the tree can check, where ROOT has what they are about:
- dll/d3dx.def: docs/api.md has a heading (under "## The functions") for
  every export and for nothing else, names no other D3DXName in code, and
  every function call of the form
  D3DXName( in README.md and docs/*.md names an export; a count of "N
  public functions" (or exported) is the number of exports;
- scripts/release.sh: every archive path of the form FOLDER/bin/ or
  FOLDER/lib/ in README.md, docs/*.md and docs/release-readme.txt names a
  folder the script installs a build into (--prefix "$stage/FOLDER"); a
  name in capitals is a placeholder;
- README.md is read in two minutes: at most --readme-words words (450).

    tools/check_docs.py --imports PROGRAM [ROOT]

prints the DLLs docs/shipping.md says PROGRAM imports (its "| `PROGRAM`
imports |" row), one a line in lower case, for
tests/wine/check_windows_programs.sh to hold against the binary.

--unpacked DIR: every relative link of every Markdown file under DIR
resolves inside DIR.

Prints one line per fault, FILE:LINE: what is wrong, and exits 1 when there
is any; 2 on bad usage.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# [text](target) and ![alt](target); the target ends at a space (a title
# follows) or the closing parenthesis.
LINK = re.compile(r"!?\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
FENCE = re.compile(r"^\s*(```|~~~)")
INLINE_CODE = re.compile(r"`[^`]*`")


def markdown_lines(path, keep_inline_code=False):
    """(line number, text) of each line outside fenced code, with inline
    code blanked out, so that an example link in code is not checked
    (kept with keep_inline_code, for headings, whose anchor keeps it)."""
    with open(path, encoding="utf-8") as handle:
        lines = handle.read().splitlines()
    in_fence = False
    for number, line in enumerate(lines, 1):
        if FENCE.match(line):
            in_fence = not in_fence
            continue
        if in_fence or line.startswith("    "):
            continue
        yield number, line if keep_inline_code else INLINE_CODE.sub("``", line)


def anchor_of(heading):
    """The anchor a Markdown heading gets on GitHub."""
    text = heading.strip().lower().replace("`", "")
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    found = set()
    for _, line in markdown_lines(path, keep_inline_code=True):
        match = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if match:
            base = anchor_of(match.group(1))
            name, n = base, 1
            while name in found:
                name = f"{base}-{n}"
                n += 1
            found.add(name)
    return found


def link_faults(path, shown, top):
    """Faults of the relative links of Markdown file `path`, which must
    resolve inside folder `top`; `shown` names the file in messages."""
    faults = []
    for number, line in markdown_lines(path):
        for target in LINK.findall(line):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue  # https:, mailto:
            file_part, _, anchor = target.partition("#")
            where = f"{shown}:{number}: link {target}"
            if file_part:
                resolved = os.path.normpath(os.path.join(os.path.dirname(path), file_part))
                if os.path.relpath(resolved, top).startswith(".."):
                    faults.append(f"{where} leads out of {os.path.basename(top) or top}")
                    continue
                if not os.path.exists(resolved):
                    faults.append(f"{where}: no {os.path.relpath(resolved, top)}")
                    continue
            else:
                resolved = path
            if anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
                faults.append(f"{where}: {os.path.relpath(resolved, top)} has no heading #{anchor}")
    return faults


def top_level_folders(root):
    """The repository's folders: what git tracks, else what is there but
    the build trees."""
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files"], capture_output=True,
                                text=True, check=True).stdout.split("\n")
        return {name.split("/")[0] for name in listed if "/" in name}
    except (OSError, subprocess.CalledProcessError):
        return {name for name in os.listdir(root)
                if os.path.isdir(os.path.join(root, name)) and name not in (".git", "build")}


LAYOUT_PAGE = os.path.join("docs", "architecture.md")


def layout_faults(root):
    """The table under "## Layout" of docs/architecture.md: its first column
    names every top-level folder, each as `name/`, and only folders that
    exist."""
    page = os.path.join(root, LAYOUT_PAGE)
    named = {}
    in_layout = False
    if not os.path.exists(page):
        return [f"{LAYOUT_PAGE}: missing (its '## Layout' table names the folders)"]
    for number, line in markdown_raw(page):
        if line.startswith("#"):
            in_layout = re.match(r"^##\s+Layout\s*$", line) is not None
            continue
        if in_layout and line.startswith("|"):
            first = line.strip("|").split("|")[0]
            for folder in re.findall(r"`([^`/]+)/`", first):
                named.setdefault(folder, number)
    if not named:
        return [f"{LAYOUT_PAGE}: no layout table (a table under '## Layout' naming `folder/`)"]
    faults = [f"{LAYOUT_PAGE}:{number}: the layout table names {folder}/, which is not a folder"
              for folder, number in sorted(named.items())
              if not os.path.isdir(os.path.join(root, folder))]
    faults += [f"{LAYOUT_PAGE}: the layout table leaves out the folder {folder}/"
               for folder in sorted(top_level_folders(root) - set(named))]
    return faults


def markdown_raw(path):
    with open(path, encoding="utf-8") as handle:
        return list(enumerate(handle.read().splitlines(), 1))


def shipped_files(root):
    """(source, path in the archive) of each document and sample the
    release ships, as scripts/release.sh lays them out."""
    listed = subprocess.run([os.path.join(root, "scripts", "release.sh"), "--list-files"],
                            capture_output=True, text=True, cwd=root)
    if listed.returncode != 0:
        raise RuntimeError(f"scripts/release.sh --list-files failed: {listed.stderr.strip()}")
    return [tuple(line.split("\t")) for line in listed.stdout.splitlines() if line]


def archive_faults(root):
    """The shipped Markdown files' links, inside a folder laid out as the
    archive's docs/ and samples/."""
    faults = []
    with tempfile.TemporaryDirectory(prefix="docs-archive.") as stage:
        for source, target in shipped_files(root):
            os.makedirs(os.path.dirname(os.path.join(stage, target)), exist_ok=True)
            shutil.copyfile(os.path.join(root, source), os.path.join(stage, target))
        for source, target in shipped_files(root):
            if target.endswith(".md"):
                for fault in link_faults(os.path.join(stage, target), source, stage):
                    faults.append(fault.replace(f"{source}:", f"{source} (as {target} in the archive):", 1))
    return faults



# A reader takes about two minutes for this many words.
README_WORDS = 450
NUMBER_WORDS = {"one": 1, "two": 2, "three": 3, "four": 4, "five": 5, "six": 6, "seven": 7,
                "eight": 8, "nine": 9, "ten": 10, "eleven": 11, "twelve": 12, "thirteen": 13,
                "fourteen": 14, "fifteen": 15, "sixteen": 16, "seventeen": 17, "eighteen": 18,
                "nineteen": 19, "twenty": 20}
FUNCTION_CALL = re.compile(r"\b(D3DX[A-Z][A-Za-z0-9]*)\s*\(")
FUNCTION_NAME = re.compile(r"\bD3DX[A-Z][A-Za-z0-9]*\b")
FUNCTION_COUNT = re.compile(r"\b(\w+) (?:public|exported) functions\b", re.I)
ARCHIVE_PATH = re.compile(r"(?<![\w/$.\\-])([\w.-]+)/(?:bin|lib)/")
INSTALL_PREFIX = re.compile(r"--prefix\s+\"?\$stage/([\w.-]+)\"?")


def def_exports(root):
    """The names after EXPORTS in dll/d3dx.def, with their line numbers."""
    exports, listing = {}, False
    for number, line in markdown_raw(os.path.join(root, "dll", "d3dx.def")):
        line = line.split(";")[0].strip()
        if not line:
            continue
        if line == "EXPORTS":
            listing = True
        elif listing and re.match(r"^[A-Za-z_]\w*$", line):
            exports[line] = number
        else:
            listing = False
    return exports


def documents(root):
    return ["README.md"] + sorted(
        os.path.join("docs", name) for name in os.listdir(os.path.join(root, "docs"))
        if name.endswith(".md"))


def api_faults(root):
    """docs/api.md's function headings are the exports of dll/d3dx.def, and
    no document calls a function the DLL does not export."""
    exports = def_exports(root)
    page = os.path.join("docs", "api.md")
    if not exports:
        return ["dll/d3dx.def: no EXPORTS"]
    if not os.path.exists(os.path.join(root, page)):
        return [f"{page}: missing (it names every export of dll/d3dx.def)"]
    faults, headed, in_functions = [], set(), False
    for number, line in markdown_lines(os.path.join(root, page), keep_inline_code=True):
        heading = re.match(r"^(#{1,6})\s+(.*)$", line)
        if heading and len(heading.group(1)) <= 2:
            in_functions = re.match(r"^The functions\s*$", heading.group(2)) is not None
        elif heading and in_functions:
            for name in FUNCTION_NAME.findall(heading.group(2)):
                if name not in exports:
                    faults.append(f"{page}:{number}: a heading for {name}, which dll/d3dx.def does not export")
                headed.add(name)
    faults += [f"{page}: no heading under '## The functions' for {name} (dll/d3dx.def:{number})"
               for name, number in sorted(exports.items()) if name not in headed]
    for number, line in markdown_raw(os.path.join(root, page)):
        if line.startswith("#"):
            continue  # a heading's name is reported above
        for name in re.findall(r"`(D3DX[A-Z][A-Za-z0-9]*)`", line):
            if name not in exports:
                faults.append(f"{page}:{number}: names {name}, which dll/d3dx.def does not export")
    for document in documents(root):
        for number, line in markdown_raw(os.path.join(root, document)):
            for name in FUNCTION_CALL.findall(line):
                if name not in exports:
                    faults.append(f"{document}:{number}: calls {name}, which dll/d3dx.def does not export")
            for count in FUNCTION_COUNT.findall(line):
                value = int(count) if count.isdigit() else NUMBER_WORDS.get(count.lower())
                if value is not None and value != len(exports):
                    faults.append(f"{document}:{number}: says {count} functions; "
                                  f"dll/d3dx.def exports {len(exports)}")
    return faults


def archive_folder_faults(root):
    """Archive paths FOLDER/bin/ and FOLDER/lib/ name the folders the
    release script installs the builds into."""
    script = os.path.join(root, "scripts", "release.sh")
    folders = {match for _, line in markdown_raw(script) if not line.lstrip().startswith("#")
               for match in INSTALL_PREFIX.findall(line)}
    if not folders:
        return ["scripts/release.sh: no build installed with --prefix \"$stage/FOLDER\""]
    faults = []
    texts = documents(root) + [os.path.join("docs", "release-readme.txt")]
    for document in texts:
        if not os.path.exists(os.path.join(root, document)):
            continue
        for number, line in markdown_raw(os.path.join(root, document)):
            for folder in ARCHIVE_PATH.findall(line):
                # FOLDER/bin/ stands for any of them.
                if folder not in folders and not folder.isupper():
                    faults.append(f"{document}:{number}: the archive has no folder {folder}/ "
                                  f"(scripts/release.sh installs {', '.join(sorted(folders))})")
    return faults


def readme_faults(root, limit):
    with open(os.path.join(root, "README.md"), encoding="utf-8") as handle:
        words = len(handle.read().split())
    if words > limit:
        return [f"README.md: {words} words, more than the {limit} read in two minutes"]
    return []


def documented_imports(root, program):
    """The DLLs docs/shipping.md says `program` imports, in lower case."""
    row = re.compile(r"^\|\s*(.*?)\s+imports?\s*\|\s*(.*?)\s*\|\s*$")
    for _, line in markdown_raw(os.path.join(root, "docs", "shipping.md")):
        match = row.match(line)
        if match and program in re.findall(r"`([^`]+)`", match.group(1)):
            return sorted(name.lower() for name in re.findall(r"`([^`]+)`", match.group(2)))
    return None


def check_repository(root, readme_words=README_WORDS):
    faults = []
    for document in documents(root):
        faults += link_faults(os.path.join(root, document), document, root)
    faults += layout_faults(root)
    if os.path.exists(os.path.join(root, "scripts", "release.sh")):
        faults += archive_faults(root)
        faults += archive_folder_faults(root)
    if os.path.exists(os.path.join(root, "dll", "d3dx.def")):
        faults += api_faults(root)
    faults += readme_faults(root, readme_words)
    return faults


def check_unpacked(top):
    faults = []
    for folder, _, names in sorted(os.walk(top)):
        for name in sorted(names):
            if name.endswith(".md"):
                path = os.path.join(folder, name)
                faults += link_faults(path, os.path.relpath(path, top), top)
    return faults


def main(arguments):
    if arguments[:1] == ["--imports"] and len(arguments) in (2, 3):
        root = os.path.abspath(arguments[2] if len(arguments) == 3 else
                               os.path.join(os.path.dirname(__file__), ".."))
        listed = documented_imports(root, arguments[1])
        if listed is None:
            print(f"check_docs: docs/shipping.md has no imports row for {arguments[1]}", file=sys.stderr)
            return 1
        print("\n".join(listed))
        return 0
    readme_words = README_WORDS
    if arguments[:1] == ["--readme-words"] and len(arguments) >= 2 and arguments[1].isdigit():
        readme_words = int(arguments[1])
        arguments = arguments[2:]
    if arguments[:1] == ["--unpacked"] and len(arguments) == 2:
        top = os.path.abspath(arguments[1])
        faults = check_unpacked(top)
        what = f"the Markdown files under {top}"
    elif len(arguments) <= 1 and not arguments[:1] == ["--unpacked"]:
        root = os.path.abspath(arguments[0] if arguments else
                               os.path.join(os.path.dirname(__file__), ".."))
        try:
            faults = check_repository(root, readme_words)
        except (OSError, RuntimeError) as error:
            print(f"check_docs: {error}", file=sys.stderr)
            return 1
        what = f"README.md and docs/ of {root}"
    else:
        print("usage: tools/check_docs.py [--readme-words N] [ROOT] | --unpacked DIR | "
              "--imports PROGRAM [ROOT]", file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_docs: {len(faults)} fault(s) in {what}", file=sys.stderr)
        return 1
    print(f"check_docs: {what}: every link resolves" +
          ("" if arguments[:1] == ["--unpacked"] else
           ", the layout table is complete, the claims it checks hold"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

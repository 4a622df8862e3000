"""What the checks of the product's code share: which files and objects are product code, the sources with their
comments and literals set apart, and the places of product code at which the build's objects reference a function.

A check of a call the product may make only in one place (tools/check-wall-clock, for one) reads both: the objects,
as the compiler resolved them, so that a call through an alias, an object, a typedef's member or a template is named
at its line as a plain one is; and the sources, for what compiles to no reference and for a file this build does not
compile. It imports this module from its own folder.
"""

import os
import re
import subprocess

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".tcc", ".c", ".cc", ".cpp", ".cxx")

# A comment, or a string or character literal (raw strings included); what is left of a line is code.
TOKENS = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.DOTALL)


def build_folders_below(folder):
    return [name for name in os.listdir(folder) if os.path.exists(os.path.join(folder, name, "CMakeCache.txt"))]


def object_files(build):
    """Every object of the build folder, but those of build folders nested in it (their own configurations)."""
    for folder, folders, files in os.walk(build):
        nested = set(build_folders_below(folder)) if folder != build else set()
        folders[:] = sorted(name for name in folders if name not in nested and name != "node_modules")
        for name in sorted(files):
            if name.endswith(".o"):
                yield os.path.join(folder, name)


def target_folder(build, path):
    """The source folder of the target an object belongs to: its path in the build folder up to CMakeFiles."""
    parts = os.path.relpath(path, build).replace(os.sep, "/").split("/")
    return "/".join(parts[:parts.index("CMakeFiles")]) if "CMakeFiles" in parts else ""


def run(arguments):
    # An object another program is writing meanwhile (a scratch project of a test) is told on stderr and passed over.
    return subprocess.run(arguments, check=False, capture_output=True, text=True).stdout


def place(root, name):
    """The file of the source root a line table's file name names, or None. The build maps the source root away
    (-ffile-prefix-map), and a line table may still put the build folder's own name in front."""
    if os.path.isabs(name):
        name = os.path.relpath(name, root)
        if name.startswith(".."):
            return None
    parts = [part for part in name.replace(os.sep, "/").split("/") if part not in ("", ".")]
    while parts:
        if ".." not in parts and os.path.isfile(os.path.join(root, *parts)):
            return "/".join(parts)
        parts = parts[1:]
    return None


def references(paths, wanted):
    """{object: the symbols of `wanted` (a set of linker names) it references} for the objects that reference any,
    read in batches."""
    found = {}
    for start in range(0, len(paths), 256):
        for line in run(["nm", "-A", "-u"] + paths[start:start + 256]).splitlines():
            path, _, symbol = line.rpartition(":")
            symbol = symbol.split()[-1] if symbol.split() else ""
            if symbol in wanted:
                found.setdefault(path, set()).add(symbol)
    return found


def relocations(path):
    """{symbol: [(section, offset)]} for the relocations of an object's code and data (not its debugging sections):
    objdump -r prints a section's records under its heading."""
    found = {}
    section = None
    for line in run(["objdump", "-r", path]).splitlines():
        heading = re.match(r"RELOCATION RECORDS FOR \[(.*)\]:", line)
        if heading:
            section = heading.group(1)
            continue
        fields = line.split()
        if section is None or section.startswith(".debug") or len(fields) != 3:
            continue
        symbol = re.split(r"[-+]", fields[2], maxsplit=1)[0]
        found.setdefault(symbol, []).append((section, fields[0]))
    return found


def object_lines(root, path, wanted):
    """(file, line, symbol, where) for every reference of one object to a symbol of `wanted` (a set of linker names),
    placed at the innermost line of the source root's code; file None when no such line places it (where then says
    in which function and at which place the reference is)."""
    present = references([path], wanted).get(path)
    if not present:
        return []
    relocated = relocations(path)

    def frames(section, offset):
        # -i gives the frames a call was inlined through, innermost first: a function line, then its place.
        answer = run(["addr2line", "-e", path, "-j", section, "-i", "-f", "-C", "0x" + offset]).splitlines()
        return [(answer[i], answer[i + 1]) for i in range(0, len(answer) - 1, 2)]

    def placed(chain):
        for function, where in chain:
            file, _, line = where.rpartition(":")
            line = line.split()[0] if line else ""
            relative = place(root, file) if file and file != "??" else None
            if relative and line.isdigit() and line != "0":
                return relative, int(line)
        return None

    def trace(section, offset, seen):
        """The product lines a reference is made for: its own, else, for a function of a library's header that the
        object holds in a section of its own (a template instantiated, an inline function not inlined), the lines
        of the object that call that function, as far as eight calls out."""
        here = placed(frames(section, offset))
        if here:
            return [here]
        owner = section[len(".text."):] if section.startswith(".text.") else None
        if owner is None or owner in seen or len(seen) == 8:
            return []
        lines = []
        for caller_section, caller_offset in relocated.get(owner, []):
            if caller_section != section:
                lines += trace(caller_section, caller_offset, seen | {owner})
        return lines

    found = []
    for symbol in sorted(present):
        for section, offset in relocated.get(symbol, []):
            lines = trace(section, offset, frozenset())
            if lines:
                found += [(relative, line, symbol, None) for relative, line in lines]
            else:
                chain = frames(section, offset)
                function, where = chain[0] if chain else ("??", "??")
                found.append((None, 0, symbol, f"in {function} at {where}"))
    return found


def is_test_code(relative):
    """Test code: a folder named "tests" and the top-level tests/, bench/ and tools/."""
    parts = relative.split("/")
    return parts[0] in ("tests", "bench", "tools") or "tests" in parts[:-1]


def product_objects(build, objects):
    """The objects of `objects` whose target is product code."""
    return [path for path in objects if not is_test_code(target_folder(build, path) + "/object.o")]


def split(text):
    """The text with comments and literals blanked out (lines kept), and the string literals with their lines."""
    code = []
    strings = []
    last = 0
    for match in TOKENS.finditer(text):
        code.append(text[last:match.start()])
        token = match.group(0)
        if token.startswith(('"', 'R"')):
            strings.append((text.count("\n", 0, match.start()) + 1, token))
        code.append(re.sub(r"[^\n]", " ", token))
        last = match.end()
    code.append(text[last:])
    return "".join(code), strings


def product_sources(root):
    """The source files of product code below the root, relative to it, in order: not test code, not build folders
    (configured ones hold a CMakeCache.txt), installed packages or the repository's own data."""
    for folder, folders, files in os.walk(root):
        folders[:] = sorted(name for name in folders if name not in (".git", "node_modules") and
                            not os.path.exists(os.path.join(folder, name, "CMakeCache.txt")))
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            relative = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
            if not is_test_code(relative):
                yield relative


def source_lines(root, relative, cache):
    if relative not in cache:
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
            cache[relative] = source.read().split("\n")
    return cache[relative]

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


def demangled(symbol):
    """A linker name as C++ spells it (the name itself when it is none)."""
    if symbol not in DEMANGLED:
        DEMANGLED[symbol] = run(["c++filt", symbol]).strip() or symbol
    return DEMANGLED[symbol]


DEMANGLED = {}


def name_parts(function):
    """The scope steps of a demangled function's name, without its return type, template arguments and parameters:
    "void std::this_thread::sleep_for<long, std::ratio<1l, 1000l> >(...)" gives ["std", "this_thread", "sleep_for"].
    """
    text = function.replace("(anonymous namespace)", "anonymous")
    depth = 0
    parts = [""]
    for index, character in enumerate(text):
        if character in "<({[":
            if character == "(" and depth == 0 and not text[:index].endswith("operator"):
                break
            depth += 1
        elif character in ">)}]":
            depth = max(depth - 1, 0)
        elif depth == 0 and character == " ":
            parts = [""]  # what came before was the return type
            continue
        elif depth == 0 and text.startswith("::", index):
            parts.append("")
            continue
        elif depth == 0 and text.startswith("::", index - 1):
            continue
        elif depth == 0:
            parts[-1] += character
    return [part for part in parts if part]


CLASS_HEAD = r"\b(?:class|struct)\s+{}\b[^;{{()]*\{{"


def class_body(code, name, near=None):
    """(first line, text) of the body of class `name` in a file's code (comments and literals blanked), the one whose
    head is on line `near` when given; None when the file defines no such class."""
    for head in re.finditer(CLASS_HEAD.format(re.escape(name)), code):
        line = code.count("\n", 0, head.start()) + 1
        if near is not None and line != near:
            continue
        depth = 0
        for index in range(head.end() - 1, len(code)):
            if code[index] == "{":
                depth += 1
            elif code[index] == "}":
                depth -= 1
                if depth == 0:
                    return code.count("\n", 0, head.end()) + 1, code[head.end():index]
        return None
    return None


# A member declaration that gives a value (= or braces), what declares no data member, and a function's "= 0",
# "= default" or "= delete" or an operator.
GIVES_A_VALUE = re.compile(r"(?<![=<>!])=(?!=)|\w\s*\{")
NO_MEMBER = re.compile(r"(?:using|typedef|static|friend)\b")
NO_INITIALIZER = re.compile(r"\boperator\b|\)\s*(?:const\s*)?(?:noexcept\s*)?=\s*(?:default|delete|0)\b")


def initializers(first, body):
    """(line, text) of each default member initializer of a class body: the members' own declarations (not those of
    nested classes or the bodies of member functions) that give a value with = or braces."""
    found = []
    statement, start, depth, index = "", None, 0, 0
    while index < len(body):
        character = body[index]
        if depth == 0 and character == "{" and re.search(r"(\)[\w\s&]*|\b(?:class|struct|union|enum)\b[^;]*)$",
                                                         statement.strip()):
            # A member function's body or a nested type: skipped whole.
            nested = 0
            while index < len(body):
                nested += {"{": 1, "}": -1}.get(body[index], 0)
                index += 1
                if nested == 0:
                    break
            statement, start = "", None
            continue
        if character in "({[":
            depth += 1
        elif character in ")}]":
            depth -= 1
        if start is None and not character.isspace():
            start = first + body.count("\n", 0, index)
        if depth == 0 and character == ";":
            text = statement.strip()
            if (GIVES_A_VALUE.search(text) and not NO_MEMBER.match(text) and not NO_INITIALIZER.search(text)):
                found.append((start, statement))
            statement, start = "", None
        else:
            statement += character
        index += 1
    return found


def initializer_lines(root, relative, line, function, called, cache):
    """The lines of the default member initializers that call `called` (by name, or take its address) in the class
    whose constructor `function` is placed at `line` of `relative`: GCC gives the code of a default member initializer
    the constructor's place (the class head, for a constructor the compiler defines), and no line of its own. Empty
    when the constructor's line calls it itself, or no initializer does."""
    parts = name_parts(function)
    if len(parts) < 2 or parts[-1] != parts[-2]:
        return []
    call = re.compile(r"\b{0}\s*\(|::\s*{0}\b".format(re.escape(called)))
    code_of = {}

    def code(file):
        if file not in code_of:
            code_of[file] = split("\n".join(source_lines(root, file, cache)))[0]
        return code_of[file]

    if call.search(code(relative).split("\n")[line - 1]):
        return []
    folder = os.path.dirname(relative)
    neighbours = sorted(name for name in os.listdir(os.path.join(root, folder)) if name.endswith(SOURCE_SUFFIXES))
    for file in [relative] + [os.path.join(folder, name).replace(os.sep, "/") for name in neighbours]:
        body = class_body(code(file), parts[-1], line if file == relative else None)
        if body is None and file == relative:
            body = class_body(code(file), parts[-1])
        if body is None:
            continue
        found = []
        for start, text in initializers(*body):
            for offset, piece in enumerate(text.lstrip().split("\n")):
                if call.search(piece):
                    found.append((file, start + offset))
        return found
    return []


def object_reads(root, path, wanted, settled=None):
    """(file, line, symbol, where, library) for every reference of one object to a symbol of `wanted` (a set of
    linker names), placed at the innermost line of the source root's code; file None when no such line places it
    (where then says in which function and at which place the reference is). `library` lists the frames (function,
    place) of library code (outside the source root) the reference is made in, innermost first: the reference is that
    code's, made on behalf of the product's line (a wait with a time-out, a sleep, a date-time clock of boost); the
    line tables sometimes name the product's function for an inlined library frame, whose place still tells. A reference
    the line tables place at a constructor's own line, which makes no such call, is made by a default member
    initializer of its class: it is placed at the initializer's line (initializer_lines). `settled(symbol, library)`,
    when given, ends the search for the product's line of a reference made in library code alone (a library
    function of a section of its own) that it accepts: the reference is told unplaced, with that library code, and
    the object's calls of the function are not followed."""
    present = references([path], wanted).get(path)
    if not present:
        return []
    relocated = relocations(path)
    cache = {}
    answers = {}

    def ask(section, offsets):
        """The frames of each offset of one section, from one run of addr2line: -i gives the frames a call was
        inlined through, innermost first (a function line, then its place), -a the address before each."""
        offsets = [offset for offset in offsets if (section, offset) not in answers]
        for start in range(0, len(offsets), 512):
            asked = offsets[start:start + 512]
            answer = run(["addr2line", "-e", path, "-j", section, "-a", "-i", "-f", "-C"] +
                         ["0x" + offset for offset in asked]).splitlines()
            blocks = []
            for line in answer:
                if line.startswith("0x") and (not blocks or len(blocks[-1]) % 2 == 0):
                    blocks.append([])
                elif blocks:
                    blocks[-1].append(line)
            for offset, block in zip(asked, blocks):
                answers[(section, offset)] = [(block[i], block[i + 1]) for i in range(0, len(block) - 1, 2)]
            for offset in asked[len(blocks):]:
                answers[(section, offset)] = []

    def frames(section, offset):
        if (section, offset) not in answers:
            ask(section, [offset])
        return answers[(section, offset)]

    def placed(chain, symbol, library):
        for function, where in chain:
            file, _, line = where.rpartition(":")
            line = line.split()[0] if line else ""
            relative = place(root, file) if file and file != "??" else None
            if relative and line.isdigit() and line != "0":
                called = name_parts(library[-1][0])[-1:] if library else name_parts(demangled(symbol))[-1:]
                moved = initializer_lines(root, relative, int(line), function, called[0], cache) if called else []
                return moved or [(relative, int(line))]
            library.append((function, where))
        return None

    def trace(section, offset, seen, symbol, library):
        """The product lines a reference is made for, each with the library functions it is made in: its own, else,
        for a function of a library's header that the object holds in a section of its own (a template
        instantiated, an inline function not inlined), the lines of the object that call that function, as far as
        eight calls out."""
        here = placed(frames(section, offset), symbol, library)
        if here:
            return [(relative, line, library) for relative, line in here]
        if settled and settled(symbol, library):
            return [(None, 0, library)]
        owner = section[len(".text."):] if section.startswith(".text.") else None
        if owner is None or owner in seen or len(seen) == 8:
            return []
        lines = []
        for caller_section, caller_offset in relocated.get(owner, []):
            if caller_section != section:
                lines += trace(caller_section, caller_offset, seen | {owner}, symbol, list(library))
        return lines

    by_section = {}
    for symbol in present:
        for section, offset in relocated.get(symbol, []):
            by_section.setdefault(section, []).append(offset)
    for section, offsets in by_section.items():
        ask(section, offsets)
    found = []
    for symbol in sorted(present):
        for section, offset in relocated.get(symbol, []):
            lines = trace(section, offset, frozenset(), symbol, [])
            if lines:
                found += [(relative, line, symbol, None if relative else f"in {library[0][0]} at {library[0][1]}",
                           library) for relative, line, library in lines]
            else:
                chain = frames(section, offset)
                function, where = chain[0] if chain else ("??", "??")
                found.append((None, 0, symbol, f"in {function} at {where}", chain))
    return found


def object_lines(root, path, wanted):
    """(file, line, symbol, where) for every reference of one object to a symbol of `wanted` (a set of linker names),
    placed at the innermost line of the source root's code; file None when no such line places it (where then says
    in which function and at which place the reference is). See object_reads."""
    return [(relative, line, symbol, where) for relative, line, symbol, where, _ in object_reads(root, path, wanted)]


def is_test_code(relative):
    """Test code: a folder named "tests" and the top-level tests/, bench/ and tools/."""
    parts = relative.split("/")
    return parts[0] in ("tests", "bench", "tools") or "tests" in parts[:-1]


def source_root(build):
    """The source root a build folder was configured from, or None."""
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8", errors="replace") as cache:
            for line in cache:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return None


def object_sources(build, path, root):
    """The files of the source root an object was compiled from (relative to it), as far as its place in the build
    folder tells: a batch's object is made of the files its generated source includes, another object of the file
    whose path it mirrors below its target's folder ("__" standing for ".."). Empty when that cannot be told."""
    parts = os.path.relpath(path, build).replace(os.sep, "/").split("/")
    if "CMakeFiles" not in parts or len(parts) < parts.index("CMakeFiles") + 3:
        return []
    at = parts.index("CMakeFiles")
    below = parts[at + 2:]
    if below[0] == "Unity" and root:
        try:
            with open(path[:-len(".o")], encoding="utf-8", errors="replace") as batch:
                included = re.findall(r'^#include "([^"]+)"', batch.read(), re.MULTILINE)
        except OSError:
            return []
        return [os.path.relpath(file, root).replace(os.sep, "/") for file in included]
    mirrored = "/".join(below)[:-len(".o")].replace("__", "..")
    return [os.path.normpath(os.path.join("/".join(parts[:at]), mirrored)).replace(os.sep, "/")]


def product_objects(build, objects):
    """The objects of `objects` that hold product code: their target is not test code, nor are all the files they
    were compiled from (a test program a component's own CMake file declares, of files in its tests folder)."""
    root = source_root(build)
    found = []
    for path in objects:
        if is_test_code(target_folder(build, path) + "/object.o"):
            continue
        sources = object_sources(build, path, root)
        if sources and all(is_test_code(source) for source in sources):
            continue
        found.append(path)
    return found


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

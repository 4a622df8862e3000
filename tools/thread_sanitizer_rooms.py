#!/usr/bin/env python3
"""The thread-sanitizer stage's check of its own reach: every room with threads or locks in its sources runs its test
programs under the sanitizer, or says why not, and a program leaves the stage only by its name in
tools/thread-sanitizer.

A room is the folder a test program tests: the folder above the program's "tests" folder (modules/CorvaneScanner for
modules/CorvaneScanner/tests, service/CorvaneServiceKernel for service/CorvaneServiceKernel/tests/kernel), or, for a
program of the top-level tests/ folder, its own folder there (tests/fake_service). Its sources are its C and C++ files
outside any "tests" folder below it, read with comments and literals left out (product_objects.split). A room has
threads or locks when they name a thread, a mutex, a condition variable, std::async or boost.asio of the standard
library, of boost or of POSIX.

The configure step of the stage lists every test program with its folder, how it was chosen
(cmake/CorvaneTargets.cmake, corvane_thread_sanitizer_test), its labels and its source files: chosen (the stage
builds and runs it), integration (named in tools/thread-sanitizer as a program that starts the service and programs
of the install tree, which run beside it unobserved), unnamed-integration (labelled integration, not named),
left-out (named with its reason in tools/thread-sanitizer) or outside (in a folder the stage does not run). The check
fails, naming the program:
- for a program of a room with threads or locks that is outside, with its room and the first line that shows the
  room threaded;
- for a program labelled integration that tools/thread-sanitizer does not name (a label alone leaves nothing out);
- for a program named as integration that carries no integration label, or whose own sources start neither the
  service nor a program of the install tree: none names a starter of the tests' support (STARTERS), in code.

    tools/thread_sanitizer_rooms.py <source root> <list of programs>

Exits 0 when every program is run, or left out by name for a reason that holds, 1 naming each that is not.
tools/thread-sanitizer-test plants one of each.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from product_objects import SOURCE_SUFFIXES, split  # noqa: E402

THREADED = re.compile(
    r"\bstd\s*::\s*(?:thread|jthread|mutex|recursive_mutex|timed_mutex|recursive_timed_mutex|shared_mutex|"
    r"shared_timed_mutex|condition_variable(?:_any)?|async)\b|"
    r"\bboost\s*::\s*(?:thread|mutex|recursive_mutex|timed_mutex|recursive_timed_mutex|shared_mutex|"
    r"condition_variable(?:_any)?|asio)\b|"
    r"\bpthread_(?:create|mutex_lock|cond_wait)\b")


# What starts the real service or a program of the install tree in the tests' support: the service from a copy of the
# install tree (RunningService; WatchedService in a watched mount, and the desktop's pages over it,
# WatchedServicePages; WaitUntilServiceRuns after a start through the helper), the command line (RunConsoleProgram),
# the desktop and the other programs from the copy (StartShowingOutput, StartAsNobody, StartViewAsNobody).
STARTER_NAMES = ("RunningService", "WatchedService", "WatchedServicePages", "WaitUntilServiceRuns", "RunConsoleProgram",
                 "StartShowingOutput", "StartAsNobody", "StartViewAsNobody")
STARTERS = re.compile(r"\b(?:" + "|".join(STARTER_NAMES) + r")\b")


def room_of(folder):
    """The room a program of `folder` (relative to the source root) tests."""
    parts = folder.split("/")
    if "tests" not in parts:
        return folder
    last = len(parts) - 1 - parts[::-1].index("tests")
    return "/".join(parts[:last]) if last > 0 else "/".join(parts[:2])


def threaded(root, room):
    """The first place (file, line, text) in the room's sources that names a thread or a lock, or None."""
    top = os.path.join(root, room)
    for folder, folders, files in os.walk(top):
        folders[:] = sorted(name for name in folders if name != "tests" and not name.startswith(".") and
                            not os.path.exists(os.path.join(folder, name, "CMakeCache.txt")))
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                code, _ = split(source.read())
            for number, line in enumerate(code.split("\n"), 1):
                found = THREADED.search(line)
                if found:
                    return os.path.relpath(path, root).replace(os.sep, "/"), number, found.group(0)
    return None


def starter(root, sources):
    """The first place (file, line, name) where one of the program's own sources names a starter, or None."""
    for relative in sources:
        path = os.path.join(root, relative)
        if not relative.endswith(SOURCE_SUFFIXES) or not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            code, _ = split(source.read())
        for number, line in enumerate(code.split("\n"), 1):
            found = STARTERS.search(line)
            if found:
                return relative, number, found.group(0)
    return None


def named_failures(root, programs):
    """What is wrong with how the programs labelled or named integration leave the stage."""
    failures = []
    for folder, program, how, labels, sources in programs:
        labelled = "integration" in labels
        if how == "unnamed-integration":
            failures.append(f"thread-sanitizer: {program} ({folder}) carries the label integration, but "
                            f"tools/thread-sanitizer does not name it: a label alone leaves no program out; name it "
                            f"(leave_out integration) if it starts the service or a program of the install tree, or "
                            f"let the stage run it")
        elif how == "integration" and not labelled:
            failures.append(f"thread-sanitizer: {program} ({folder}) is named in tools/thread-sanitizer as starting "
                            f"the service or a program of the install tree, but carries no label integration")
        elif how == "integration" and not starter(root, sources):
            failures.append(f"thread-sanitizer: {program} ({folder}) is labelled integration and named so in "
                            f"tools/thread-sanitizer, but starts no service or program of the install tree: none of "
                            f"its sources ({', '.join(sources) or 'none listed'}) names "
                            f"{', '.join(STARTER_NAMES)}; let the stage run it, or leave it out "
                            f"with its own reason (leave_out program)")
    return failures


def main(arguments):
    if len(arguments) != 2:
        print("usage: tools/thread_sanitizer_rooms.py <source root> <list of programs>", file=sys.stderr)
        return 2
    root, listing = arguments
    rooms = {}
    listed = []
    with open(listing, encoding="utf-8") as programs:
        for line in programs:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 5:
                folder, program, how, labels, sources = fields
                rooms.setdefault(room_of(folder), []).append((program, how))
                listed.append((folder, program, how, [label for label in labels.split(",") if label],
                               [source for source in sources.split(";") if source]))
    failures = named_failures(root, listed)
    for room, programs in sorted(rooms.items()):
        outside = sorted(program for program, how in programs if how == "outside")
        if not outside:
            continue
        where = threaded(root, room)
        if where:
            failures.append(f"thread-sanitizer: {room} has threads or locks in its sources ({where[0]}:{where[1]}: "
                            f"{where[2]}), and the stage neither runs nor names with a reason its test programs "
                            f"{', '.join(outside)}: run them (cmake/CorvaneToolchain.cmake, "
                            f"CORVANE_THREAD_SANITIZER_TESTS) or leave them out with the reason in "
                            f"tools/thread-sanitizer")
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        return 1
    chosen = sum(1 for programs in rooms.values() for _, how in programs if how == "chosen")
    integration = sum(1 for _, _, how, _, _ in listed if how == "integration")
    print(f"thread-sanitizer: every room with threads or locks runs its test programs or names why not ({chosen} "
          f"programs run, {integration} named as starting the service or programs of the install tree)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

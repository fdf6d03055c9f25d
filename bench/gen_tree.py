#!/usr/bin/env python3
"""Writes a seeded, reproducible Modula-2 program tree for the benchmarks.

The tree holds the program module Prog.MOD (module 0) in the output
directory and N-1 further modules. Module i imports F modules numbered above
i (so the imports form a DAG), modules iF+1 to iF+F among them, so that the
program reaches every module. Each source opens with a comment of K lines
before its module heading.

With --dirs D the modules lie in D directories src/d00 ... and the directory
holds a VESK.RED of R lines: R-D-2 patterns that match no module come first,
then one line per directory for the modules named after that directory, a
line for Prog.MOD and last a catch-all line that lists every directory. A
--catch-all share of the modules has names that no directory line matches,
so they are found only through the catch-all line. Without --dirs every
source lies next to Prog.MOD and there is no VESK.RED.

Besides the tree the script writes, into the output directory:
  expected.txt  the output m2order must give (CR LF line ends);
  floor.lst     what the floor program does: "R <bytes> <path>" lines (read
                that many bytes of the file) in the order the tool opens the
                files, and "N <name>" lines in the order it prints them;
  modules.txt   "<name> <path>" for every module, the program first.
"""

import argparse
import os
import random
import sys

# Name stems of the modules found through their directory's line, one per
# directory, and of those found only through the catch-all line. No stem of
# the second list starts like one of the first, letter case ignored.
DIRECTORY_STEMS = [
    "Geo", "Str", "Sys", "Win", "Mem", "Fmt", "Net", "Lst",
    "Tbl", "Io", "Gfx", "Snd", "Db", "Ui", "Math", "Time",
]
CATCH_ALL_STEMS = ["Kit", "Aux", "Port", "Hash"]
# Second parts of the names. "Old" is not among them: filler patterns use it.
PARTS = ["Base", "Ops", "Data", "View", "List", "Tree", "Conv", "Util"]

WORDS = ("procedure record pointer array buffer handle window stream cursor "
         "queue sorted index module export import version revision compiler "
         "library").split()


def module_names(rng, count, dirs, catch_all_share):
    """Names and directory numbers (None: the program's directory)."""
    names = ["Prog"]
    places = [None]
    for i in range(1, count):
        place = rng.randrange(dirs) if dirs else None
        if dirs and rng.random() < catch_all_share:
            stem = rng.choice(CATCH_ALL_STEMS)
        elif dirs:
            stem = DIRECTORY_STEMS[place]
        else:
            stem = rng.choice(DIRECTORY_STEMS + CATCH_ALL_STEMS)
        names.append("%s%s%04d" % (stem, rng.choice(PARTS), i))
        places.append(place)
    return names, places


def import_lists(rng, count, fan_out):
    """imports[i]: the distinct modules module i imports, all above i."""
    imports = [[] for _ in range(count)]
    for child in range(1, count):
        imports[(child - 1) // fan_out].append(child)
    for i in range(count):
        above = count - 1 - i
        wanted = min(fan_out, above)
        chosen = set(imports[i])
        while len(chosen) < wanted:
            chosen.add(rng.randrange(i + 1, count))
        extra = sorted(chosen - set(imports[i]))
        rng.shuffle(extra)
        imports[i] += extra
        rng.shuffle(imports[i])
    return imports


def header_comment(rng, name, lines):
    text = ["(* %s -- generated for the m2order benchmarks." % name]
    for n in range(lines):
        words = " ".join(rng.choice(WORDS) for _ in range(9))
        if n % 7 == 3:
            words += " (* nested: %s *)" % rng.choice(WORDS)
        text.append("   %3d %s" % (n, words))
    text[-1] += " *)"
    return text


def import_clauses(rng, names, targets):
    """The import section: FROM clauses for single modules, IMPORT lists."""
    clauses = []
    rest = list(targets)
    while rest:
        take = min(len(rest), rng.choice([1, 1, 2, 3]))
        group, rest = rest[:take], rest[take:]
        if take == 1:
            clauses.append("FROM %s IMPORT %s, Init;" % (names[group[0]], rng.choice(WORDS)))
        else:
            clauses.append("IMPORT " + ", ".join(names[g] for g in group) + ";")
    return clauses


def source_text(rng, names, index, imports, header_lines):
    """The source of module `index` and the byte count the tool must read."""
    name = names[index]
    heading = "MODULE %s;" % name if index == 0 else "IMPLEMENTATION MODULE %s;" % name
    head = header_comment(rng, name, header_lines)
    head.append("<* ASSIGN (StackSize, 8192) *>")
    head.append(heading)
    head += import_clauses(rng, names, imports[index])
    head.append("CONST")  # the first word after the import section
    body = ["  Size = %d;" % index, ""]
    for p in range(3):
        procedure = "%s%d" % (rng.choice(WORDS).capitalize(), p)
        body += ["PROCEDURE %s(VAR x: INTEGER);" % procedure,
                 "BEGIN", "  x := x + Size (* step *)", "END %s;" % procedure, ""]
    body += ["BEGIN", "END %s." % name, ""]
    head_text = "\r\n".join(head) + "\r\n"
    return head_text + "\r\n".join(body), len(head_text.encode())


def file_name(rng, name, lowercase_share, index):
    lower = index != 0 and rng.random() < lowercase_share
    return name + (".mod" if lower else ".MOD")


def redirection_lines(rng, count, dirs):
    """Fillers that match no module, then the lines that place the modules."""
    directories = ["src\\d%02d" % d for d in range(dirs)]
    placing = ["%s*.MOD = %s" % (DIRECTORY_STEMS[d], directories[d]) for d in range(dirs)]
    placing.append("Prog.MOD = .")
    placing.append("* = " + "; ".join(directories))
    fillers = []
    for n in range(count - len(placing)):
        stem = rng.choice(DIRECTORY_STEMS + CATCH_ALL_STEMS)
        kind = rng.randrange(4)
        if kind == 0:
            pattern = "%sOld%d*.MOD" % (stem, n)  # no name part starts with "Old"
        elif kind == 1:
            pattern = "*%d.DEF" % n  # every module file ends in .MOD
        elif kind == 2:
            pattern = "%s?%d??.SYM" % (stem, n)
        else:
            pattern = "*%s*%d.OBJ" % (stem, n)
        target = rng.choice(directories + ["lib\\old", "C:\\m2\\lib"])
        fillers.append("%s = %s" % (pattern, target))
    return fillers + placing


def expected_run(names, files, imports, sizes, red_size):
    """The tool's depth-first order: imports visited last-named first."""
    visited = [False] * len(names)
    out = []
    plan = ["R %d VESK.RED" % red_size] if red_size is not None else []
    stack = [(0, False)]
    while stack:
        module, done = stack.pop()
        if done:
            out.append(names[module])
            plan.append("N " + names[module])
            continue
        if visited[module]:
            continue
        visited[module] = True
        plan.append("R %d %s" % (sizes[module], files[module]))
        stack.append((module, True))
        # The tool visits the imports in reverse order of their names in the
        # source; pushing them in source order pops the last-named first.
        for target in imports[module]:
            stack.append((target, False))
    return out, plan


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", help="directory to create (must not exist)")
    parser.add_argument("--modules", type=int, default=50, help="N, at most 2047")
    parser.add_argument("--imports", type=int, default=4, help="F, imports per module")
    parser.add_argument("--header-lines", type=int, default=10, help="K")
    parser.add_argument("--dirs", type=int, default=0, help="D; 0: no VESK.RED")
    parser.add_argument("--redirections", type=int, default=0, help="R")
    parser.add_argument("--lowercase", type=float, default=0.0,
                        help="share of modules whose file ends in .mod")
    parser.add_argument("--catch-all", type=float, default=0.0,
                        help="share of modules found only through the last line")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if not 1 <= args.modules <= 2047:
        sys.exit("--modules must be 1 to 2047")
    if args.dirs > len(DIRECTORY_STEMS):
        sys.exit("--dirs must be at most %d" % len(DIRECTORY_STEMS))
    if args.dirs and not args.dirs + 2 <= args.redirections <= 2047:
        sys.exit("--redirections must be D+2 to 2047")

    rng = random.Random(args.seed)
    names, places = module_names(rng, args.modules, args.dirs, args.catch_all)
    imports = import_lists(rng, args.modules, args.imports)
    os.makedirs(args.out)
    files = []
    sizes = []
    for i, name in enumerate(names):
        directory = "." if places[i] is None else os.path.join("src", "d%02d" % places[i])
        os.makedirs(os.path.join(args.out, directory), exist_ok=True)
        path = os.path.normpath(os.path.join(directory, file_name(rng, name, args.lowercase, i)))
        text, needed = source_text(rng, names, i, imports, args.header_lines)
        with open(os.path.join(args.out, path), "w", newline="") as f:
            f.write(text)
        files.append(path)
        sizes.append(needed)

    red_size = None
    if args.dirs:
        lines = redirection_lines(rng, args.redirections, args.dirs)
        red = "".join(line + "\r\n" for line in lines)
        with open(os.path.join(args.out, "VESK.RED"), "w", newline="") as f:
            f.write(red)
        red_size = len(red.encode())

    out, plan = expected_run(names, files, imports, sizes, red_size)
    with open(os.path.join(args.out, "expected.txt"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in out))
    with open(os.path.join(args.out, "floor.lst"), "w") as f:
        f.write("".join(line + "\n" for line in plan))
    with open(os.path.join(args.out, "modules.txt"), "w") as f:
        f.write("".join("%s %s\n" % (n, p) for n, p in zip(names, files)))


if __name__ == "__main__":
    main()

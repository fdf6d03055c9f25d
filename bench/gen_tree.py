#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes a seeded, reproducible Modula-2 program tree for the benchmarks.

The tree holds the program module Prog.MOD (module 0) in the output
directory and N-1 further modules. Module i imports F modules numbered above
i (so the imports form a DAG), modules iF+1 to iF+F among them, so that the
program reaches every module. Each source opens with a comment of K lines
before its module heading; with --comment-style decorated, dressed as real
headers are: rows of stars above and below, " * " at the start of every
line, nested remarks and (** stars **) inside.

With --dirs D the modules lie in D directories src/d00 ... and the directory
holds a VESK.RED of R lines: R-D-2 patterns that match no module come first,
then one line per directory for the modules named after that directory, a
line for Prog.MOD and last a catch-all line that lists every directory. A
--catch-all share of the modules has names that no directory line matches,
so they are found only through the catch-all line. Without --dirs every
source lies next to Prog.MOD and there is no VESK.RED.

With --mix NAME the R-D-2 lines before the last D+2 are of the kinds that
MIXES lists for NAME, each naming one of the D directories, and some of them
match modules; each module then lies in a directory of the first line that
its file name matches. Whatever the mix, the first matching line of every
module is worked out with Wildcard below, written for this script, and
each module must lie in a directory of that line.

Besides the tree the script writes, into the output directory:
  expected.txt  the output m2order must give (CR LF line ends);
  floor.lst     what the floor program does: "R <bytes> <path>" lines (read
                that many bytes of the file) in the order the tool opens the
                files, "N <name>" lines in the order it prints them, and
                "L <directory>" lines for the directories the tool lists, each
                before the first file it looks for there;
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


# The tool's wildcard rules: "*" any run, "?" one character, every other
# pattern character itself with only a-z folded onto A-Z. (fnmatch differs:
# it has [...] sets and folds by the platform's rules.)
FOLD = str.maketrans("abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ")


class Segment:
    """Pattern characters between stars: "?" stands for any one character."""

    def __init__(self, text):
        self.size = len(text)
        self.text = text if "?" not in text else None
        self.fixed = [(k, c) for k, c in enumerate(text) if c != "?"]

    def at(self, name, start):
        """True when the segment matches `name` from `start` on (which leaves room for it)."""
        if self.text is not None:
            return name.startswith(self.text, start)
        for k, c in self.fixed:
            if name[start + k] != c:
                return False
        return True


class Wildcard:
    """A pattern split at its stars: head, middle segments, tail."""

    def __init__(self, pattern):
        parts = [Segment(part) for part in pattern.translate(FOLD).split("*")]
        self.stars = len(parts) > 1
        self.head = parts[0]
        self.tail = parts[-1] if self.stars else Segment("")
        self.middle = [part for part in parts[1:-1] if part.size]
        self.shortest = self.head.size + self.tail.size + sum(m.size for m in self.middle)

    def matches(self, name):
        """`name` with its letters already folded."""
        if len(name) < self.shortest or (not self.stars and len(name) != self.shortest):
            return False
        end = len(name) - self.tail.size
        if not self.head.at(name, 0) or not self.tail.at(name, end):
            return False
        # Each middle segment at its leftmost place after the one before: a
        # later place never leaves more room for the segments that follow.
        at = self.head.size
        for segment in self.middle:
            while at + segment.size <= end and not segment.at(name, at):
                at += 1
            if at + segment.size > end:
                return False
            at += segment.size
        return True


def first_matches(names, lines):
    """For each module, the index of the first line whose pattern its file
    name (the tool looks for NAME.MOD) matches."""
    patterns = [Wildcard(line.split("=", 1)[0].strip()) for line in lines]
    firsts = []
    for name in names:
        folded = (name + ".MOD").translate(FOLD)
        firsts.append(next((i for i, p in enumerate(patterns) if p.matches(folded)), None))
    return firsts


def module_names(rng, count, dirs, catch_all_share, infix):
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
        names.append("%s%s%s%04d" % (stem, rng.choice(PARTS), infix, i))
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


def decorated_comment(rng, name, lines):
    """A header in the style real code dresses it: rows of stars above and
    below, " * " before every line, nested remarks and (** stars **)."""
    text = ["(" + "*" * 75, " * %s -- generated for the m2order benchmarks." % name, " *"]
    for n in range(lines):
        words = " ".join(rng.choice(WORDS) for _ in range(8))
        if n % 7 == 3:
            words += " (* nested: %s *)" % rng.choice(WORDS)
        elif n % 7 == 5:
            words = "(** %s **) %s" % (rng.choice(WORDS), words)
        text.append(" * %s" % words)
    text.append(" " + "*" * 75 + ")")
    return text


COMMENT_STYLES = {"plain": header_comment, "decorated": decorated_comment}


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


def source_text(rng, names, index, imports, header_lines, comment_style, procedures):
    """The source of module `index` and the byte count the tool must read."""
    name = names[index]
    heading = "MODULE %s;" % name if index == 0 else "IMPLEMENTATION MODULE %s;" % name
    head = COMMENT_STYLES[comment_style](rng, name, header_lines)
    head.append("<* ASSIGN (StackSize, 8192) *>")
    head.append(heading)
    head += import_clauses(rng, names, imports[index])
    head.append("CONST")  # the first word after the import section
    body = ["  Size = %d;" % index, ""]
    for p in range(procedures):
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


# Line kinds of the mixes. Each takes the generator, the line's number and
# the module names, and returns a pattern; "match" kinds are cut from a
# module's file name, so they match it and perhaps others, the rest match
# rarely or never (no module name holds a Q, a J or "Rala"; module file
# names are 13 to 16 characters long, Prog.MOD aside).
def inner_match(rng, n, names):
    """A piece across the end of a name's part and its number, as in "*ps012*"."""
    name = rng.choice(names[1:] or names)
    piece = name[len(name) - 4 - rng.randint(1, 2):len(name) - rng.randint(1, 2)]
    return "*%s*%s" % (piece, rng.choice(["", ".MOD"]))


def inner_miss(rng, n, names):
    return rng.choice(["*Q%d*.MOD" % n, "*Rala*J%d*.MOD" % n, "*%sQ*%d*" % (rng.choice(PARTS), n)])


def shared_suffix(rng, n, names):
    stem = rng.choice(DIRECTORY_STEMS + CATCH_ALL_STEMS)
    return rng.choice(["%sOld%d*.MOD" % (stem, n), "*%s?%dQ.MOD" % (stem, n),
                       "*%d%s.MOD" % (n, stem), "?%s*%dJ.MOD" % (stem, n)])


def question_marks(rng, n, names):
    return rng.choice(["Z??%d*" % n, "*?X?%d*.M?D" % n, "%s?%s??%dQ*" % (
        rng.choice(DIRECTORY_STEMS), rng.choice(PARTS), n)])


def question_match(rng, n, names):
    """A module's file name with one to three runs of its characters made "?"."""
    name = list(rng.choice(names[1:] or names) + ".MOD")
    for _ in range(rng.randint(1, 3)):
        start = rng.randrange(len(name))
        for i in range(start, min(len(name), start + rng.randint(1, 3))):
            name[i] = "?"
    return "".join(name)


def no_literal(rng, n, names):
    short = rng.randint(1, 12)
    long = rng.randint(17, 60)
    cut = rng.randint(0, long)
    return rng.choice(["?" * short, "?" * long, "?" * long + "*", "*" + "?" * long,
                       "?" * cut + "*" + "?" * (long - cut)])


def near_miss(rng, n, names):
    """Begins and ends as module file names do, fails in between."""
    stem = rng.choice(DIRECTORY_STEMS + CATCH_ALL_STEMS)
    return rng.choice(["%s*Q%d*.MOD" % (stem, n), "%s%s*J%d.MOD" % (stem, rng.choice(PARTS), n),
                       "%s*%d?Rala*.MOD" % (stem, n)])


MIXES = {
    "inner": [inner_match, inner_miss],
    "suffix": [shared_suffix],
    "qmarks": [question_marks, question_match],
    "noliteral": [no_literal],
    "deep": [near_miss],
    "mixed": [inner_match, inner_miss, shared_suffix, question_marks, question_match,
              no_literal, near_miss],
}


def mixed_lines(rng, count, dirs, mix, names):
    """Lines of the mix's kinds, each naming a directory, then the placing lines."""
    directories = ["src\\d%02d" % d for d in range(dirs)]
    placing = ["%s*.MOD = %s" % (DIRECTORY_STEMS[d], directories[d]) for d in range(dirs)]
    placing.append("Prog.MOD = .")
    placing.append("* = " + "; ".join(directories))
    lines = []
    for n in range(count - len(placing)):
        pattern = rng.choice(MIXES[mix])(rng, n, names)
        lines.append("%s = %s" % (pattern, rng.choice(directories)))
    return lines + placing


def line_places(line):
    """The directory numbers a line lists, None standing for "."."""
    items = [item.strip() for item in line.split("=", 1)[1].split(";")]
    return [None if item == "." else int(item[len("src\\d"):])
            for item in items if item == "." or item.startswith("src\\d")]


def place_by_lines(rng, firsts, lines):
    """Each module in one of the directories of the first line it matches."""
    return [rng.choice(line_places(lines[first])) for first in firsts]


def check_places(names, places, firsts, lines):
    """Stops unless every module lies in a directory of its first matching line."""
    for name, place, first in zip(names, places, firsts):
        if first is None or place not in line_places(lines[first]):
            sys.exit("gen_tree.py: %s.MOD would not be found: its first matching line is %s"
                     % (name, "none" if first is None else "%d, %s" % (first + 1, lines[first])))


def searched_places(places, firsts, lines):
    """For each module, the directories the tool searches for its file, in order:
    those of its first matching line up to its own (only its own without lines)."""
    if not lines:
        return [[place] for place in places]
    searched = []
    for place, first in zip(places, firsts):
        listed = line_places(lines[first])
        searched.append(listed[:listed.index(place) + 1])
    return searched


def expected_run(names, files, imports, sizes, red_size, searched):
    """The tool's depth-first order: imports visited last-named first."""
    visited = [False] * len(names)
    out = []
    # The tool lists the program's directory first, and the others as it
    # first looks for a file in them, "src" on the way to the first of them.
    plan = ["L ."]
    listed = {None}
    if red_size is not None:
        plan.append("R %d VESK.RED" % red_size)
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
        for place in searched[module]:
            if place not in listed:
                if len(listed) == 1:
                    plan.append("L src")
                listed.add(place)
                plan.append("L src/d%02d" % place)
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
    parser.add_argument("--comment-style", choices=sorted(COMMENT_STYLES), default="plain",
                        help="of the header comments: plain, or decorated with rows of stars")
    parser.add_argument("--long-names", action="store_true",
                        help="names of about 21 characters (GeoDataManagement0042)")
    parser.add_argument("--procedures", type=int, default=3,
                        help="in the body of each module, after its import section")
    parser.add_argument("--dirs", type=int, default=0, help="D; 0: no VESK.RED")
    parser.add_argument("--redirections", type=int, default=0, help="R")
    parser.add_argument("--lowercase", type=float, default=0.0,
                        help="share of modules whose file ends in .mod")
    parser.add_argument("--catch-all", type=float, default=0.0,
                        help="share of modules found only through the last line")
    parser.add_argument("--mix", choices=sorted(MIXES),
                        help="kinds of the lines before the last D+2 (needs --dirs)")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if not 1 <= args.modules <= 2047:
        sys.exit("--modules must be 1 to 2047")
    if args.dirs > len(DIRECTORY_STEMS):
        sys.exit("--dirs must be at most %d" % len(DIRECTORY_STEMS))
    if args.dirs and not args.dirs + 2 <= args.redirections <= 2047:
        sys.exit("--redirections must be D+2 to 2047")
    if args.mix and not args.dirs:
        sys.exit("--mix needs --dirs")

    rng = random.Random(args.seed)
    names, places = module_names(rng, args.modules, args.dirs, args.catch_all,
                                 "Management" if args.long_names else "")
    imports = import_lists(rng, args.modules, args.imports)
    lines = []
    firsts = None
    if args.mix:
        lines = mixed_lines(rng, args.redirections, args.dirs, args.mix, names)
        firsts = first_matches(names, lines)
        places = place_by_lines(rng, firsts, lines)
    os.makedirs(args.out)
    files = []
    sizes = []
    for i, name in enumerate(names):
        directory = "." if places[i] is None else os.path.join("src", "d%02d" % places[i])
        os.makedirs(os.path.join(args.out, directory), exist_ok=True)
        path = os.path.normpath(os.path.join(directory, file_name(rng, name, args.lowercase, i)))
        text, needed = source_text(rng, names, i, imports, args.header_lines,
                                   args.comment_style, args.procedures)
        with open(os.path.join(args.out, path), "w", newline="") as f:
            f.write(text)
        files.append(path)
        sizes.append(needed)

    red_size = None
    if args.dirs:
        if not args.mix:
            lines = redirection_lines(rng, args.redirections, args.dirs)
            firsts = first_matches(names, lines)
            check_places(names, places, firsts, lines)
        red = "".join(line + "\r\n" for line in lines)
        with open(os.path.join(args.out, "VESK.RED"), "w", newline="") as f:
            f.write(red)
        red_size = len(red.encode())

    searched = searched_places(places, firsts, lines)
    out, plan = expected_run(names, files, imports, sizes, red_size, searched)
    with open(os.path.join(args.out, "expected.txt"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in out))
    with open(os.path.join(args.out, "floor.lst"), "w") as f:
        f.write("".join(line + "\n" for line in plan))
    with open(os.path.join(args.out, "modules.txt"), "w") as f:
        f.write("".join("%s %s\n" % (n, p) for n, p in zip(names, files)))


if __name__ == "__main__":
    main()

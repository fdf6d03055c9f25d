#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes a program tree built to make the source look-up slow.

Prog.MOD imports 2046 modules whose names are 507 characters long: 503
letters A and a 4-digit number, each number once. None of them has a
source. VESK.RED holds 2046 patterns made to fail on every one of those
names only at their end, after a long stretch that matches:

  *A{255}B####*.MOD        (the default: a run of 255 letters A)
  *(A?){127}AB####*.MOD    (--qmarks: "A?" pairs in place of the run)

each with a 4-digit number of its own, and last the line "* = ." through
which Prog.MOD is found. Every name is thus tried against every pattern
before the last line takes it, and each try has to pass over most of the
name. All of it stays within the tool's limits: 2047 modules, 2047
redirection lines, names under 508 characters, lines under 1024.

Writes expected.txt beside the tree: the output m2order must give (only
Prog, as no other module has a source).
"""

import argparse
import os

MODULES = 2046
NAME_LETTERS = 503
RUN = 255


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", help="directory to create (must not exist)")
    parser.add_argument("--qmarks", action="store_true",
                        help='"A?" pairs in place of the run of A in each pattern')
    args = parser.parse_args()

    names = ["A" * NAME_LETTERS + "%04d" % i for i in range(MODULES)]
    run = "A?" * (RUN // 2) + "A" if args.qmarks else "A" * RUN
    patterns = ["*%sB%04d*.MOD" % (run, i) for i in range(MODULES)]

    os.makedirs(args.out)
    with open(os.path.join(args.out, "Prog.MOD"), "w", newline="") as f:
        f.write("MODULE Prog;\r\nIMPORT\r\n")
        f.write(",\r\n".join("  " + name for name in names))
        f.write(";\r\nEND Prog.\r\n")
    with open(os.path.join(args.out, "VESK.RED"), "w", newline="") as f:
        for pattern in patterns:
            f.write("%s = .\r\n" % pattern)
        f.write("* = .\r\n")
    with open(os.path.join(args.out, "expected.txt"), "w", newline="") as f:
        f.write("Prog\r\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Runs astroalign.find_transform on the point-list pairs of a case file.

Input (argv[1]), one case per three lines:
    case NAME
    a N x1 y1 x2 y2 ...      (source points)
    b M x1 y1 x2 y2 ...      (target points)
Output, one line per case:
    NAME ok A B C D E F      (x' = A x + B y + C, y' = D x + E y + F)
    NAME fail REASON
With a repetition count (argv[2]) every case is timed over that many calls
and the line ends with the mean seconds per call.
"""
import sys
import time

import numpy as np
import astroalign


def points(line):
    fields = line.split()
    n = int(fields[1])
    return np.array([float(v) for v in fields[2:2 + 2 * n]]).reshape(n, 2)


def main():
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    with open(sys.argv[1]) as f:
        lines = [line for line in f.read().splitlines() if line.strip()]
    for i in range(0, len(lines), 3):
        name = lines[i].split()[1]
        source, target = points(lines[i + 1]), points(lines[i + 2])
        try:
            transform, _ = astroalign.find_transform(source, target)
            m = transform.params
            result = "ok " + " ".join(repr(float(v)) for v in
                                     (m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2]))
        except Exception as error:  # astroalign raises several kinds for "no match"
            result = "fail " + type(error).__name__
        if repeats > 0:
            start = time.perf_counter()
            for _ in range(repeats):
                try:
                    astroalign.find_transform(source, target)
                except Exception:
                    pass
            result += " %.9f" % ((time.perf_counter() - start) / repeats)
        print(name, result, flush=True)


if __name__ == "__main__":
    main()

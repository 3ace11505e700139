#!/usr/bin/env python3
"""Times astroalign.register on a rendered star-field pair.

Input (argv[1]): first line "SIDE A B TX TY" (the image's point for a
reference point (x, y) is (A x + B y + TX, -B x + A y + TY)), then one star a
line, "X Y FLUX SIGMA", in reference pixels. Both frames are rendered here
(Gaussian stars on a sky of 200 with read noise 4, seeded), so no large file
passes between the programs. argv[2] is the number of timed calls.
Output: "ok SECONDS" (the mean per call) or "fail REASON".
"""
import sys
import time

import numpy as np
import astroalign


def render(side, stars, seed):
    rng = np.random.default_rng(seed)
    image = rng.normal(200.0, 4.0, (side, side)).astype(np.float32)
    for x, y, flux, sigma in stars:
        reach = int(np.ceil(6 * sigma)) + 1
        x0, y0 = int(round(x)), int(round(y))
        xs = np.arange(max(x0 - reach, 0), min(x0 + reach + 1, side))
        ys = np.arange(max(y0 - reach, 0), min(y0 + reach + 1, side))
        if len(xs) == 0 or len(ys) == 0:
            continue
        gx = np.exp(-0.5 * ((xs - x) / sigma) ** 2)
        gy = np.exp(-0.5 * ((ys - y) / sigma) ** 2)
        image[ys[0]:ys[-1] + 1, xs[0]:xs[-1] + 1] += (flux / (2 * np.pi * sigma * sigma)) * np.outer(gy, gx)
    return image


def main():
    with open(sys.argv[1]) as f:
        lines = [line.split() for line in f.read().splitlines() if line.strip()]
    repeats = int(sys.argv[2])
    side = int(lines[0][0])
    a, b, tx, ty = (float(v) for v in lines[0][1:5])
    reference = [tuple(float(v) for v in line) for line in lines[1:]]
    moved = [(a * x + b * y + tx, -b * x + a * y + ty, flux, sigma) for x, y, flux, sigma in reference]
    target = render(side, reference, 1)
    source = render(side, moved, 2)
    try:
        astroalign.register(source, target)
        start = time.perf_counter()
        for _ in range(repeats):
            astroalign.register(source, target)
        print("ok %.6f" % ((time.perf_counter() - start) / repeats), flush=True)
    except Exception as error:  # astroalign raises several kinds for "no match"
        print("fail " + type(error).__name__, flush=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes a plate-solving star file ("platesolve9.dat") from a star list.

An implementation of the file format on its own, independent of the
program's writer, so that the program's reader is checked against a file it
did not make:

    little-endian 32-bit words; bits 25-31 a code: 0..124 a star of
    magnitude code * 0.1 + 4.5, 125 end mark, 126 running-RA set, 127 zone
    start. A star holds its RA increment (units of 360/8,192,000 degree) in
    bits 0-9 and its declination above the southern edge of its band (units
    of 1/32,000 degree) in bits 10-24; codes 126 and 127 hold the running RA
    in bits 0-22. Zone = int(RA * 2) + 720 * (band + 90), band = the whole
    degree below the declination (-90..89); 129,600 zones in order, each
    opened by a code-127 word; the last word has code 125.

usage: write_platesolve_file.py STARS OUTPUT [--band-marks]

STARS holds one star a line: RA and Dec in degrees and the magnitude code.
With --band-marks a code-125 word also closes every declination band.
"""

import math
import struct
import sys

RA_UNITS = 8192000
DEC_UNITS = 32000
ZONES = 129600
ZONES_PER_BAND = 720


def band_of(dec):
    dec = min(max(dec, -89.9999), 89.9999)
    return int(math.floor(dec + 90.0)) - 90


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    band_marks = len(sys.argv) == 4 and sys.argv[3] == "--band-marks"
    zones = [[] for _ in range(ZONES)]
    with open(sys.argv[1]) as f:
        for line in f:
            fields = line.split()
            if len(fields) < 3:
                continue
            ra, dec, code = float(fields[0]), float(fields[1]), int(fields[2])
            units = int(round(ra * RA_UNITS / 360.0)) % RA_UNITS
            band = band_of(dec)
            dec_bits = int(round((dec + 90.0) * DEC_UNITS)) - (band + 90) * DEC_UNITS
            zone = units * ZONES_PER_BAND // RA_UNITS + ZONES_PER_BAND * (band + 90)
            zones[zone].append((units, dec_bits, code))

    words = []
    for zone in range(ZONES):
        start = (zone % ZONES_PER_BAND) * RA_UNITS // ZONES_PER_BAND
        words.append(127 << 25 | start)
        running = start
        for units, dec_bits, code in sorted(zones[zone]):
            if units - running > 1023:
                words.append(126 << 25 | units)
                running = units
            words.append(code << 25 | dec_bits << 10 | (units - running))
            running = units
        if band_marks and zone % ZONES_PER_BAND == ZONES_PER_BAND - 1 and zone != ZONES - 1:
            words.append(125 << 25)
    words.append(125 << 25)

    with open(sys.argv[2], "wb") as out:
        out.write(struct.pack("<%dI" % len(words), *words))


if __name__ == "__main__":
    main()

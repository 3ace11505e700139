// Writes the plate-solving star file from a star list: one star a line, its
// RA and Dec in degrees and its magnitude, separated by blanks or commas.
// Lines that do not begin with a number (headers, comments, messages) are
// skipped. Started as
//   platesolve-writer <output file> [<star list>]
// and reads the standard input without a star list. scripts/make-platesolve-file
// feeds it the Tycho-2 stars of an astrometry.net index.

#include "astrometry/PlateSolveFile.h"
#include "base/TextParsers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool StartsWithNumber(const std::string& line)
{
    for (const char c : line) {
        if (c == ' ' || c == '\t') continue;
        return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    }
    return false;
}

void ReadStars(std::istream& in, std::vector<ov::TCatalogStar>& stars, int64_t& skipped)
{
    std::string line;
    std::array<double, 3> values{};
    while (std::getline(in, line)) {
        // Commas separate here; the number reader would take them as decimal points.
        std::replace(line.begin(), line.end(), ',', ' ');
        if (!StartsWithNumber(line) || ov::ParseNumbers(line, values, false, false) < 3) {
            ++skipped;
            continue;
        }
        stars.push_back({values[0], values[1], values[2]});
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: platesolve-writer <output file> [<star list>]\n");
        return 1;
    }
    std::vector<ov::TCatalogStar> stars;
    int64_t skipped = 0;
    if (argc == 3) {
        std::ifstream in(argv[2]);
        if (!in) {
            std::fprintf(stderr, "platesolve-writer: cannot read %s\n", argv[2]);
            return 1;
        }
        ReadStars(in, stars, skipped);
    } else {
        ReadStars(std::cin, stars, skipped);
    }
    if (!ov::WritePlateSolveFile(stars, argv[1])) {
        std::fprintf(stderr, "platesolve-writer: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(stderr, "platesolve-writer: %zu stars written to %s, %lld lines skipped\n", stars.size(),
                 argv[1], static_cast<long long>(skipped));
    return 0;
}

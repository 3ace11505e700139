// Writes the GSC region index "orvetic9.dat" from a copy of the GSC in its
// compressed layout (region folders "N0000" ... "S8230" of "NNNN.GSC"
// files), for the program's folder. Started as
//   gsc-index-writer <GSC folder> <output file>

#include "atlas/GSCRegionIndex.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gsc-index-writer <GSC folder> <output file>\n");
        return 2;
    }
    int32_t missing = 0;
    std::string error;
    if (!ov::WriteGSCRegionIndex(argv[1], argv[2], missing, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (missing > 0)
        std::fprintf(stderr, "%d region files missing or unreadable\n", static_cast<int>(missing));
    return 0;
}

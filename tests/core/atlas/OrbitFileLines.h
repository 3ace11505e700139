#pragma once

// Lines of the orbit files written from their published column layouts:
// MPCORB.DAT and the one-line comet files.

#include <initializer_list>
#include <string>
#include <utility>

namespace ov::test::orbit_lines {

// A line with each text at its 1-based column, blanks between.
inline std::string Columns(std::initializer_list<std::pair<int, std::string>> fields)
{
    std::string line;
    for (const auto& [column, text] : fields) {
        const size_t at = static_cast<size_t>(column - 1);
        if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
        line.replace(at, text.size(), text);
    }
    return line;
}

// An MPCORB line: designation 1-7, H 9-13, G 15-19, epoch 21-25, M 27-35,
// peri 38-46, node 49-57, i 60-68, e 71-79, n 81-91, a 93-103, the readable
// designation right-aligned to end at column 174 for a number, the name
// from 176.
inline std::string MpcOrbLine(const std::string& packed, const std::string& h, const std::string& g,
                              const std::string& readable, const std::string& name = {})
{
    std::string line = Columns({{1, packed},
                                {9, h},
                                {15, g},
                                {21, "K2555"},
                                {27, "145.84905"},
                                {38, " 73.28579"},
                                {49, " 80.25414"},
                                {60, " 10.58760"},
                                {71, "0.0791840"},
                                {81, " 0.21418047"},
                                {93, "  2.7660512"},
                                {108, "0 E2024-V47  7353 125 1801-2024 0.80 M-v 30k MPCLINUX   4000"},
                                {202, ""}});
    line.replace(174 - readable.size(), readable.size(), readable);
    if (!name.empty()) line.replace(175, name.size(), name);
    return line;
}

// A comet line: number 1-4, orbit type 5, provisional 6-12, perihelion year
// 15-18, month 20-21, day 23-29, q 31-39, e 42-49, peri 52-59, node 62-69,
// i 72-79, epoch 82-89, H 92-95, k 97-100, designation and name from 103.
inline std::string CometLine(const std::string& designation, const std::string& h, const std::string& k,
                             const std::string& text)
{
    return Columns({{1, designation},
                    {15, "2020 07  3.6788"},
                    {31, " 0.294218"},
                    {42, "0.999181"},
                    {52, " 37.2695"},
                    {62, " 61.0101"},
                    {72, "128.9375"},
                    {82, "20200813"},
                    {92, h},
                    {97, k},
                    {103, text},
                    {160, "MPEC 2020-P22"}});
}

} // namespace ov::test::orbit_lines

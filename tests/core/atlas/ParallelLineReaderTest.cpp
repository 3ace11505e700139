// The block-wise line reader that parses large orbit files on several
// threads: the same lines as the one-buffer reader, in the file's order, for
// every block and slice size and thread count; and MPCORB.DAT loaded through
// it exactly as line by line.

#include "OrbitFileLines.h"

#include "atlas/ParallelLineReader.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TTextReader.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ov {
namespace parallel_line_reader_test {

using platform::test::TTempFolder;
using namespace test::orbit_lines;

// The edge texts and the smallest blocks are sized from the reader's own limit, so the line ends
// still fall on the block ends if it changes.
constexpr size_t kMaxLine = TTextReader::kMaxLine;

// The lines TTextReader gives for File, the empty ones left out.
std::vector<std::string> ReaderLines(const std::string& file)
{
    TTextReader reader;
    EXPECT_TRUE(reader.Open(file));
    std::vector<std::string> lines;
    std::string_view line;
    // The view is copied into a string at once, so the lines outlive the reader and its buffer.
    while (reader.NextLine(line))
        if (!line.empty()) lines.emplace_back(line);
    return lines;
}

// Collects the lines as a loader would: the first callback parses a slice into the vector of its
// slot, the second appends that slot to the result. Comparing the result with ReaderLines
// therefore checks the order of the slots as well as the splitting.
std::vector<std::string> ParallelLines(const std::string& file, const TParallelLineReader& reader,
                                       int32_t threads)
{
    // One vector per slot, all made before the reading starts, so parsing threads fill separate
    // vectors and never resize the outer one.
    std::vector<std::vector<std::string>> slots(static_cast<size_t>(reader.SlotCount()));
    std::vector<std::string> lines;
    const bool read = reader.Read(
        file, threads,
        [&slots](int32_t slot, std::string_view text) {
            std::vector<std::string>& mine = slots[static_cast<size_t>(slot)];
            // The slot count does not depend on the file, so a slot can serve several slices.
            // Without clearing, the lines of an earlier slice would be taken again.
            mine.clear();
            return ForEachTextLine(text, [&mine](std::string_view line) { mine.emplace_back(line); });
        },
        [&](int32_t slot) {
            const std::vector<std::string>& taken = slots[static_cast<size_t>(slot)];
            // Appends to one shared vector without a lock, relying on Read to hand over the slots
            // one at a time and in the file's order.
            lines.insert(lines.end(), taken.begin(), taken.end());
        });
    EXPECT_TRUE(read);
    return lines;
}

// Texts whose line ends, zero bytes and long lines fall on every kind of
// place: block ends (blocks of kMaxLine bytes), slice ends, a CR and its LF
// split between blocks.
std::vector<std::string> EdgeTexts()
{
    // Texts with a zero byte carry an explicit length, as a string made from a plain literal would
    // end there: "before", the zero, "after" and the line feed make 13. In the text starting with
    // kMaxLine - 1 times 'x' and "\r\n", the CR is the last byte of the first block and the LF the
    // first of the second.
    std::vector<std::string> texts = {
        "",
        "a",
        "\n",
        "\r\n\r\n\n\r",
        "first\nsecond\r\nthird\rfourth",
        "ends\n",
        std::string("before\0after\n", 13),
        std::string("\0hidden\n", 8),
        std::string(kMaxLine, 'x'),
        std::string(kMaxLine, 'x') + "\n" + "y",
        std::string(kMaxLine + 1, 'x') + "\r\n",
        std::string(2 * kMaxLine + 5, 'x') + "\nshort\n" + std::string(3 * kMaxLine, 'z'),
        std::string(kMaxLine - 1, 'x') + "\r\n" + std::string(kMaxLine - 2, 'y') + "\r\n" + "tail",
        std::string(kMaxLine - 1, 'x') + "\r" + std::string(kMaxLine, 'y') + "\nz",
        std::string(kMaxLine - 3, 'x') + "\n" + std::string(5, 'y') + std::string("\0", 1) +
            std::string(kMaxLine, 'w') + "\n",
    };
    // Random lines of random lengths and ends, with a zero byte late in one.
    std::mt19937 random(20261217);
    for (int32_t t = 0; t < 6; ++t) {
        std::string text;
        while (text.size() < 5 * kMaxLine) {
            // About one line in four may be up to 2 * kMaxLine + 9 long and so span blocks; the
            // others stay under 300, so that many ends fall into one block.
            const size_t length = random() % 4 == 0 ? random() % (2 * kMaxLine + 10) : random() % 300;
            for (size_t i = 0; i < length; ++i)
                text += static_cast<char>('A' + random() % 26);
            // "\n\n" and "\r\r\n" also produce empty lines, which ReaderLines leaves out and the
            // parallel reader must leave out too.
            static const char* const ends[] = {"\n", "\r\n", "\r", "\n\n", "\r\r\n"};
            text += ends[random() % 5];
        }
        // The text has at least 5 * kMaxLine bytes, so the zero comes after at least four whole
        // blocks of the smallest size, with more text behind it that must not appear.
        if (t == 5) text[text.size() * 4 / 5] = '\0';
        texts.push_back(text);
    }
    return texts;
}

TEST(ParallelLineReader, GivesTheLinesOfTheOneBufferReaderInOrder)
{
    TTempFolder folder;
    const std::vector<std::string> texts = EdgeTexts();
    for (size_t t = 0; t < texts.size(); ++t) {
        const std::string file = folder.Write("lines.txt", texts[t]);
        const std::vector<std::string> want = ReaderLines(file);
        // Block size first, then slice size. Slices of 1 or 7 bytes are shorter than most lines,
        // and blocks of kMaxLine + 1 shift the block ends against texts built around kMaxLine.
        const std::pair<size_t, size_t> sizes[] = {
            {kMaxLine, 1},
            {kMaxLine, 7},
            {kMaxLine, 300},
            {kMaxLine, kMaxLine},
            {kMaxLine + 1, 1},
            {kMaxLine + 1, 300},
            {3 * kMaxLine, 7},
            {3 * kMaxLine, 5000},
            {TParallelLineReader::kBlockBytes, TParallelLineReader::kSliceBytes},
        };
        for (const auto& [block, slice] : sizes)
            for (const int32_t threads : {1, 4})
                EXPECT_EQ(ParallelLines(file, TParallelLineReader(block, slice), threads), want)
                    << "text " << t << ", blocks of " << block << ", slices of " << slice << ", " << threads
                    << " threads";
    }
}

TEST(ParallelLineReader, RefusesWhatIsNoReadableFile)
{
    TTempFolder folder;
    const TParallelLineReader reader;
    int32_t calls = 0;
    const auto parse = [&calls](int32_t, std::string_view) { return ++calls > 0; };
    const auto take = [&calls](int32_t) { ++calls; };
    EXPECT_FALSE(reader.Read(folder / "missing.txt", 2, parse, take));
    // A folder can often be opened like a file and fails only when it is read, so this is another
    // case than the missing name.
    EXPECT_FALSE(reader.Read(folder.Path(), 2, parse, take));
    // Neither callback may run on a refusal, so what a caller has gathered so far stays untouched.
    EXPECT_EQ(calls, 0);
}

// MPCORB lines of every shape the loader meets: numbered, provisional and
// packed designations, blank H, negative G, elements of every width, the
// file's header block, and lines cut short or garbled.
std::string MixedMpcOrb(const char* eol, uint32_t seed, int32_t lines)
{
    std::mt19937 random(seed);
    const auto uniform = [&random](double low, double high) {
        // The generator gives 0 to 2^32 - 1; dividing by 2^32 maps that to 0 up to but not
        // including 1.
        return low + (high - low) * static_cast<double>(random()) / 4294967296.0;
    };
    std::string text = "MINOR PLANET CENTER ORBIT DATABASE (MPCORB)" + std::string(eol) +
                       "Des'n     H     G   Epoch     M        Peri.      Node       Incl.       e" + eol +
                       std::string(202, '-') + eol;
    static const char* const epochs[] = {"K2555", "K24AQ", "K219J", "J981V", "K2551"};
    char field[64];
    for (int32_t n = 1; n <= lines; ++n) {
        std::string line;
        // Kinds 0 to 4 are whole orbits, 5 has one character spoilt, 6 is cut short and 7 is no
        // orbit. Of 3000 lines about 1875 are whole and 375 fall to each other kind, well clear of
        // the counts the loading test demands.
        const uint32_t kind = random() % 8;
        if (kind < 5) {
            std::snprintf(field, sizeof field, "%05d", n % 100000);
            std::string designation = field;
            std::snprintf(field, sizeof field, "%5.2f", uniform(3, 25));
            const std::string h = kind == 3 ? "     " : field;
            std::string readable = "(" + std::to_string(n) + ")";
            if (kind == 4) {
                // Always seven characters, the width of the designation field: n = 85 gives
                // "K15A50B".
                designation = "K" + std::to_string(10 + n % 80) + "A" + std::to_string(n % 10) + "0B";
                readable = "2010 AB";
            }
            line = MpcOrbLine(designation, h, kind == 2 ? "-0.12" : " 0.15", readable,
                              kind == 1 ? "" : "Name" + std::to_string(n));
            line.replace(20, 5, epochs[random() % 5]);
            // Four angles and e, nine characters each with two blanks between, make 53 characters.
            // From offset 26 they cover columns 27 to 79 exactly and leave the rest of the line in
            // place.
            std::snprintf(field, sizeof field, "%9.5f  %9.5f  %9.5f  %9.5f  %9.7f", uniform(0, 360),
                          uniform(0, 360), uniform(0, 360), uniform(0, 180), uniform(0, 0.99));
            line.replace(26, std::strlen(field), field);
            std::snprintf(field, sizeof field, "%11.7f", uniform(0.5, 90));
            line.replace(92, 11, field);
        } else if (kind == 5) {
            line = MpcOrbLine("00433", "10.38", " 0.46", "(433)", "Eros");
            // Hits one of the columns 27 to 103, the orbital elements. The line may still be
            // readable, for instance when a 9 replaces a digit; what counts is that both ways of
            // loading judge it alike.
            line[26 + random() % 77] = "x-. 9"[random() % 5];
        } else if (kind == 6) {
            line = MpcOrbLine("00433", "10.38", " 0.46", "(433)", "Eros").substr(0, random() % 202);
        } else {
            line = random() % 2 ? "" : "some text between the orbits";
        }
        text += line + eol;
    }
    return text;
}

// The orbits of File read line by line, on one thread.
TMinorPlanets LineByLine(const std::string& file)
{
    TMinorPlanets planets;
    EXPECT_TRUE(planets.LoadMpcOrb(file, TParallelLineReader(), 1));
    return planets;
}

void ExpectSameOrbits(const TMinorPlanets& got, const TMinorPlanets& want, const std::string& what)
{
    ASSERT_EQ(got.Count, want.Count) << what;
    EXPECT_EQ(got.SkippedLines, want.SkippedLines) << what;
    // Entries may be longer than Count, so only the first Count items are compared.
    ASSERT_GE(got.Entries.size(), static_cast<size_t>(got.Count)) << what;
    for (size_t i = 0; i < static_cast<size_t>(want.Count); ++i)
        ASSERT_EQ(std::memcmp(&got.Entries[i], &want.Entries[i], sizeof(TMPItem)), 0)
            << what << ": entry " << i << " " << want.Entries[i].DesignationField();
}

TEST(ParallelLineReader, LoadsMpcOrbExactlyAsLineByLine)
{
    TTempFolder folder;
    for (const char* const eol : {"\n", "\r\n", "\r"}) {
        // The seed is the same for each line end, so the three files hold the same lines and
        // differ only in how these end.
        std::string text = MixedMpcOrb(eol, 7, 3000);
        const std::string file = folder.Write("MPCORB.DAT", text);
        const TMinorPlanets want = LineByLine(file);
        // Guards the comparison itself: two loads that took or skipped next to nothing would agree
        // without proving much.
        ASSERT_GT(want.Count, 1500);
        ASSERT_GT(want.SkippedLines, 200);
        TMinorPlanets planets;
        ASSERT_TRUE(planets.LoadMpcOrb(file));
        ExpectSameOrbits(planets, want, "default blocks");
        for (const size_t slice : {size_t{1}, size_t{500}, size_t{5000}})
            for (const int32_t threads : {2, 3}) {
                TMinorPlanets small;
                ASSERT_TRUE(small.LoadMpcOrb(file, TParallelLineReader(kMaxLine, slice), threads));
                ExpectSameOrbits(small, want, "slices of " + std::to_string(slice));
            }

        // A zero byte ends the file in the middle of a block.
        text[text.size() / 2] = '\0';
        const std::string cut = folder.Write("MPCORB.DAT", text);
        const TMinorPlanets wantCut = LineByLine(cut);
        // Makes sure the zero byte really cost orbits, so the comparison below covers a file that
        // ends early.
        ASSERT_LT(wantCut.Count, want.Count);
        TMinorPlanets planetsCut;
        ASSERT_TRUE(planetsCut.LoadMpcOrb(cut, TParallelLineReader(kMaxLine, 700), 3));
        ExpectSameOrbits(planetsCut, wantCut, "zero byte");
    }
}

TEST(ParallelLineReader, AppendsToTheOrbitsAlreadyLoaded)
{
    TTempFolder folder;
    const std::string file = folder.Write("MPCORB.DAT", MixedMpcOrb("\n", 11, 400));
    const TMinorPlanets once = LineByLine(file);
    TMinorPlanets twice;
    ASSERT_TRUE(twice.LoadMpcOrb(file, TParallelLineReader(kMaxLine, 900), 2));
    ASSERT_TRUE(twice.LoadMpcOrb(file, TParallelLineReader(kMaxLine, 900), 2));
    ASSERT_EQ(twice.Count, 2 * once.Count);
    EXPECT_EQ(twice.SkippedLines, 2 * once.SkippedLines);
    // The second load adds the same orbits again without merging duplicates: entry i of the single
    // load must also stand at once.Count + i.
    for (size_t i = 0; i < static_cast<size_t>(once.Count); ++i)
        ASSERT_EQ(std::memcmp(&twice.Entries[i + static_cast<size_t>(once.Count)], &once.Entries[i],
                              sizeof(TMPItem)),
                  0)
            << i;
}

} // namespace parallel_line_reader_test
} // namespace ov

#pragma once

#include "atlas/TTextReader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ov {

// Calls Use for each line of Text that is not empty, split as TTextReader
// splits a file: CR, LF and CR LF end a line, a line longer than kMaxLine
// comes in pieces of that length, a zero byte ends the text. False when a
// zero byte ended it.
template <class TUse> bool ForEachTextLine(std::string_view text, TUse&& use)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* const limit =
            end - p > static_cast<ptrdiff_t>(TTextReader::kMaxLine) ? p + TTextReader::kMaxLine : end;
        const char* const lineEnd = FindLineBreak(p, limit);
        if (lineEnd > p) use(std::string_view(p, static_cast<size_t>(lineEnd - p)));
        if (lineEnd == limit) {
            p = limit;
            continue;
        }
        if (*lineEnd == '\0') return false;
        p = lineEnd + 1;
    }
    return true;
}

// A large text file's lines read on several threads, in the file's order.
// The file is read in blocks, each cut after its last line break; a block's
// slices, each a run of whole lines, are parsed at once on the threads while
// one of them reads the next block and another takes the results of the
// previous block's slices in order. The parse keeps a slice's results in
// its slot until Take hands them on; a slot is reused after its Take.
//
//   TParallelLineReader reader;
//   std::vector<TResults> slots(reader.SlotCount());
//   reader.Read(name, ThreadCount(),
//               [&](int32_t slot, std::string_view lines) {
//                   slots[slot].clear();
//                   return ForEachTextLine(lines, [&](std::string_view line) { Parse(line, slots[slot]); });
//               },
//               [&](int32_t slot) { Append(slots[slot]); });
class TParallelLineReader
{
public:
    // Parses the lines of one slice into Slot; false when a zero byte in it
    // ended the file (the slices after it are then never taken).
    using TParse = std::function<bool(int32_t slot, std::string_view lines)>;
    // Hands the results of Slot on; slots come in the file's order, one at a
    // time.
    using TTake = std::function<void(int32_t slot)>;

    // The threads meet at the end of each block: blocks of some twenty
    // thousand orbit lines keep the meetings few, slices of some hundred and
    // sixty keep the threads evenly busy.
    static constexpr size_t kBlockBytes = size_t{4} << 20;
    static constexpr size_t kSliceBytes = size_t{32} << 10;

    // Blocks of at least kMaxLine bytes, slices of at least one byte.
    explicit TParallelLineReader(size_t blockBytes = kBlockBytes, size_t sliceBytes = kSliceBytes);

    int32_t SlotCount() const { return 2 * slicesPerBlock_; }

    // Reads the regular file Name on up to Threads threads; false when it
    // cannot be read. A read error ends the file where it happened.
    bool Read(const std::string& name, int32_t threads, const TParse& parse, const TTake& take) const;

private:
    size_t blockBytes_;
    size_t sliceBytes_;
    int32_t slicesPerBlock_;
};

} // namespace ov

#include "atlas/ParallelLineReader.h"

#include "base/ParallelFor.h"
#include "platform/FileServices.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace ov {

namespace parallel_line_reader {

struct TDescriptor
{
    int Fd;
    ~TDescriptor() { ::close(Fd); }
};

struct TBlock
{
    std::unique_ptr<char[]> Bytes;
    size_t Size = 0;
};

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n' || c == '\0';
}

// Reads into Block after its first Size bytes until it is full; Done at the
// end of the file or at a read error.
void Fill(int fd, TBlock& block, size_t capacity, bool& done)
{
    while (!done && block.Size < capacity) {
        const ssize_t n = ::read(fd, block.Bytes.get() + block.Size, capacity - block.Size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            done = true;
            break;
        }
        block.Size += static_cast<size_t>(n);
    }
}

// Where the whole lines of a block end: after its last line break, or, in a
// line longer than the block, after its last whole piece; the end of the
// file ends its last line.
size_t CutOf(const TBlock& block, bool fileDone)
{
    if (fileDone) return block.Size;
    for (size_t i = block.Size; i > 0; --i)
        if (IsLineBreak(block.Bytes[i - 1])) return i;
    return block.Size / TTextReader::kMaxLine * TTextReader::kMaxLine;
}

// The slices of [0, Cut): about Slice bytes each, each ending after a line
// break (the last one at Cut).
std::vector<std::string_view> SlicesOf(const TBlock& block, size_t cut, size_t slice)
{
    std::vector<std::string_view> slices;
    const char* const bytes = block.Bytes.get();
    size_t start = 0;
    while (start < cut) {
        size_t end = cut;
        if (cut - start > slice) {
            const char* const from = bytes + start + slice - 1;
            const char* const lineBreak = FindLineBreak(from, bytes + cut);
            if (lineBreak < bytes + cut) end = static_cast<size_t>(lineBreak - bytes) + 1;
        }
        slices.emplace_back(bytes + start, end - start);
        start = end;
    }
    return slices;
}

} // namespace parallel_line_reader

TParallelLineReader::TParallelLineReader(size_t blockBytes, size_t sliceBytes)
    : blockBytes_(std::max(blockBytes, TTextReader::kMaxLine)), sliceBytes_(std::max<size_t>(sliceBytes, 1)),
      slicesPerBlock_(static_cast<int32_t>((blockBytes_ + sliceBytes_ - 1) / sliceBytes_))
{
}

bool TParallelLineReader::Read(const std::string& name, int32_t threads, const TParse& parse,
                               const TTake& take) const
{
    const int fd = platform::OpenRegularFileForReading(name);
    if (fd < 0) return false;
    const parallel_line_reader::TDescriptor descriptor{fd};
    std::array<parallel_line_reader::TBlock, 2> blocks;
    for (parallel_line_reader::TBlock& block : blocks)
        block.Bytes.reset(new char[blockBytes_]);
    bool fileDone = false;
    parallel_line_reader::Fill(fd, blocks[0], blockBytes_, fileDone);
    // The slots of the previous block's slices that wait to be taken.
    int32_t waitingFirst = 0, waiting = 0;
    for (int32_t current = 0;; current = 1 - current) {
        const parallel_line_reader::TBlock& block = blocks[static_cast<size_t>(current)];
        parallel_line_reader::TBlock& next = blocks[static_cast<size_t>(1 - current)];
        const size_t cut = parallel_line_reader::CutOf(block, fileDone);
        const std::vector<std::string_view> slices = parallel_line_reader::SlicesOf(block, cut, sliceBytes_);
        const auto sliceCount = static_cast<int32_t>(slices.size());
        const int32_t firstSlot = current * slicesPerBlock_;
        // Per slice: a zero byte in it ended the file.
        std::vector<char> ended(slices.size(), 0);
        bool nextDone = fileDone;
        TSyncCounter counter(threads);
        TSyncCounter::ParCall(counter, [&] {
            for (int32_t i = counter.NextIndex(); i < sliceCount + 2; i = counter.NextIndex()) {
                if (i == 0) {
                    if (fileDone) continue;
                    // The unfinished line moves to the front of the next block.
                    next.Size = block.Size - cut;
                    std::memcpy(next.Bytes.get(), block.Bytes.get() + cut, next.Size);
                    parallel_line_reader::Fill(fd, next, blockBytes_, nextDone);
                } else if (i == 1) {
                    for (int32_t s = 0; s < waiting; ++s)
                        take(waitingFirst + s);
                } else {
                    const int32_t s = i - 2;
                    ended[static_cast<size_t>(s)] =
                        parse(firstSlot + s, slices[static_cast<size_t>(s)]) ? 0 : 1;
                }
            }
        });
        const auto zero = std::find(ended.begin(), ended.end(), 1);
        waitingFirst = firstSlot;
        waiting = static_cast<int32_t>(zero == ended.end() ? ended.size() : zero - ended.begin() + 1);
        if (zero != ended.end() || fileDone) break;
        fileDone = nextDone;
    }
    for (int32_t s = 0; s < waiting; ++s)
        take(waitingFirst + s);
    return true;
}

} // namespace ov

/*
 * Joins files into one frame sequence by keeping names and counts in parallel lists, which Locate
 * walks in order to turn a group frame into a file and local frame.
 */
#include "imagefiles/TMovieGroup.h"

#include "imagefiles/SerFiles.h"

#include <algorithm>

namespace ov {

int32_t TMovieGroup::AddSer(const std::string& fileName)
{
    TSerHeader header;
    if (Count >= kMaxFiles || !SerReadHeader(header, fileName)) return 0;
    return AddWithCount(fileName, header.FrameCount());
}

int32_t TMovieGroup::AddWithCount(const std::string& fileName, int32_t frames)
{
    if (Count >= kMaxFiles) return 0;
    FileNames.push_back(fileName);
    FrameCounts.push_back(frames);
    ++Count;
    return frames;
}

void TMovieGroup::Locate(int32_t n, int32_t& localFrame, std::string& fileName) const
{
    localFrame = 0;
    fileName.clear();
    if (n < 0) return;
    int64_t rest = n;
    // With counts 10, 0 and 5, frame 12 leaves 2 after the first file, skips the empty one and
    // becomes frame 2 of the third.
    for (int32_t i = 0; i < Count; ++i) {
        const int32_t frames = std::max(FrameCounts[static_cast<size_t>(i)], 0);
        if (rest < frames) {
            localFrame = static_cast<int32_t>(rest);
            fileName = FileNames[static_cast<size_t>(i)];
            return;
        }
        rest -= frames;
    }
}

} // namespace ov

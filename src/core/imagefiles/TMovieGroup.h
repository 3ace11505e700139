#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// Up to 100 video files taken as one numbered sequence of frames: frame N of
// the group is a frame of one of the files, counted in the order the files
// were added.
//
//   TMovieGroup group;
//   group.AddSer("/night/jupiter-1.ser");           // its frame count, or 0
//   group.AddWithCount("/night/jupiter-2.avi", avi.FrameCount);
//   int32_t local = 0;
//   std::string name;
//   group.Locate(n, local, name);                   // name empty past the end
//   OpenImageFile(name, local, nullptr, image);
class TMovieGroup
{
public:
    static constexpr int32_t kMaxFiles = 100;

    // Files held, in the order added.
    int32_t Count = 0;
    std::vector<std::string> FileNames;
    std::vector<int32_t> FrameCounts;

    // Appends a SER file with the frame count of its header and returns that
    // count; 0, adding nothing, when 100 files are held or the header is not
    // a SER header.
    int32_t AddSer(const std::string& fileName);
    // Appends a file with the given frame count (AVI files, counted by TAvi)
    // and returns Frames; 0, adding nothing, when 100 files are held.
    int32_t AddWithCount(const std::string& fileName, int32_t frames);
    // The file holding frame N of the group and the frame's number in it;
    // LocalFrame 0 and an empty name when N lies outside the group.
    void Locate(int32_t n, int32_t& localFrame, std::string& fileName) const;
};

} // namespace ov

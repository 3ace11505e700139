#pragma once

#include <cstdint>
#include <string>

namespace ov {

class TAstroDocument;

// The commands on one image document as the star, atlas and camera windows
// reach them; TOVMasterImage implements them.
class IOVMasterImage
{
public:
    virtual ~IOVMasterImage() = default;

    // The result a save reports when the file could not be written: the
    // document keeps its path and its modified flags.
    static constexpr int32_t kSaveFailed = -1;

    // 0 saved, 1 the document kept its name, kSaveFailed.
    virtual int32_t SaveFits(const std::string& fileName, bool compress, TAstroDocument* document) = 0;
    virtual TAstroDocument* OpenSurvey(const std::string& path) = 0;
    virtual void MPCReport(TAstroDocument* document, int32_t x, int32_t y, bool fromStars) = 0;
};

} // namespace ov

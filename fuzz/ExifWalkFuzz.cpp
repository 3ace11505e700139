// The TIFF/EXIF directory walk and the CRW heap walk on any bytes, for
// libFuzzer. Besides what the sanitizers catch, a broken promise stops the
// run: the walks end (bounded directories, heaps and entries), every line is
// a header line of the kinds they make, and the figures are not negative.

#include "FuzzSupport.h"

#include "imagefiles/TiffExif.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using ov::fuzz::Check;

const std::string& InputPath()
{
    static const std::string path = ov::fuzz::FreshInputPath("input.jpg");
    return path;
}

// Every CR LF separated line starts like one of the walk's lines.
void CheckLines(std::string_view text, size_t maxLines)
{
    size_t lines = 0;
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        const std::string_view line = text.substr(0, end);
        Check(line.empty() || line.starts_with("COMMENT ") || line.starts_with("DATE-OBS= '") ||
              line.starts_with("EXPOSURE= "));
        ++lines;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 2);
    }
    Check(lines <= maxLines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!ov::fuzz::WriteInput(InputPath(), data, size)) return 0;
    const ov::TTiffInfo info = ov::TiffReadExif(InputPath());
    Check(info.Width >= 0 && info.Height >= 0 && info.Bits >= 0 && info.DataOffset >= 0);
    Check(info.ContiguousBytes >= -1);
    // Each directory gives at most one line per entry and one exposure line.
    CheckLines(info.InfoText, 2 * ov::kMaxTiffDirectories * 101);
    Check(info.FitsText.empty() || info.FitsText.size() <= 20000);
    // Two lines at most per entry (a maker's and a model's name).
    CheckLines(ov::CrwReadInfo(InputPath()), 2 * ov::kMaxCrwEntries);
    return 0;
}

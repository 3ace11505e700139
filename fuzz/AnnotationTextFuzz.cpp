// The annotation text form reader on any bytes, for libFuzzer. The lines come
// from FITS cards and ".ann" files. Besides what the sanitizers catch, a
// broken promise stops the run: every field read stays within the range the
// editor allows, and what is written back reads again to the same line.

#include "FuzzSupport.h"

#include "documents/annotations/uAnnotate.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using ov::fuzz::Check;

void CheckRanges(const ov::TAnnotation& a)
{
    Check(a.TextSize >= ov::kAnnTextSizeMin && a.TextSize <= ov::kAnnTextSizeMax);
    Check(a.FigureWidth >= ov::kAnnFigureWidthMin && a.FigureWidth <= ov::kAnnFigureWidthMax);
    Check(a.Sections >= ov::kAnnSectionsMin && a.Sections <= ov::kAnnSectionsMax);
    Check(a.Transparency >= 0 && a.Transparency <= 100);
    for (const int32_t v : {a.Rect.x1, a.Rect.y1, a.Rect.x2, a.Rect.y2})
        Check(v >= -ov::kAnnCoordinateLimit && v <= ov::kAnnCoordinateLimit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ov::TAnnotation a;
    if (a.FromText(text)) {
        CheckRanges(a);
        // Logos are left out: their name depends on the logo folder.
        if (a.Kind != ov::akLogo && a.Kind < 100 && a.TextName.find_first_of("[]#") == std::string::npos) {
            const std::string line = ov::AnnotationToText(a);
            ov::TAnnotation again;
            Check(again.FromText(line));
            Check(ov::AnnotationToText(again) == line);
        }
    }
    std::vector<std::string> lines;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    ov::TAnnotationList list;
    list.LoadFromStrings(lines);
    Check(!list.Modified && list.Count() <= static_cast<int32_t>(lines.size()));
    for (const auto& item : list.Items)
        CheckRanges(*item);
    return 0;
}

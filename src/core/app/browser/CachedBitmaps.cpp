/*
 * Makes and caches the browser's thumbnails and fills the visible page a slice at a time. A pass
 * of TThumbnailSweep turns its position into a file index and asks TCachedBitmaps::Ensure for that
 * path; Ensure runs the loader only when the cache has no current entry. The default loader opens
 * the image file, or draws a framed square for one that does not load. Fetching a bitmap renews
 * its last use, and that tick decides which entry leaves a full cache.
 */
#include "app/browser/CachedBitmaps.h"

#include "app/browser/BrowserLayout.h"
#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "documents/annotations/AnnotationTextCanvas.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"
#include "platform/Clock.h"

#include <sys/stat.h>

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kThumbSide = 400;
constexpr int32_t kForeignSide = 200;
constexpr int32_t kForeignFrame = 8;
// A pass ends after the thumbnail that finishes this long after it began.
constexpr uint32_t kPassMs = 80;

// 0xBBGGRR as the 0xRRGGBB of a bitmap pixel.
uint32_t PixelOfColor(vcl::TColor color)
{
    // 0x4010C0 becomes 0xC01040: the outer bytes swap and the green byte stays.
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// The extension with its dot, as spelt ("notes.xyz" gives ".xyz").
std::string FileExtension(std::string_view path)
{
    const std::string_view name = ExtractFileName(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

void DrawForeignFileSquare(vcl::TBitmap& bitmap, const std::string& path)
{
    bitmap = vcl::TBitmap(kForeignSide, kForeignSide, vcl::TPixelFormat::pf32bit);
    const uint32_t frame = PixelOfColor(kThumbFrameColor);
    for (int32_t y = 0; y < kForeignSide; ++y) {
        uint32_t* row = bitmap.Pixels32FromBottom(y);
        const bool edgeRow = y < kForeignFrame || y >= kForeignSide - kForeignFrame;
        for (int32_t x = 0; x < kForeignSide; ++x)
            row[x] = edgeRow || x < kForeignFrame || x >= kForeignSide - kForeignFrame ? frame : 0;
    }
    const std::string ext = FileExtension(path);
    auto canvas = MakeAnnotationTextCanvas(bitmap);
    if (canvas == nullptr || ext.empty()) return;
    canvas->SetFont(TAnnFont{"Segoe UI", 20, kThumbFrameColor, false, false});
    const int32_t width = canvas->TextWidth(ext);
    // For a text 40 wide, left is 76 and the centre handed on is 96, 4 left of the middle.
    const int32_t left = (kForeignSide - width) / 2 - 4;
    canvas->TextOutAligned(left + width / 2, kForeignSide / 2 - 15, ataCenterTop, ext, false);
}

bool StatFile(const std::string& path, timespec& time, int64_t& size)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    time = st.st_mtim;
    size = static_cast<int64_t>(st.st_size);
    return true;
}

} // namespace

void TCachedBMP::Load()
{
    Bitmap = std::make_unique<vcl::TBitmap>(kThumbSide, kThumbSide, vcl::TPixelFormat::pf32bit);
    TAImage scratch;
    const int32_t status = OpenImageFile(FileName, 0, Bitmap.get(), scratch);
    if ((status & kStatusLoaded) == 0) {
        HeaderText.clear();
        DrawForeignFileSquare(*Bitmap, FileName);
        return;
    }
    // Trimming comes first because Lines() below must already give the shortened cards.
    scratch.Header.TrimHistoryItemCards();
    HeaderText = scratch.Header.SummaryText() + "   " + scratch.MinMaxText() + "\r";
    for (const std::string& card : scratch.Header.Lines())
        HeaderText += card + "\r\n";
}

TCachedBitmaps::TCachedBitmaps(TThumbnailLoader loader) : loader_(std::move(loader))
{
    // Calling an empty std::function throws, so Ensure relies on a loader being set here.
    if (!loader_) loader_ = [](TCachedBMP& entry) { entry.Load(); };
}

int32_t TCachedBitmaps::IndexOf(const std::string& path) const
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i]->FileName == path) return static_cast<int32_t>(i);
    return -1;
}

std::string TCachedBitmaps::HeaderText(const std::string& path) const
{
    const int32_t i = IndexOf(path);
    return i < 0 ? std::string() : Items[static_cast<size_t>(i)]->HeaderText;
}

// The pointer belongs to the entry and dies with it, so it must not be kept across a call of
// Ensure, Remove or EvictOldest.
vcl::TBitmap* TCachedBitmaps::Bitmap(const std::string& path)
{
    const int32_t i = IndexOf(path);
    if (i < 0) return nullptr;
    TCachedBMP& entry = *Items[static_cast<size_t>(i)];
    entry.LastUse = platform::TickCount();
    return entry.Bitmap.get();
}

void TCachedBitmaps::EvictOldest()
{
    if (Items.empty()) return;
    const auto oldest = std::min_element(
        Items.begin(), Items.end(), [](const auto& a, const auto& b) { return a->LastUse < b->LastUse; });
    Items.erase(oldest);
}

void TCachedBitmaps::Remove(const std::string& path)
{
    const int32_t i = IndexOf(path);
    if (i >= 0) Items.erase(Items.begin() + i);
}

bool TCachedBitmaps::Ensure(const std::string& path, bool recheck)
{
    timespec time{};
    // Size -1 marks a file that could not be read; once a recheck can read it, the sizes differ
    // and the thumbnail is made anew.
    int64_t size = -1;
    const int32_t i = IndexOf(path);
    if (i >= 0) {
        if (!recheck) return false;
        const TCachedBMP& cached = *Items[static_cast<size_t>(i)];
        if (!StatFile(path, time, size)) return false;
        if (time.tv_sec == cached.FileTime.tv_sec && time.tv_nsec == cached.FileTime.tv_nsec &&
            size == cached.FileSize)
            return false;
        Remove(path);
    } else {
        StatFile(path, time, size);
    }
    auto entry = std::make_unique<TCachedBMP>();
    entry->FileName = path;
    entry->LastUse = platform::TickCount();
    entry->FileTime = time;
    entry->FileSize = size;
    entry->Serial = ++Made;
    // The entry joins Items only after the loader returns, so a throwing loader leaves no
    // half-made entry, and the eviction below cannot pick the new one.
    loader_(*entry);
    if (Items.size() > kKeep) EvictOldest();
    Items.push_back(std::move(entry));
    return true;
}

void TThumbnailSweep::Pass(const TThumbGrid& grid, const std::function<std::string(int32_t)>& pathOf,
                           TCachedBitmaps& cache, const std::function<void(int32_t)>& made)
{
    const uint32_t start = platform::TickCount();
    const int32_t page = grid.Page();
    for (int32_t step = 0; step < page; ++step) {
        // With First 24 and a page of 12, positions 0 to 12 give files 24 to 36; indexes outside
        // the listing are skipped but still use up a step.
        const int32_t index = grid.First + Position;
        bool stop = false;
        if (index >= 0 && index < grid.FileCount && cache.Ensure(pathOf(index), Recheck)) {
            made(index);
            // The clock is read only after a thumbnail was made, so cells already cached do not
            // end the pass, while one slow image ends it at once.
            stop = platform::TickCount() - start >= kPassMs;
        }
        // Moved on before the break, so the next pass starts at the following cell; the >= also
        // brings the position back after the page shrank.
        Position = Position >= page ? 0 : Position + 1;
        if (stop) break;
    }
    Recheck = false;
}

} // namespace ov

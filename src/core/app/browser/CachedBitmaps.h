#pragma once

#include "vcl/TBitmap.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TThumbGrid;

// One thumbnail of the image browser: the file, its header text, its
// bitmap (at most 400 x 400) and when it was last drawn (32-bit ticks).
// The file's modification time and size when the thumbnail was made tell
// whether it is still current.
class TCachedBMP
{
public:
    std::string FileName;
    std::string HeaderText;
    std::unique_ptr<vcl::TBitmap> Bitmap;
    uint32_t LastUse = 0;
    // The count of thumbnails made when this one was: tells a remade
    // thumbnail of the same file from the old one.
    int32_t Serial = 0;
    timespec FileTime{};
    int64_t FileSize = -1;

    // The bitmap and header text from the file through the open dispatcher.
    // A file it does not recognise gets a 200 x 200 black square framed in
    // 0x4010C0 with its extension written in that colour, and no header text;
    // otherwise the header text is the header's summary, "   ", the minimum
    // and maximum text, CR and every card (history cards cut to 76).
    void Load();
};

// Makes an entry's bitmap and header text from its file (TCachedBMP::Load
// unless a test gives its own).
using TThumbnailLoader = std::function<void(TCachedBMP&)>;

// The browser's thumbnails: at most 101 entries in the order they were made,
// the least recently drawn leaving first.
class TCachedBitmaps
{
public:
    static constexpr size_t kKeep = 100;

    explicit TCachedBitmaps(TThumbnailLoader loader = {});

    std::vector<std::unique_ptr<TCachedBMP>> Items;
    // Thumbnails made since the start.
    int32_t Made = 0;

    // The first entry whose path is exactly Path; -1 for none.
    int32_t IndexOf(const std::string& path) const;
    // The cached header text; empty when not cached.
    std::string HeaderText(const std::string& path) const;
    // The cached bitmap, or null; a hit renews the entry's last use.
    vcl::TBitmap* Bitmap(const std::string& path);
    // Frees the entry with the smallest last use (unsigned; the first of
    // equal ones).
    void EvictOldest();
    void Remove(const std::string& path);
    // Makes sure Path has a current thumbnail: a cached one stays unless
    // Recheck finds the file's time or size changed (a file that cannot be
    // read keeps its thumbnail). A new entry is appended after the oldest
    // was evicted when more than 100 are held. True when one was made.
    bool Ensure(const std::string& path, bool recheck);

private:
    TThumbnailLoader loader_;
};

// The background pass that fills the visible page of the grid: every timer
// tick walks the sweep position over the page and the cell after it,
// making thumbnails until one finishes 80 ms or more after the pass began.
class TThumbnailSweep
{
public:
    // 0 .. Page (one past the page, so the next file is ready too).
    int32_t Position = 0;
    // The next pass checks the cached thumbnails of the page against their
    // files (set at every show and new listing, and while the grid is
    // hidden).
    bool Recheck = true;

    // One timer pass; Made is called with the index of every file whose
    // thumbnail was made. PathOf gives the path of a file index.
    void Pass(const TThumbGrid& grid, const std::function<std::string(int32_t)>& pathOf,
              TCachedBitmaps& cache, const std::function<void(int32_t)>& made);
    // Starts again at the first cell.
    void Restart() { Position = 0; }
};

} // namespace ov

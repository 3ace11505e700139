#pragma once

#include "vcl/TBitmap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The lists of recently used files: images in "OVRecentU.ini", masks in
// "OVMasksU.ini", both in the configuration folder.
constexpr std::string_view RecentFilesFileName = "OVRecentU.ini";
constexpr std::string_view RecentMasksFileName = "OVMasksU.ini";

// A list of recently used files, newest first, at most MaxEntries, each with
// a 16 x 16 picture, kept from run to run in a text file of lines
// "File=" + path, then "*" and the picture as 768 characters (16 rows from
// the top, 16 pixels from the left, red, green and blue each as
// chr(48 + value div 8)). The window shows the entries as a submenu (see
// TRecentMenu) and sets OnChanged to rebuild it.
//
// Paths compare exactly: names that differ only in letter case are
// different files here.
class TRecentFilesManager
{
public:
    static constexpr size_t MaxEntries = 16;
    static constexpr size_t GlyphTextLength = 768;
    static constexpr int32_t GlyphSize = 16;

    struct TEntry
    {
        std::string Caption;
        vcl::TBitmap Glyph;
    };

    // The entries, newest first.
    const std::vector<TEntry>& Entries() const { return entries_; }
    // The submenu is enabled once an entry was added.
    bool Enabled = false;
    // The entries differ from what was last loaded or saved.
    bool Modified = false;
    // Called after every change of the entries.
    std::function<void()> OnChanged;

    // Puts Path on top. A path already listed moves up, keeps its caption and
    // takes Bitmap drawn over its picture (GlyphText is ignored then); a new
    // one gets a copy of Bitmap, else the picture of GlyphText, and the
    // bottom entry goes when the list is full.
    void AddFile(const std::string& path, std::string_view glyphText, const vcl::TBitmap* bitmap);

    // Reads Folder + FileName when it exists, from the last line up, so the
    // file's order stays and its first MaxEntries distinct paths remain;
    // malformed lines are skipped and a read error ignored. Leaves Modified
    // cleared: a run that opens nothing does not rewrite the file.
    void LoadFromFile(const std::string& folder, std::string_view fileName);
    // Writes Folder + FileName when Modified (a write error is ignored).
    void SaveToFile(const std::string& folder, std::string_view fileName);

private:
    std::vector<TEntry> entries_;
};

// The 768-character text of a picture's top-left 16 x 16 pixels; empty for
// an empty picture.
std::string IconToText(const vcl::TBitmap& bitmap);
// Paints Bitmap (16 x 16, 24 or 32 bits) from a glyph text; a text shorter
// than 768 characters paints it black. Characters outside "0".."O" give the
// nearest level.
void TextToIcon(std::string_view text, vcl::TBitmap& bitmap);

} // namespace ov

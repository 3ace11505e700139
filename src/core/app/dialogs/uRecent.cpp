/*
 * Keeps a most-recent-first list of paths with small pictures and stores it as text. Every entry,
 * whether opened by the user or read by LoadFromFile, comes in through AddFile, which alone
 * decides on order, duplicates and the length limit. IconToText and TextToIcon carry the pictures
 * to and from the file, at 32 levels per colour channel.
 */
#include "app/dialogs/uRecent.h"

#include "platform/FileServices.h"
#include "platform/TextFileUTF8.h"
#include "vcl/BitmapDraw.h"

#include <algorithm>

namespace ov {

namespace {

constexpr std::string_view LinePrefix = "File=";

char LevelChar(uint32_t channel)
{
    // The mask drops the higher channels the caller leaves in place after shifting. 203 div 8 is
    // 25, stored as "I"; 255 gives 31, stored as "O".
    return static_cast<char>('0' + (channel & 0xFF) / 8);
}

uint32_t CharLevel(char c)
{
    // Gives the lowest value of the level, so "I" comes back as 200 and "O" as 248. Encoding these
    // again gives the same characters, so repeated saving loses nothing more.
    return static_cast<uint32_t>(std::clamp((static_cast<uint8_t>(c) - 48) * 8, 0, 248));
}

vcl::TBitmap GlyphOfText(std::string_view text)
{
    vcl::TBitmap glyph(TRecentFilesManager::GlyphSize, TRecentFilesManager::GlyphSize,
                       vcl::TPixelFormat::pf24bit);
    TextToIcon(text, glyph);
    return glyph;
}

} // namespace

std::string IconToText(const vcl::TBitmap& bitmap)
{
    if (bitmap.Width() < TRecentFilesManager::GlyphSize || bitmap.Height() < TRecentFilesManager::GlyphSize)
        return {};
    std::string text;
    text.reserve(TRecentFilesManager::GlyphTextLength);
    for (int32_t y = 0; y < TRecentFilesManager::GlyphSize; ++y)
        for (int32_t x = 0; x < TRecentFilesManager::GlyphSize; ++x) {
            const uint32_t color = vcl::GetBitmapColor(bitmap, x, y);
            text += LevelChar(color >> 16);
            text += LevelChar(color >> 8);
            text += LevelChar(color);
        }
    return text;
}

void TextToIcon(std::string_view text, vcl::TBitmap& bitmap)
{
    const int32_t width = std::min(bitmap.Width(), TRecentFilesManager::GlyphSize);
    const int32_t height = std::min(bitmap.Height(), TRecentFilesManager::GlyphSize);
    // One length check for the whole text keeps every substr below in range.
    const bool painted = text.size() >= TRecentFilesManager::GlyphTextLength;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t color = 0;
            if (painted) {
                // Three characters per pixel, row by row: pixel x = 2, y = 1 starts at 3 * (16 +
                // 2) = 54.
                const std::string_view rgb = text.substr(3 * (16 * y + x), 3);
                color = CharLevel(rgb[0]) << 16 | CharLevel(rgb[1]) << 8 | CharLevel(rgb[2]);
            }
            vcl::SetBitmapColor(bitmap, x, y, color);
        }
}

void TRecentFilesManager::AddFile(const std::string& path, std::string_view glyphText,
                                  const vcl::TBitmap* bitmap)
{
    Enabled = true;
    const auto found = std::find_if(entries_.rbegin(), entries_.rend(),
                                    [&](const TEntry& entry) { return entry.Caption == path; });
    if (found == entries_.rend()) {
        // Room is made before the insertion, so the list never exceeds MaxEntries.
        while (entries_.size() >= MaxEntries)
            entries_.pop_back();
        entries_.insert(entries_.begin(), TEntry{path, bitmap != nullptr ? *bitmap : GlyphOfText(glyphText)});
    } else {
        // Turns the reverse position into a forward index: with 5 entries, a match one step from
        // the end has index 5 - 1 - 1 = 3.
        const auto index = entries_.size() - 1 - static_cast<size_t>(found - entries_.rbegin());
        // Moves the one entry to the front and the ones above it down a place: a, b, c, d with
        // index 2 becomes c, a, b, d.
        std::rotate(entries_.begin(), entries_.begin() + static_cast<ptrdiff_t>(index),
                    entries_.begin() + static_cast<ptrdiff_t>(index) + 1);
        if (bitmap != nullptr) vcl::DrawBitmap(entries_.front().Glyph, 0, 0, *bitmap);
    }
    Modified = true;
    if (OnChanged) OnChanged();
}

void TRecentFilesManager::LoadFromFile(const std::string& folder, std::string_view fileName)
{
    const std::string file = folder + std::string(fileName);
    if (platform::FileSizeByName(file) < 0) return;
    const auto lines = platform::LoadStringListUTF8(file);
    if (lines) {
        // AddFile puts each path on top, so the file's first line must be added last. When a path
        // occurs twice, the upper line sets its place, but the picture stays that of the lower
        // line, which was added first.
        for (auto line = lines->rbegin(); line != lines->rend(); ++line) {
            if (!std::string_view(*line).starts_with(LinePrefix)) continue;
            const std::string_view rest = std::string_view(*line).substr(LinePrefix.size());
            if (rest.empty()) continue;
            const size_t star = rest.find('*');
            if (star != std::string_view::npos && star >= 1)
                AddFile(std::string(rest.substr(0, star)), rest.substr(star + 1, GlyphTextLength), nullptr);
            else
                AddFile(std::string(rest), {}, nullptr);
        }
    }
    // AddFile has set the flag for each line read, so it can only be cleared after the loop.
    Modified = false;
}

void TRecentFilesManager::SaveToFile(const std::string& folder, std::string_view fileName)
{
    if (!Modified) return;
    std::vector<std::string> lines;
    for (const TEntry& entry : entries_) {
        // A name with a line break in it cannot be a line of the file.
        if (entry.Caption.find_first_of("\r\n") != std::string::npos) continue;
        std::string line(LinePrefix);
        line += entry.Caption;
        const std::string glyph = IconToText(entry.Glyph);
        if (!glyph.empty()) line += "*" + glyph;
        lines.push_back(std::move(line));
    }
    platform::SaveStringListUTF8(folder + std::string(fileName), lines);
    Modified = false;
}

} // namespace ov

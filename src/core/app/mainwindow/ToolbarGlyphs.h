#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ov {

// The toolbar glyph strips (resources/ui/icon20.png … icondark36.png) hold one
// square cell per toolbar button, in the order of ToolbarGlyphNames;
// scripts/make-toolbar-glyphs reads that order from here when it draws them.
std::span<const std::string_view> ToolbarGlyphNames();
// The strip cell of a button's glyph, -1 for a name without one.
int32_t ToolbarGlyphIndex(std::string_view name);

} // namespace ov

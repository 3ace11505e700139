/*
 * Resolves packed colours against one process-wide table, which starts as the light scheme and can
 * be overwritten entry by entry. Reads, writes and resets all reach it through Table().
 */
#include "vcl/SystemColors.h"

#include <array>
#include <atomic>

namespace ov::vcl {

namespace {

constexpr std::array<TColor, kSystemColorCount> kLightScheme = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};

// Written on the GUI thread by the look code; drawing on other threads may
// read it, so each entry is atomic.
struct TSystemColorTable
{
    std::array<std::atomic<TColor>, kSystemColorCount> entries;

    TSystemColorTable() { Reset(); }

    void Reset()
    {
        // Relaxed order keeps each entry whole but not the set: a reader during a reset may see
        // old and new colours mixed.
        for (int32_t i = 0; i < kSystemColorCount; ++i)
            entries[i].store(kLightScheme[i], std::memory_order_relaxed);
    }
};

TSystemColorTable& Table()
{
    // Built on first use, and only once even if several threads arrive together.
    static TSystemColorTable table;
    return table;
}

} // namespace

TColor SysColor(TColor value)
{
    if ((value & 0x80000000u) == 0) return value;
    // $FF00000F gives index 15, and so does $8000000F, since bits 8 to 30 are ignored.
    const uint32_t index = value & 0xFFu;
    if (index >= static_cast<uint32_t>(kSystemColorCount)) return 0;
    return Table().entries[index].load(std::memory_order_relaxed);
}

void SetSystemColor(int32_t index, TColor color)
{
    if (index < 0 || index >= kSystemColorCount) return;
    Table().entries[index].store(color & 0xFFFFFFu, std::memory_order_relaxed);
}

void ResetSystemColors()
{
    Table().Reset();
}

} // namespace ov::vcl

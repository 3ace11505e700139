#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// What a TItemList caches: one loaded catalogue plate (a zone file, a cell,
// a chunk of a file) or one downloaded field. InUse tells whether the
// current query reads it.
class TCatalogPlate
{
public:
    virtual ~TCatalogPlate() = default;
    bool InUse = false;
};

// A most-recently-used cache of plates keyed by text. Keys are kept upper-
// cased, the most recently used entry first; the list owns its plates and
// frees one when it is evicted or deleted. Providers that cache plates
// number their items (position in this list << 24) | record, so a plate's
// position must stay put between a query and the GetItem calls after it.
class TItemList
{
public:
    // How many entries Add keeps; 4 after construction (providers set
    // their own through SetCapacity).
    int32_t Capacity = 4;

    // Puts Plate first under Key (duplicate keys are allowed), then frees
    // the last entry while the count exceeds Capacity.
    void Add(std::string_view key, std::unique_ptr<TCatalogPlate> plate);
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    // The plate under Key in any letter case, moved first; null when absent.
    TCatalogPlate* Find(std::string_view key);
    // For web fields keyed "%.5d_%.5d" by Round(RA x 60) and Round((Dec + 90)
    // x 60): the first entry, most recent first, within Tolerance arcminutes
    // in Dec and in RA scaled by cos Dec (RA does not wrap at 0/360), moved
    // first; keys of another form are skipped. Null when none is near.
    TCatalogPlate* FindNear(double ra, double dec, int32_t tolerance);
    // The plate at Position, null outside 0..Count-1.
    TCatalogPlate* GetItem(int32_t position) const;
    // The key at Position (as stored, upper-cased), empty outside.
    std::string KeyAt(int32_t position) const;
    // Sets Capacity and frees entries from the end down to it.
    void SetCapacity(int32_t capacity);
    // Frees the plate at Position; nothing outside 0..Count-1.
    void Delete(int32_t position);
    // Removes the entry at Position and hands its plate over; null outside
    // 0..Count-1.
    std::unique_ptr<TCatalogPlate> Take(int32_t position);

private:
    struct TEntry
    {
        std::string Key;
        std::unique_ptr<TCatalogPlate> Plate;
    };
    void MoveToFront(size_t position);

    std::vector<TEntry> entries_;
};

} // namespace ov

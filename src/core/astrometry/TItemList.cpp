/*
 * Keeps recently used catalogue plates in a vector ordered from newest to oldest use, looked up by
 * exact key or by sky position encoded in the key. Add and both searches put their entry at the
 * front, so eviction from the back drops the plate unused for longest. Any of these can change the
 * positions of other entries, while the plates themselves stay at the same address until freed.
 */
#include "astrometry/TItemList.h"

#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

namespace ov {

namespace {

// Characters From..From+4 of Key as a number (a sign allowed), or nothing.
std::optional<int32_t> ItemListKeyPart(std::string_view key, size_t from)
{
    // All five characters must belong to the number, so a shorter key or one with other text in
    // that place yields nothing.
    if (key.size() < from + 5) return std::nullopt;
    const char* first = key.data() + from;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(first, first + 5, value);
    if (error != std::errc() || end != first + 5) return std::nullopt;
    return value;
}

} // namespace

void TItemList::Add(std::string_view key, std::unique_ptr<TCatalogPlate> plate)
{
    entries_.insert(entries_.begin(), TEntry{UpperCaseAscii(key), std::move(plate)});
    // Eviction starts from the back, but a Capacity of 0 or less frees the plate just added too.
    while (Count() > Capacity && !entries_.empty())
        entries_.pop_back();
}

TCatalogPlate* TItemList::Find(std::string_view key)
{
    const std::string upper = UpperCaseAscii(key);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].Key == upper) {
            MoveToFront(i);
            return entries_.front().Plate.get();
        }
    return nullptr;
}

TCatalogPlate* TItemList::FindNear(double ra, double dec, int32_t tolerance)
{
    // RA 10.5 and Dec 20 become 630 and 6600, matching the key "00630_06600".
    const int32_t decMinutes = RoundClamped((dec + 90.0) * 60.0);
    const int32_t raMinutes = RoundClamped(ra * 60.0);
    const double cosDec = std::cos(dec * std::numbers::pi / 180.0) + 0.000001;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const std::optional<int32_t> keyRA = ItemListKeyPart(entries_[i].Key, 0);
        const std::optional<int32_t> keyDec = ItemListKeyPart(entries_[i].Key, 6);
        if (!keyRA || !keyDec) continue;
        // Widened to 64 bits so that extreme values cannot overflow in the subtraction.
        if (std::abs(static_cast<int64_t>(decMinutes) - *keyDec) > tolerance) continue;
        // At Dec 60 a difference of 20 minutes in RA counts as about 10 on the sky.
        if (std::abs(static_cast<double>(raMinutes) - *keyRA) * cosDec > tolerance) continue;
        MoveToFront(i);
        // The move has changed what index i refers to; the match is now at the front.
        return entries_.front().Plate.get();
    }
    return nullptr;
}

TCatalogPlate* TItemList::GetItem(int32_t position) const
{
    if (position < 0 || position >= Count()) return nullptr;
    return entries_[static_cast<size_t>(position)].Plate.get();
}

std::string TItemList::KeyAt(int32_t position) const
{
    if (position < 0 || position >= Count()) return {};
    return entries_[static_cast<size_t>(position)].Key;
}

void TItemList::SetCapacity(int32_t capacity)
{
    Capacity = capacity;
    while (!entries_.empty() && Count() > capacity)
        entries_.pop_back();
}

void TItemList::Delete(int32_t position)
{
    if (position < 0 || position >= Count()) return;
    entries_.erase(entries_.begin() + position);
}

std::unique_ptr<TCatalogPlate> TItemList::Take(int32_t position)
{
    if (position < 0 || position >= Count()) return nullptr;
    // Ownership leaves the entry before the erase, which would otherwise free the plate.
    std::unique_ptr<TCatalogPlate> plate = std::move(entries_[static_cast<size_t>(position)].Plate);
    entries_.erase(entries_.begin() + position);
    return plate;
}

void TItemList::MoveToFront(size_t position)
{
    if (position == 0) return;
    // The entry is held outside the vector while the others shift, so the plate survives the
    // erase.
    TEntry entry = std::move(entries_[position]);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    entries_.insert(entries_.begin(), std::move(entry));
}

} // namespace ov

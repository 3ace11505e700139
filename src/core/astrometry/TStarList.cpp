/*
 * Keeps star records in a vector and hands out pointers into it, so a later Add may reallocate and
 * leave earlier pointers dangling.
 */
#include "astrometry/TStarList.h"

#include <algorithm>

namespace ov {

void TStarList::Add(const TStarItem& star)
{
    items_.push_back(star);
}

void TStarList::Clear()
{
    items_.clear();
}

TStarItem* TStarList::GetItem(int32_t i)
{
    // The test comes first because a vector's operator[] checks nothing; an empty list gives null
    // for any index.
    if (i < 0 || i >= Count()) return nullptr;
    return &items_[i];
}

const TStarItem* TStarList::GetItem(int32_t i) const
{
    if (i < 0 || i >= Count()) return nullptr;
    return &items_[i];
}

int32_t TStarList::CountAstrometricRefs() const
{
    return static_cast<int32_t>(
        std::count_if(items_.begin(), items_.end(), [](const TStarItem& s) { return s.AstroRef != 0; }));
}

int32_t TStarList::CountPhotometricRefs() const
{
    return static_cast<int32_t>(
        std::count_if(items_.begin(), items_.end(), [](const TStarItem& s) { return s.PhotoRef != 0; }));
}

} // namespace ov

/*
 * Keeps for each of two catalogues the settings last announced, the time of that announcement and
 * an ended flag, so the words appear once and only for a while.
 */
#include "atlas/MissingCatalogNotes.h"

namespace ov {

bool TMissingCatalogNotes::Say(size_t which, const std::string& settings, double now)
{
    if (which >= since_.size()) return false;
    if (!Told(which, settings)) {
        settings_[which] = settings;
        since_[which] = now;
        ended_[which] = false;
    }
    // A clock that went back ends the words as well.
    const double shown = now - since_[which];
    return !ended_[which] && shown >= 0.0 && shown <= kShownMs;
}

bool TMissingCatalogNotes::Told(size_t which, const std::string& settings) const
{
    // A start time of -1 stands for nothing said yet, so matching settings alone are not enough.
    return which < since_.size() && since_[which] >= 0.0 && settings_[which] == settings;
}

void TMissingCatalogNotes::End(size_t which)
{
    if (which < ended_.size()) ended_[which] = true;
}

void TMissingCatalogNotes::EndAll()
{
    ended_.fill(true);
}

void TMissingCatalogNotes::Reset()
{
    settings_ = {};
    since_.fill(-1.0);
    ended_.fill(false);
}

TMissingCatalogNotes& MissingCatalogNotes()
{
    static TMissingCatalogNotes notes;
    return notes;
}

} // namespace ov

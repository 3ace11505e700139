#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace ov {

// What the atlas has told, in this run of the program, about the two star
// catalogues having no files where they are looked for. The words are said
// once for a catalogue and its folder: they stand while the chart keeps
// asking the catalogue in vain, for a short while at most, and are not said
// again at a later zoom or opening of the atlas, only when the catalogue
// settings change (another catalogue or folder) or the program starts again.
//
//   if (MissingCatalogNotes().Say(0, "UCAC4 /data/u4/", now)) label += words;
//   else if (MissingCatalogNotes().Told(0, "UCAC4 /data/u4/")) ... keep quiet
class TMissingCatalogNotes
{
public:
    // How long the words stand at most (the window's own redraws while it
    // is sized and shown).
    static constexpr double kShownMs = 10000.0;

    // True while the words for catalogue Which (0 or 1) with these Settings
    // are to be shown: from the first call for them, for kShownMs of the
    // clock Now (milliseconds), until End.
    bool Say(size_t which, const std::string& settings, double now);
    // The words for catalogue Which with these Settings were said in this
    // run.
    bool Told(size_t which, const std::string& settings) const;
    // The words for catalogue Which, if said, stand no longer (a chart that
    // did not ask the catalogue, or the atlas closed).
    void End(size_t which);
    void EndAll();
    // As at the program's start: nothing told.
    void Reset();

private:
    std::array<std::string, 2> settings_;
    std::array<double, 2> since_{-1.0, -1.0};
    std::array<bool, 2> ended_{};
};

// The program's notes.
TMissingCatalogNotes& MissingCatalogNotes();

} // namespace ov

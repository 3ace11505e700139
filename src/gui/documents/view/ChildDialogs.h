#pragma once

#include <functional>

class QWidget;

namespace ov {

class TStarItem;

// The dialogs of higher windows that an image window opens: the atlas's
// "find an object" dialog for the image's centre and the star editor. The
// program installs them at start; while one is missing its command does
// nothing.
struct TChildDialogs
{
    // Asks for a place of the sky next to Owner: true on OK, with its right
    // ascension and declination in degrees.
    std::function<bool(QWidget* owner, double& ra, double& dec)> AskGoto;
    // Edits Star: true on OK, Star then rewritten.
    std::function<bool(TStarItem& star)> EditStar;
};

inline TChildDialogs& ChildDialogs()
{
    static TChildDialogs dialogs;
    return dialogs;
}

} // namespace ov

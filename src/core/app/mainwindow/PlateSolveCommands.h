#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ov {

class TAImage;
class TAstroDocument;
struct TStarFieldSettings;

// The main window's plate-solve and batch star-saving commands, without a
// screen: the main window hands them its open dialog; tests hand them a
// recording search.

// How the plate solve searches a star field (FindStarField's shape).
using TStarFieldSearch = std::function<bool(TAImage& image, TAstroDocument* document,
                                            const TStarFieldSettings& settings, float& score)>;

// Plate solve of the active document. Immediate takes the image's own
// approximate coordinates without showing the dialog ("Plate solve
// immediate"); otherwise the dialog asks. A missing plate-solving star file
// is reported and the solve still tried. True when a field was found.
bool PlateSolveActiveDocument(bool immediate, const TStarFieldSearch& search);

// What the status line says after a solve: the image centre's RA and Dec,
// its scale in arcseconds per pixel and where north lies.
std::string PlateSolvedText(const TAImage& image);

// Asks for image files with Filter; none (cancelled) when the user chose
// nothing.
using TChooseFiles = std::function<std::optional<std::vector<std::string>>(const std::string& filter)>;

// "Batch save stars": every chosen file is opened and, when its stars match
// the star atlas, gets its astrometry, a ".sta" star file beside it, a FITS
// save and is closed; files that do not match stay open. Needs the atlas.
void BatchSaveStars(const TChooseFiles& chooseFiles);

// One file of the batch: the atlas matches the document's stars (asking
// for the detection settings when First), the Stars window shows them, and
// on a match the astrometry, star file, save and close follow. True when
// the document was saved and closed.
bool AstrometryFromChart(TAstroDocument* document, bool first);

} // namespace ov

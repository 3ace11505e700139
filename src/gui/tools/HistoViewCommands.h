#pragma once

#include <cstdint>
#include <functional>

class QImage;

namespace ov {

namespace vcl {
class TMenuItem;
class TPopupMenu;
} // namespace vcl

class TAstroDocument;
class THistoStretchView;

// The commands of a histogram view's menu that both the stretch dialog and
// the histogram window offer. Those that change the display return true
// when they did; the caller then refreshes its views its own way.

// A ".trf" file's levels, type and curve into the document's display.
bool OpenTransferFunctionInto(TAstroDocument& document);
void SaveTransferFunctionOf(const TAstroDocument& document);
// The display of another image the user picks.
bool CopyTransferFunctionInto(TAstroDocument& document);
void SaveHistogramTextOf(const TAstroDocument& document);
// The histogram picture on a cleared clipboard.
void CopyHistogramPicture(const QImage& bitmap);
// A click on the value or count label: asks "ADU ? " from the value shown
// (or the one last accepted); on OK the view shows that value and its count
// and holds them against mouse moves for 2 s. True when it did.
bool AskLabelValue(THistoStretchView& view);
// The equalisation menu: "Equalized", its 50 % form, "Gauss equalized" and
// its 50 % form into Items (in that order) on Menu, each choosing its type.
void FillEqualisationMenu(vcl::TPopupMenu& menu, vcl::TMenuItem* const (&items)[4],
                          const std::function<void(int32_t)>& choose);

} // namespace ov

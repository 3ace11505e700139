/*
 * Turns stars into tab-separated text and puts it on the clipboard. CopyStarsToClipboard asks for
 * the locale's decimal separator once, joins a StarTabLine for each star it keeps, and replaces
 * the clipboard text in one call at the end.
 */
#include "astrometry/StarTabLines.h"

#include "astrometry/StarFiles.h"
#include "documents/uAstroDoc.h"
#include "platform/UserLocale.h"
#include "vcl/Format.h"
#include "vcl/UiServices.h"

#include <algorithm>

namespace ov {

namespace {

// 999 degrees is no possible right ascension or declination, so a reader of the table can tell a
// missing position from a real one.
constexpr double kNoCoordinate = 999.0;
constexpr double kNoValue = 99.0;

} // namespace

std::string StarTabLine(const TStarItem& star, char decimalSeparator)
{
    const int32_t adu = StarLineAdu(star);
    std::string line =
        vcl::Format("%-7.2f\t%-7.2f\t%9d\t%-10.6f\t%-10.6f\t%-6.3f\t",
                    {double{star.Xc}, double{star.Yc}, adu, star.HasRADec ? star.RA : kNoCoordinate,
                     star.HasRADec ? star.Dec : kNoCoordinate, star.HasMag ? star.Mag : kNoValue});
    line += vcl::Format("%-7.2f\t%-5.2f\t%-5.2f\t%-7.2f\t%-5.2f\t%-6.3f\t",
                        {double{star.SN}, double{star.FWHM}, double{star.Roundness}, double{star.EPos},
                         double{star.EMag}, star.HasColorIndex() ? double{star.BV} : kNoValue});
    // Only the numbers take the locale's separator; the name stays as it is.
    std::replace(line.begin(), line.end(), '.', decimalSeparator);
    return line + "\"" + star.GetName() + "\"";
}

void CopyStarsToClipboard(const TAstroDocument* document, bool limited, std::span<const int32_t> chosen)
{
    if (document == nullptr) return;
    const char separator = platform::UserDecimalSeparator();
    const TStarList& stars = document->Stars;
    std::string text;
    for (int32_t i = 0; i < stars.Count(); ++i) {
        // Walking the list instead of Chosen gives list order; an index that is repeated or out of
        // range in Chosen adds nothing.
        if (limited && std::find(chosen.begin(), chosen.end(), i) == chosen.end()) continue;
        text += StarTabLine(*stars.GetItem(i), separator);
        if (i != stars.Count() - 1) text += "\r\n";
    }
    vcl::UiServices().SetClipboardText(text);
}

} // namespace ov

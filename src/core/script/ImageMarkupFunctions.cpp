// The image functions on what is marked on the target image: its found
// stars, its selected points, its rectangle selection and its mask.
#include "script/ImageFamilies.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterMask.h"
#include "app/commands/TOVMasterTool.h"
#include "astrometry/FindStarsSettingsForm.h"
#include "astrometry/StarFiles.h"
#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "script/GenericSupport.h"
#include "script/ImageScriptSupport.h"
#include "script/TFImage.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Gives scripts access to the stars, points, rectangle and mask of an image. Row functions fetch
// the document, return early when there is none, and convert script numbers, which count stars and
// points from 1, to list positions from 0. Templates make one plain function per star field or
// corner, so each table row can name its own without passing a code. Functions that read single
// values in loops use CurrentImage and its kept pointer; the others ask RequireImage each time.
constexpr float kSmallestRoundness = 0.2f;

// The fields of a found star a script reads, in the order of their codes.
enum TStarField : int32_t
{
    sfRA,
    sfDec,
    sfAdu,
    sfMag,
    sfSN,
    sfFwhmX,
    sfFwhmY,
    sfAstroRef,
    sfPhotoRef,
    sfOCMag,
    sfOCPos,
    sfX,
    sfY,
    sfPSNR,
    sfRoundness,
    sfInclination,
    sfFwhm,
};

double StarFieldValue(const TAstroDocument& document, const TStarItem& star, int32_t field)
{
    // The mean width is split into two axes whose product stays FWHM squared and whose ratio is
    // the roundness. With FWHM 4 and roundness 0.64 the root is 0.8, giving 4 / 0.8 = 5 and 4 *
    // 0.8 = 3.2. The lower limit keeps a roundness of 0 from dividing by zero; the field
    // sfRoundness still returns the stored value without limits.
    const double root = std::sqrt(std::clamp(star.Roundness, kSmallestRoundness, 1.0f));
    switch (field) {
    case sfRA:
        return star.RA;
    case sfDec:
        return star.Dec;
    case sfAdu:
        return star.Flux;
    case sfMag:
        return star.Mag;
    case sfSN:
        return star.SN;
    case sfFwhmX:
        return star.FWHM / root;
    case sfFwhmY:
        return star.FWHM * root;
    case sfAstroRef:
        return ScriptBoolToNumber(star.AstroRef);
    case sfPhotoRef:
        return ScriptBoolToNumber(star.PhotoRef);
    case sfOCMag:
        return star.EMag;
    case sfOCPos:
        return star.EPos;
    case sfX:
        return star.Xc;
    case sfY:
        return star.Yc;
    case sfPSNR:
        return star.PSNR;
    case sfRoundness:
        return star.Roundness;
    case sfInclination:
        // Not stored with the star but worked out from the main plane around its centre on each
        // call, which is why this function needs the document and costs more for this field.
        return document.Image->Main->StarPositionAngle(star.Xc, star.Yc, star.FWHM);
    default:
        return star.FWHM;
    }
}

// Reads one field of star n, counted from 1. A number below 1 or past the end gives 0, or false
// for the two reference flags, and does not stop the script.
template <int32_t Field> void FnStarField(TFuncParams& p)
{
    p.KeepRunning = true;
    TAstroDocument* document = p.CurrentImage();
    if (document == nullptr) return;
    const int32_t n = TruncSafe(p.Number(0));
    // Numbers below 1 never reach GetItem, so it is not handed a negative position; n = 1 reads
    // item 0.
    const TStarItem* star = n >= 1 ? document->Stars.GetItem(n - 1) : nullptr;
    const double value = star != nullptr ? StarFieldValue(*document, *star, Field) : 0.0;
    // StarFieldValue returns every field as a number, so the flags are turned back here to give
    // the script a boolean.
    if (Field == sfAstroRef || Field == sfPhotoRef)
        SetBool(p, value != 0.0);
    else
        p.Result->SetNumber(value);
}

void FnStarsCount(TFuncParams& p)
{
    if (TAstroDocument* document = p.RequireImage()) p.Result->SetNumber(document->Stars.Count());
}

void FnStarsClear(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // The list is emptied before the redraw, so that the view is drawn without the old stars.
    document->ClearFoundStars();
    document->RedrawView();
    SetNone(p);
}

void FnStarsFind(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // FindStars takes no count of its own, so the wanted number has to be in the settings before
    // the search starts. It stays there after the call.
    EnsureFindStarsSettings().SetCount(TruncSafe(p.Number(0)));
    document->FindStars(false, false);
    // The answer is the number of stars the document now holds, which need not equal the number
    // asked for.
    p.Result->SetNumber(document->Stars.Count());
}

void FnStarsAdd(TFuncParams& p)
{
    if (TAstroDocument* document = p.RequireImage())
        SetBool(p, TFImage::AddStar(*document, p.Number(0), p.Number(1)));
}

void FnStarsOpen(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // A failed load raises an exception rather than returning false, so a script that gets past
    // this call always sees true. FnStarsSave reports a failed write in the same way.
    if (!LoadStarFile(document, ScriptPath(p.TextUtf8(0)), {}, true))
        throw EOrvetica("Incompatible file format");
    SetBool(p, true);
}

void FnStarsSave(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    if (!SaveStarFile(*document, ScriptPath(p.TextUtf8(0)), true))
        throw EOrvetica("Cannot write file to disk");
    SetBool(p, true);
}

void FnStarsFromDatabase(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    OVMasterTool->StarsFromDatabase(document);
    SetNone(p);
}

void FnPointsClear(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    document->ClearPoints();
    document->RedrawView();
    SetNone(p);
}

void FnPointsAdd(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // Coordinates pass through RoundClamped because points lie on whole pixels, unlike FnStarsAdd,
    // which hands its numbers on with their fractions.
    document->SelectPoint(RoundClamped(p.Number(0)), RoundClamped(p.Number(1)));
    document->RedrawView();
    SetNone(p);
}

void FnPointsCount(TFuncParams& p)
{
    if (TAstroDocument* document = p.RequireImage()) p.Result->SetNumber(document->Points.Count());
}

// Point N (1-based) of the selected points; -1, -1 out of range.
void PointAt(const TAstroDocument& document, double n, int32_t& x, int32_t& y)
{
    // Set before any test, so the early return below leaves both at -1 and callers can use x and y
    // without checking for a result.
    x = -1;
    y = -1;
    const int32_t index = RoundClamped(n);
    const TStarItem* point = index >= 1 ? document.Points.GetItem(index - 1) : nullptr;
    if (point == nullptr) return;
    x = point->X;
    y = point->Y;
}

void FnPointsGet(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    int32_t x, y;
    PointAt(*document, p.Number(0), x, y);
    p.Result->SetNumber(x);
    // The pair is returned through two results; getx and gety exist for scripts that want one
    // value, and go through the same PointAt.
    p.Result2->SetNumber(y);
}

template <bool Y> void FnPointsGetCoordinate(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    int32_t x, y;
    PointAt(*document, p.Number(0), x, y);
    // Both coordinates are fetched and the template flag picks one, so false serves the x row and
    // true the y row.
    p.Result->SetNumber(Y ? y : x);
}

void FnGetPoint(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    int32_t x, y;
    TFImage::GetPoint(*document, x, y);
    p.Result->SetNumber(x);
    p.Result2->SetNumber(y);
}

template <bool Y> void FnGetPointCoordinate(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    int32_t x, y;
    TFImage::GetPoint(*document, x, y);
    p.Result->SetNumber(Y ? y : x);
}

// The values are positions in the corners arrays of FnRectangleCorner and FnMaskCorner. Both
// arrays list the two x values and then the two y values, so reordering this enum means reordering
// both.
enum TCorner : int32_t
{
    cnX1,
    cnX2,
    cnY1,
    cnY2,
};

template <int32_t Corner> void FnRectangleCorner(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    const TSelRect& r = document->SelRect;
    const int32_t corners[] = {r.X1, r.X2, r.Y1, r.Y2};
    // Without a selection each of the four corners reads -1, whatever SelRect still holds.
    p.Result->SetNumber(document->HasRectSelection() ? corners[Corner] : -1);
}

void FnRectangleSelect(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // The second and third script arguments change places on the way: 10, 20, 110, 220 reaches
    // SelectRect as 10, 110, 20, 220.
    document->SelectRect(RoundClamped(p.Number(0)), RoundClamped(p.Number(2)), RoundClamped(p.Number(1)),
                         RoundClamped(p.Number(3)));
    SetNone(p);
}

void FnMaskActive(TFuncParams& p)
{
    if (TAstroDocument* document = p.RequireImage()) SetBool(p, document->Image->HasActiveMask());
}

void FnMaskGetPixel(TFuncParams& p)
{
    p.KeepRunning = true;
    TAstroDocument* document = p.CurrentImage();
    if (document == nullptr) return;
    const TAMask& mask = document->Image->Mask;
    const uint16_t value = mask.GetValue(RoundClamped(p.Number(0)), RoundClamped(p.Number(1)));
    // Scales the 16-bit mask value to the range 0 to 1: 0 stays 0, 65535 gives 1 and 13107 gives
    // 0.2.
    p.Result->SetNumber(value / 65535.0);
}

template <int32_t Corner> void FnMaskCorner(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    TAMask& mask = document->Image->Mask;
    // An inactive mask answers -1 before its bounds are worked out, the same sign
    // FnRectangleCorner uses for no selection.
    if (!document->Image->HasActiveMask()) {
        p.Result->SetNumber(-1);
        return;
    }
    // Has to come before Bounds is read, so the corners belong to the current mask. It is also why
    // the mask is taken by a reference that is not const.
    mask.EnsureBounds();
    const TMaskRect& b = mask.Bounds;
    // Top may be the larger of the two, so they are sorted to keep y1 at or below y2: Top 300 and
    // Bottom 40 give y1 = 40 and y2 = 300. Left and Right are used as they are.
    const int32_t corners[] = {b.Left, b.Right, std::min(b.Top, b.Bottom), std::max(b.Top, b.Bottom)};
    p.Result->SetNumber(corners[Corner]);
}

void FnMaskOpen(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    const std::string file = p.TextUtf8(0);
    // An empty name is refused when headless; otherwise it goes to LoadFromFile as it is, without
    // ScriptPath, which could turn it into a path. Only a given name is resolved.
    if (file.empty() && RefusedHeadless(p, "image.mask.open")) return;
    SetBool(p, OVMasterMask->LoadFromFile(file.empty() ? file : ScriptPath(file), document));
}

// A row holds the script name, the function, its argument letters (n for a number, s for text) and
// flags. A bar in a name gives a second spelling of the same function. The closing true stands on
// the rows whose functions set KeepRunning, so change the two together.
const TBuiltinRow kImageMarkupRows[] = {
    {"image.stars.count", FnStarsCount, "", nullptr, bcImage},
    {"image.stars.clear", FnStarsClear, "", nullptr, bcImage},
    {"image.stars.find", FnStarsFind, "n", nullptr, bcImage},
    {"image.stars.add", FnStarsAdd, "nn", nullptr, bcImage},
    {"image.stars.ra", FnStarField<sfRA>, "n", nullptr, bcImage, true},
    {"image.stars.dec|image.stars.de", FnStarField<sfDec>, "n", nullptr, bcImage, true},
    {"image.stars.adu", FnStarField<sfAdu>, "n", nullptr, bcImage, true},
    {"image.stars.mag", FnStarField<sfMag>, "n", nullptr, bcImage, true},
    {"image.stars.sn", FnStarField<sfSN>, "n", nullptr, bcImage, true},
    {"image.stars.fwhmx", FnStarField<sfFwhmX>, "n", nullptr, bcImage, true},
    {"image.stars.fwhmy", FnStarField<sfFwhmY>, "n", nullptr, bcImage, true},
    {"image.stars.aref", FnStarField<sfAstroRef>, "n", nullptr, bcImage, true},
    {"image.stars.pref", FnStarField<sfPhotoRef>, "n", nullptr, bcImage, true},
    {"image.stars.ocmag", FnStarField<sfOCMag>, "n", nullptr, bcImage, true},
    {"image.stars.ocpos", FnStarField<sfOCPos>, "n", nullptr, bcImage, true},
    {"image.stars.x", FnStarField<sfX>, "n", nullptr, bcImage, true},
    {"image.stars.y", FnStarField<sfY>, "n", nullptr, bcImage, true},
    {"image.stars.psnr", FnStarField<sfPSNR>, "n", nullptr, bcImage, true},
    {"image.stars.roundness", FnStarField<sfRoundness>, "n", nullptr, bcImage, true},
    {"image.stars.inclination", FnStarField<sfInclination>, "n", nullptr, bcImage, true},
    {"image.stars.fwhm", FnStarField<sfFwhm>, "n", nullptr, bcImage, true},
    {"image.stars.open", FnStarsOpen, "s", nullptr, bcImage | bcFiles},
    {"image.stars.save", FnStarsSave, "s", nullptr, bcImage | bcFiles},
    {"image.stars.getfromdatabase", FnStarsFromDatabase, "", nullptr, bcImage},
    {"image.points.clear", FnPointsClear, "", nullptr, bcImage},
    {"image.points.add", FnPointsAdd, "nn", nullptr, bcImage},
    {"image.points.count", FnPointsCount, "", nullptr, bcImage},
    {"image.points.get", FnPointsGet, "n", nullptr, bcImage},
    {"image.points.getx", FnPointsGetCoordinate<false>, "n", nullptr, bcImage},
    {"image.points.gety", FnPointsGetCoordinate<true>, "n", nullptr, bcImage},
    {"image.getpoint", FnGetPoint, "", nullptr, bcImage},
    {"image.getpointx", FnGetPointCoordinate<false>, "", nullptr, bcImage},
    {"image.getpointy", FnGetPointCoordinate<true>, "", nullptr, bcImage},
    {"image.rectangle.x1", FnRectangleCorner<cnX1>, "", nullptr, bcImage},
    {"image.rectangle.x2", FnRectangleCorner<cnX2>, "", nullptr, bcImage},
    {"image.rectangle.y1", FnRectangleCorner<cnY1>, "", nullptr, bcImage},
    {"image.rectangle.y2", FnRectangleCorner<cnY2>, "", nullptr, bcImage},
    {"image.rectangle.select", FnRectangleSelect, "nnnn", nullptr, bcImage},
    {"image.mask.active", FnMaskActive, "", nullptr, bcImage},
    {"image.mask.getpixel", FnMaskGetPixel, "nn", nullptr, bcImage, true},
    {"image.mask.x1", FnMaskCorner<cnX1>, "", nullptr, bcImage},
    {"image.mask.x2", FnMaskCorner<cnX2>, "", nullptr, bcImage},
    {"image.mask.y1", FnMaskCorner<cnY1>, "", nullptr, bcImage},
    {"image.mask.y2", FnMaskCorner<cnY2>, "", nullptr, bcImage},
    {"image.mask.open", FnMaskOpen, "s", nullptr, bcImage | bcFiles},
};

} // namespace

const TBuiltinFamily kImageMarkupFunctions{"image stars, points and masks", bsFamily, kImageMarkupRows};

} // namespace ov

// The atlas functions: the star atlas window opened, pointed and dated,
// its picture made an image, its stars and objects read one field at a time.
#include "script/AtlasFamilies.h"

#include "astrometry/TSkyProvider.h"
#include "base/TimeUTC.h"
#include "documents/forms/IFormChart.h"
#include "script/GenericSupport.h"
#include "script/ImageScriptSupport.h"
#include "script/TFChart.h"
#include "vcl/Rounding.h"

#include <string>

namespace ov {

namespace {

constexpr char kStarOutOfRange[] = "star index of out range";
constexpr char kObjectOutOfRange[] = "object index of out range";

// Every function but atlas.open and atlas.openminorplanets needs the window.
bool CheckAtlasOpen(TFuncParams& p)
{
    // Runs as the guard of its rows, after the argument forms and before the routine. The routines
    // behind it dereference FormChart() without a test of their own, so a row whose routine uses
    // the window must name this guard.
    if (FormChart() != nullptr) return true;
    p.Fail("Atlas not opened");
    return false;
}

// Argument 0 as a 1-based item number: its 0-based index.
int32_t AtlasItemIndex(const TFuncParams& p)
{
    // Rounds first, then steps from the script's count to the chart's: 1 becomes 0 and 3 becomes
    // 2. There is no range check here, so 0 becomes -1 and is left for the chart's lookup to
    // reject.
    return RoundClamped(p.Number(0)) - 1;
}

double AtlasThreeDecimals(double value)
{
    return RoundToDecade(value, -3);
}

void FnAtlasOpen(TFuncParams& p)
{
    if (RefusedHeadless(p, "atlas.open")) return;
    TFChart::Open();
    SetNone(p);
}

void FnAtlasCreateImage(TFuncParams& p)
{
    TFChart::CreateImage();
    SetNone(p);
}

void FnAtlasSetup(TFuncParams& p)
{
    // The closing true is the one difference from atlas.goto, which passes false with the same
    // four numbers.
    TFChart::Goto(*FormChart(), p.Number(0), p.Number(1), p.Number(2), p.Number(3), true);
    SetNone(p);
}

void FnAtlasGoto(TFuncParams& p)
{
    TFChart::Goto(*FormChart(), p.Number(0), p.Number(1), p.Number(2), p.Number(3), false);
    SetNone(p);
}

void FnAtlasJD(TFuncParams& p)
{
    p.Result->SetNumber(FormChart()->GetDate());
}

void FnAtlasSetJD(TFuncParams& p)
{
    FormChart()->SetDate(p.Number(0));
    SetNone(p);
}

void FnAtlasOpenMinorPlanets(TFuncParams& p)
{
    SetBool(p, TFChart::OpenMinorPlanets());
}

void FnAtlasStarsCount(TFuncParams& p)
{
    p.Result->SetNumber(FormChart()->GetStarCount());
}

void FnAtlasObjectsCount(TFuncParams& p)
{
    p.Result->SetNumber(FormChart()->GetObjectCount());
}

// The fields of an identified star or a listed object.
enum class TAtlasItemField : uint8_t
{
    RA,
    Dec,
    Mag,
    BV,
    Name,
    Type
};

// One body for the star and object field functions: star picks the list and the error text, field
// picks the member copied to the result.
void AtlasItemValue(TFuncParams& p, bool star, TAtlasItemField field)
{
    TSkyItem item;
    IFormChart& chart = *FormChart();
    const int32_t index = AtlasItemIndex(p);
    if (!(star ? chart.GetStarItem(index, item) : chart.GetObjectItem(index, item))) {
        p.Fail(star ? kStarOutOfRange : kObjectOutOfRange);
        return;
    }
    switch (field) {
    case TAtlasItemField::RA:
        // item.RA is in degrees while scripts get hours: at 15 degrees to the hour, 150 becomes
        // 10. Dec is passed on unchanged.
        p.Result->SetNumber(item.RA / kHoursToDegrees);
        break;
    case TAtlasItemField::Dec:
        p.Result->SetNumber(item.Dec);
        break;
    case TAtlasItemField::Mag:
        p.Result->SetNumber(AtlasThreeDecimals(item.Mag));
        break;
    case TAtlasItemField::BV:
        p.Result->SetNumber(AtlasThreeDecimals(item.BV));
        break;
    case TAtlasItemField::Name:
        p.Result->SetTextUtf8(item.Name);
        break;
    case TAtlasItemField::Type:
        p.Result->SetNumber(item.Kind);
        break;
    }
}

// A table row holds a plain function that takes only the call's parameters, so star and field are
// fixed as template arguments and each pair used in kAtlasRows becomes a routine of its own.
template <bool Star, TAtlasItemField Field> void FnAtlasItem(TFuncParams& p)
{
    AtlasItemValue(p, Star, Field);
}

// The motion and distance at the second argument's JD, else now.
bool AtlasObjectMotion(TFuncParams& p, double& rate, double& angle, double& distance)
{
    // The forms "n|nn" let the JD be absent, so the count is tested before argument 1 is read.
    const double jd = p.ArgCount > 1 ? p.Number(1) : NowUTCJulian();
    if (TFChart::ObjectsMotion(*FormChart(), AtlasItemIndex(p), jd, rate, angle, distance)) return true;
    p.Fail(kObjectOutOfRange);
    return false;
}

void FnAtlasObjectsMotion(TFuncParams& p)
{
    double rate = 0.0, angle = 0.0, distance = 0.0;
    if (!AtlasObjectMotion(p, rate, angle, distance)) return;
    p.Result->SetNumber(rate);
    // The second result slot can be null; the angle is then dropped and the rate alone is
    // returned.
    if (p.Result2 != nullptr) p.Result2->SetNumber(angle);
}

void FnAtlasObjectsDistance(TFuncParams& p)
{
    double rate = 0.0, angle = 0.0, distance = 0.0;
    if (!AtlasObjectMotion(p, rate, angle, distance)) return;
    p.Result->SetNumber(distance);
}

// The single-field rows set KeepRunning, so a script reading many stars in a loop stays within its
// run slice; motion and distance leave it off. The registry keeps pointers to these rows, so the
// table must have static storage.
const TBuiltinRow kAtlasRows[] = {
    {"atlas.open", FnAtlasOpen, "", nullptr, bcDialog},
    {"atlas.createimage", FnAtlasCreateImage, "", CheckAtlasOpen, bcImage},
    {"atlas.setup", FnAtlasSetup, "nnnn", CheckAtlasOpen},
    {"atlas.goto", FnAtlasGoto, "nnnn", CheckAtlasOpen},
    {"atlas.jd|atlas.getjd", FnAtlasJD, "", CheckAtlasOpen},
    {"atlas.setjd", FnAtlasSetJD, "n", CheckAtlasOpen},
    {"atlas.openminorplanets", FnAtlasOpenMinorPlanets, "", nullptr, bcFiles},
    {"atlas.stars.count", FnAtlasStarsCount, "", CheckAtlasOpen},
    {"atlas.stars.ra", FnAtlasItem<true, TAtlasItemField::RA>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.stars.dec", FnAtlasItem<true, TAtlasItemField::Dec>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.stars.mag", FnAtlasItem<true, TAtlasItemField::Mag>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.stars.bv", FnAtlasItem<true, TAtlasItemField::BV>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.stars.name", FnAtlasItem<true, TAtlasItemField::Name>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.objects.count", FnAtlasObjectsCount, "", CheckAtlasOpen},
    {"atlas.objects.ra", FnAtlasItem<false, TAtlasItemField::RA>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.objects.dec", FnAtlasItem<false, TAtlasItemField::Dec>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.objects.mag", FnAtlasItem<false, TAtlasItemField::Mag>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.objects.name", FnAtlasItem<false, TAtlasItemField::Name>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.objects.type", FnAtlasItem<false, TAtlasItemField::Type>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.objects.motion", FnAtlasObjectsMotion, "n|nn", CheckAtlasOpen},
    {"atlas.objects.distance", FnAtlasObjectsDistance, "n|nn", CheckAtlasOpen},
};

} // namespace

// Sits outside the unnamed namespace because BuiltinFamilies.cpp takes its address. A const object
// is local to its file by default, so the declaration seen through the header has to stay.
const TBuiltinFamily kAtlasFunctions{"atlas", bsFamily, kAtlasRows};

} // namespace ov

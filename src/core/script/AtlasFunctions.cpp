// The atlas functions: the star atlas window opened, pointed and dated,
// its picture made an image, its stars and objects read one field at a time.
#include "script/AtlasFamilies.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/IFormChart.h"
#include "base/Rounding.h"
#include "base/TimeUTC.h"
#include "script/GenericSupport.h"
#include "script/ImageScriptSupport.h"
#include "script/TFChart.h"

#include <string>

namespace ov {

namespace {

constexpr char kStarOutOfRange[] = "star index of out range";
constexpr char kObjectOutOfRange[] = "object index of out range";

// Every function but atlas.open and atlas.openminorplanets needs the window.
bool CheckAtlasOpen(TFuncParams& p)
{
    if (TFChart::Chart() != nullptr) return true;
    p.Fail("Atlas not opened");
    return false;
}

// The guard has run: the window exists.
IFormChart& OpenChart()
{
    return *TFChart::Chart();
}

// Argument 0 as a 1-based item number: its 0-based index.
int32_t ItemIndex(const TFuncParams& p)
{
    return RoundClamped(p.Number(0)) - 1;
}

double ThreeDecimals(double value)
{
    return RoundToDecade(value, -3);
}

void FnOpen(TFuncParams& p)
{
    if (RefusedHeadless(p, "atlas.open")) return;
    TFChart::Open();
    SetNone(p);
}

void FnCreateImage(TFuncParams& p)
{
    TFChart::CreateImage();
    SetNone(p);
}

void FnSetup(TFuncParams& p)
{
    TFChart::Goto(OpenChart(), p.Number(0), p.Number(1), p.Number(2), p.Number(3), true);
    SetNone(p);
}

void FnGoto(TFuncParams& p)
{
    TFChart::Goto(OpenChart(), p.Number(0), p.Number(1), p.Number(2), p.Number(3), false);
    SetNone(p);
}

void FnJD(TFuncParams& p)
{
    p.Result->SetNumber(OpenChart().GetDate());
}

void FnSetJD(TFuncParams& p)
{
    OpenChart().SetDate(p.Number(0));
    SetNone(p);
}

void FnOpenMinorPlanets(TFuncParams& p)
{
    SetBool(p, TFChart::OpenMinorPlanets());
}

void FnStarsCount(TFuncParams& p)
{
    p.Result->SetNumber(OpenChart().GetStarCount());
}

void FnObjectsCount(TFuncParams& p)
{
    p.Result->SetNumber(OpenChart().GetObjectCount());
}

// The fields of an identified star or a listed object.
enum class TItemField : uint8_t
{
    RA,
    Dec,
    Mag,
    BV,
    Name,
    Type
};

void ItemValue(TFuncParams& p, bool star, TItemField field)
{
    TSkyItem item;
    IFormChart& chart = OpenChart();
    const int32_t index = ItemIndex(p);
    if (!(star ? chart.GetStarItem(index, item) : chart.GetObjectItem(index, item))) {
        p.Fail(star ? kStarOutOfRange : kObjectOutOfRange);
        return;
    }
    switch (field) {
    case TItemField::RA:
        p.Result->SetNumber(item.RA / kHoursToDegrees);
        break;
    case TItemField::Dec:
        p.Result->SetNumber(item.Dec);
        break;
    case TItemField::Mag:
        p.Result->SetNumber(ThreeDecimals(item.Mag));
        break;
    case TItemField::BV:
        p.Result->SetNumber(ThreeDecimals(item.BV));
        break;
    case TItemField::Name:
        p.Result->SetTextUtf8(item.Name);
        break;
    case TItemField::Type:
        p.Result->SetNumber(item.Kind);
        break;
    }
}

template <bool Star, TItemField Field> void FnItem(TFuncParams& p)
{
    ItemValue(p, Star, Field);
}

// The motion and distance at the second argument's JD, else now.
bool ObjectMotion(TFuncParams& p, double& rate, double& angle, double& distance)
{
    const double jd = p.ArgCount > 1 ? p.Number(1) : NowUTCJulian();
    if (TFChart::ObjectsMotion(OpenChart(), ItemIndex(p), jd, rate, angle, distance)) return true;
    p.Fail(kObjectOutOfRange);
    return false;
}

void FnObjectsMotion(TFuncParams& p)
{
    double rate = 0.0, angle = 0.0, distance = 0.0;
    if (!ObjectMotion(p, rate, angle, distance)) return;
    p.Result->SetNumber(rate);
    if (p.Result2 != nullptr) p.Result2->SetNumber(angle);
}

void FnObjectsDistance(TFuncParams& p)
{
    double rate = 0.0, angle = 0.0, distance = 0.0;
    if (!ObjectMotion(p, rate, angle, distance)) return;
    p.Result->SetNumber(distance);
}

const TBuiltinRow kAtlasRows[] = {
    {"atlas.open", FnOpen, "", nullptr, bcDialog},
    {"atlas.createimage", FnCreateImage, "", CheckAtlasOpen, bcImage},
    {"atlas.setup", FnSetup, "nnnn", CheckAtlasOpen},
    {"atlas.goto", FnGoto, "nnnn", CheckAtlasOpen},
    {"atlas.jd|atlas.getjd", FnJD, "", CheckAtlasOpen},
    {"atlas.setjd", FnSetJD, "n", CheckAtlasOpen},
    {"atlas.openminorplanets", FnOpenMinorPlanets, "", nullptr, bcFiles},
    {"atlas.stars.count", FnStarsCount, "", CheckAtlasOpen},
    {"atlas.stars.ra", FnItem<true, TItemField::RA>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.stars.dec", FnItem<true, TItemField::Dec>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.stars.mag", FnItem<true, TItemField::Mag>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.stars.bv", FnItem<true, TItemField::BV>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.stars.name", FnItem<true, TItemField::Name>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.objects.count", FnObjectsCount, "", CheckAtlasOpen},
    {"atlas.objects.ra", FnItem<false, TItemField::RA>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.objects.dec", FnItem<false, TItemField::Dec>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.objects.mag", FnItem<false, TItemField::Mag>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.objects.name", FnItem<false, TItemField::Name>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.objects.type", FnItem<false, TItemField::Type>, "n", CheckAtlasOpen, bcNone, true},
    {"atlas.objects.motion", FnObjectsMotion, "n|nn", CheckAtlasOpen},
    {"atlas.objects.distance", FnObjectsDistance, "n|nn", CheckAtlasOpen},
};

} // namespace

const TBuiltinFamily kAtlasFunctions{"atlas", bsFamily, kAtlasRows};

} // namespace ov

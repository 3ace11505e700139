/*
 * Keeps the detected comet centre and compares the user's centre with it. Detect has to run first,
 * since the tests, the mark and the labels all measure against or print its result.
 */
#include "dialogs/CometCentre.h"

#include "documents/uAstroDoc.h"
#include "ui/Translate.h"
#include "vcl/Format.h"

#include <cmath>

namespace ov {

namespace {

double ToTenths(double v)
{
    return std::nearbyint(v * 10.0) / 10.0;
}

} // namespace

void TCometCentre::Detect(const TAstroDocument& document)
{
    double x = 0.0, y = 0.0;
    // Without a point the centre is (0, 0), whatever the failed call left in x and y.
    if (!document.GetPointPosition(0, x, y)) x = y = 0.0;
    DetectedX = ToTenths(x);
    DetectedY = ToTenths(y);
}

bool TCometCentre::MovedX(double x) const
{
    return std::fabs(x - DetectedX) > kTolerance;
}

bool TCometCentre::MovedY(double y) const
{
    return std::fabs(y - DetectedY) > kTolerance;
}

void TCometCentre::Mark(TAstroDocument& document, double x, double y) const
{
    // This tests the distance, not each axis: offsets of 0.008 in both give 0.0113 and set the
    // mark, though MovedX and MovedY are both false.
    if (std::hypot(x - DetectedX, y - DetectedY) > kTolerance) {
        document.MarkX = x;
        document.MarkY = y;
    } else {
        document.MarkX = 0.0;
        document.MarkY = 0.0;
    }
}

void TCometCentre::ClearMark(TAstroDocument& document)
{
    document.MarkX = 0.0;
    document.RedrawView();
}

std::string TCometCentre::LarSekLabelX(double x) const
{
    return MovedX(x) ? vcl::Format(" %3.1f", {DetectedX}) : Translate("Center") + " X,Y";
}

std::string TCometCentre::LarSekLabelY() const
{
    return vcl::Format(" %3.1f", {DetectedY});
}

std::string TCometCentre::ModelLabelX() const
{
    return vcl::Format("%.5g", {DetectedX});
}

std::string TCometCentre::ModelLabelY() const
{
    return vcl::Format("%.5g", {DetectedY});
}

} // namespace ov

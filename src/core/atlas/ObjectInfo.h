#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ov {

class IAtlasCanvas;
class TImg32;
struct TSkyItem;

// What the object-information window shows of one catalogue object: rising,
// culmination and setting at the observatory of the options, the grid texts
// and the altitude graph over a day-and-night background. Positions are J2000
// degrees, dates Julian dates in UT; the site (longitude east-positive,
// latitude) is read from GlobalOptions.Observatory at every call.

// 0..7 (N, NE, ... NW) of an azimuth in degrees: the nearest multiple of 45.
int32_t CompassPointIndex(double azimuth);
// FormatFloat("0") of the angle and "°", "+" in front from 0 on.
std::string SignedDegreesText(double angle);
// The unrefracted altitude of a position at JD for the observatory.
double ObjectAltitudeAt(double ra, double dec, double jd);
// The UT date of the local midnight nearest to JD (Offset: local time minus
// UT, days).
double NearestLocalMidnight(double jd, double offset);
// The day-of-month numbers just before and just after the midnight M.
void DaysAroundMidnight(double m, double offset, int32_t& before, int32_t& after);
// 1 in full daylight, 0 in the night (the Sun 20 degrees below the horizon
// or lower), smoothly between.
double DaylightFactor(double jd);
// The Moon's transit found again from its position at T.
double RefineMoonTransit(double t);
// The time within an hour of T at which the Moon, its position taken anew
// for two passes of finer steps, comes nearest to the refracted horizon; T
// itself when it never comes within 3 degrees.
double RefineMoonHorizonTime(double t);
// "hh:nn" of T + Shift; for the Moon T refined first and followed by
// "   [ " + the day of the month + " ]".
std::string RiseSetTimeText(double t, double shift, bool isMoon);

// The window's object and date: everything but its controls.
//
//   TObjectInfo info;
//   info.Show(item, itemIndex, chart.GetDate(), LocalUTCOffset());
//   info.Cells(showUT, chart.Labels);        // the grid's texts
//   info.DrawAltitudeGraph(graph, canvas, mouseX, showUT);
//   info.ShiftDays(7);
class TObjectInfo
{
public:
    static constexpr int32_t kRows = 5;
    static constexpr uint32_t kGraphDay = 0xA0B0D0;

    using TGridTexts = std::array<std::array<std::string, 3>, kRows>;

    int32_t Kind = 0;
    int32_t Catalog = 0;
    // The object's item number in its provider, -1 when unknown.
    int32_t ItemIndex = -1;
    double JD = 0.0;
    double LocalOffset = 0.0;
    double ObjRA = 0.0;
    double ObjDec = 0.0;
    double ObjMag = 0.0;
    bool IsMoon = false;
    // Columns 1 and 2 of the grid's rows as last made, for the copy key.
    std::array<std::array<std::string, 2>, kRows> CellTexts;

    // Takes the object of Item (Index its item number) at the chart's date.
    void Show(const TSkyItem& item, int32_t itemIndex, double jd, double localOffset);
    // The "Show always" mark belongs to every kind but stars and the solar
    // system; Pluto (body 9) has it.
    bool MarkVisible() const;
    // The object's name line: a star of a short designation or of the
    // Hipparcos bright stars is introduced by its proper name (below
    // magnitude 5.5) or the word "Star", the designation in brackets.
    std::string NameLine(const std::string& name) const;
    // "UT = yyyy mm dd  hh:nn" and "LT = ..." of JD.
    std::string UTLabel() const;
    std::string LTLabel() const;
    // Moves JD by whole days; the Moon, the planets and the minor bodies
    // move with it.
    void ShiftDays(int32_t days);
    // The texts of the five rows; Labels are the chart's compass labels.
    // Columns 1 and 2 are kept in CellTexts.
    TGridTexts Cells(bool showUT, std::span<const std::string> labels);
    // The upper culmination nearest to JD, found once more from the Moon's
    // own position at that time for the Moon.
    double TransitTime() const;
    // Setting S, walking on from the culmination T, and rising 2 T - S;
    // false for an object that never rises or never sets.
    bool RiseSetTimes(double& rising, double& setting) const;
    // "Culmination" and "Rising / Setting" cell texts (columns 1 and 2).
    std::string CulminationText(double shift) const;
    void RiseSetTexts(double shift, std::string& rising, std::string& setting) const;
    // Column 1, a blank and column 2 of Row (clamped into the grid).
    std::string CopyText(int32_t row) const;
    // The 24-hour graph from local noon to local noon into Graph, texts on
    // Canvas (the same pixels, rows from the top); MouseX 0 means the mouse
    // is elsewhere. Nothing when the graph has no pixels.
    void DrawAltitudeGraph(TImg32& graph, IAtlasCanvas& canvas, int32_t mouseX, bool showUT) const;

private:
    void UpdatePosition();
    // The blend weights of the graph's columns for the midnight M: the Sun
    // is placed for every column only when M, the width or the site changed,
    // not at every move of the mouse.
    const std::vector<int32_t>& DaylightWeights(double m, int32_t width) const;

    mutable std::vector<int32_t> daylightWeights_;
    mutable std::array<double, 3> daylightKey_{};
};

} // namespace ov

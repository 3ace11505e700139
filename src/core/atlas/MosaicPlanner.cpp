/*
 * Keeps the mosaic grid of the atlas engine within limits and turns it into panel centres and
 * clipboard text. Button presses change the columns, rows and frame angle held in the engine;
 * MosaicCentres then reads them and lets DrawMosaicTiles fill in the centres. MosaicCopyText
 * formats these one line at a time, and needs the row count they were made with, since the panel
 * names depend on it.
 */
#include "atlas/MosaicPlanner.h"

#include "atlas/CameraFrames.h"
#include "atlas/TAtlasEngine.h"
#include "atlas/TAtlasTarget.h"
#include "base/SexagesimalTexts.h"
#include "base/geometry/AngleUnits.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <exception>

namespace ov {

namespace {

constexpr double kMosaicAngleStep = 10.0;
constexpr double kMosaicModifierFactor = 0.2;
constexpr char kMosaicLineEnd[] = "\r\n";

// One line of the copy for the centre of panel K.
std::string MosaicCopyLine(TMosaicCopy kind, const TSkyRaDec& centre, int32_t k, int32_t rows, char separator)
{
    double ra = centre.RA * kDegPerRad;
    // One turn is added to a negative right ascension: -90 degrees becomes 270, or 18 hours in the
    // spreadsheet.
    if (ra < 0.0) ra += 360.0;
    const double dec = centre.Dec * kDegPerRad;
    switch (kind) {
    case TMosaicCopy::Plain:
        return RADecToText(ra, dec) + kMosaicLineEnd;
    case TMosaicCopy::Spreadsheet: {
        // Only this text takes the user's separator: the number format of
        // the program stays "." for every other thread and text.
        std::string line = vcl::Format("%-9.5f\t%-9.5f\r\n", {ra / 15.0, dec});
        // The decimal points are the only dots in the line, so replacing every dot is enough.
        std::replace(line.begin(), line.end(), '.', separator);
        return line;
    }
    case TMosaicCopy::TelescopeList:
        return MosaicPanelName(k, rows) + RADecToText(ra, dec) + kMosaicLineEnd;
    }
    return {};
}

} // namespace

double MosaicAngleStep(bool ctrl, bool shift)
{
    double step = kMosaicAngleStep;
    if (ctrl) step *= kMosaicModifierFactor;
    if (shift) step *= kMosaicModifierFactor;
    // Both keys together would give 10 x 0.2 x 0.2 = 0.4, which is raised to 1; Ctrl or Shift
    // alone gives 2.
    return std::clamp(step, 1.0, kMosaicAngleStep);
}

void PressMosaicButton(TAtlasEngine& engine, TMosaicButton button, bool ctrl, bool shift)
{
    switch (button) {
    case TMosaicButton::XMinus:
        --engine.MosaicCols;
        break;
    case TMosaicButton::XPlus:
        ++engine.MosaicCols;
        break;
    case TMosaicButton::YMinus:
        --engine.MosaicRows;
        break;
    case TMosaicButton::YPlus:
        ++engine.MosaicRows;
        break;
    case TMosaicButton::RotPlus:
        engine.FrameAngle -= MosaicAngleStep(ctrl, shift);
        break;
    case TMosaicButton::RotMinus:
        engine.FrameAngle += MosaicAngleStep(ctrl, shift);
        break;
    }
    // One subtraction suffices for an angle that was below 360, since a step is at most 10: 355
    // becomes 365, then 5.
    if (engine.FrameAngle >= 360.0) engine.FrameAngle -= 360.0;
    ClampMosaicGrid(engine);
}

void ClampMosaicGrid(TAtlasEngine& engine)
{
    engine.MosaicCols = std::clamp(engine.MosaicCols, kMosaicMinTiles, kMosaicMaxTiles);
    engine.MosaicRows = std::clamp(engine.MosaicRows, kMosaicMinTiles, kMosaicMaxTiles);
}

std::string MosaicStatusText(const TAtlasEngine& engine, double fieldX, double fieldY)
{
    return vcl::Format("%s = %d x %d    %s = %4.1f' x %4.1f'  %4.1f\xC2\xB0   %s = %d%%",
                       {Translate("Mosaic"), engine.MosaicCols, engine.MosaicRows, Translate("Field of view"),
                        fieldX, fieldY, engine.FrameAngle, Translate("Overlap"),
                        RoundClamped(engine.MosaicOverlap * 100.0)});
}

std::string MosaicPanelName(int32_t k, int32_t rows)
{
    // Panels are numbered down each column, so Rows must not be 0: K = 7 with 3 rows gives column
    // 2 and row 2, named M8_c_2.
    const int32_t column = k / rows;
    std::string name = "\"M" + std::to_string(k + 1) + "_";
    name += static_cast<char>('a' + column);
    name += "_" + std::to_string(k % rows + 1) + "\" ";
    return name;
}

std::vector<TSkyRaDec> MosaicCentres(const TAChart& chart, const TAtlasEngine& engine, double fieldX,
                                     double fieldY)
{
    std::vector<TSkyRaDec> centres;
    centres.reserve(static_cast<size_t>(engine.MosaicCols) * static_cast<size_t>(engine.MosaicRows));
    // With centres asked for nothing is drawn: the target stays unused.
    const TAtlasTarget target;
    DrawMosaicTiles(target, chart, 0, fieldX, fieldY, engine.FrameAngle, engine.MosaicOverlap,
                    engine.MosaicCols, engine.MosaicRows, &centres);
    return centres;
}

std::string MosaicCopyText(TMosaicCopy kind, std::span<const TSkyRaDec> centres, int32_t expected,
                           int32_t rows, char separator)
{
    // Checked outside the try block, so this exception reaches the caller.
    if (static_cast<int64_t>(centres.size()) != expected) throw EOrvetica("Mosaic Copy");
    std::string text;
    try {
        // A line is appended only once it is complete, so a failure leaves whole lines.
        for (size_t k = 0; k < centres.size(); ++k)
            text += MosaicCopyLine(kind, centres[k], static_cast<int32_t>(k), rows, separator);
    } catch (const std::exception&) {
        // What was made so far still goes to the clipboard.
    }
    return text;
}

} // namespace ov

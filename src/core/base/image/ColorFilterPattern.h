#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ov {

class TBWImage;

// The colour-filter pattern of a raw frame from a one-shot colour camera.
// A Bayer frame's phase is one of the four pattern indexes of the demosaic
// (imaging/Demosaic.h); the frame's data, a table of known sensor sizes and
// its width each speak for some of them, and the demosaic dialog shows the
// four scores. An X-Trans frame's phase repeats every 3 pixels and is found
// by voting over random 3 x 3 blocks.
//
//   TPatternScores scores;
//   GuessBayerPattern(scores, frame);
//   if (PatternIsClear(scores)) index = BestPatternIndex(scores);

// One score per Bayer pattern index, normalised to sum 1.
using TPatternScores = std::array<float, 4>;

// The pattern index of the known sensor whose size is exactly the plane's;
// -1 for any other size.
int32_t SensorBayerPattern(const TBWImage& plane);
// From A = BayerLevelScore(true): ((1 - A) / 2, (1 - A) / 2, A / 2, A / 2),
// +0.03 to the known sensor's index, or else +0.01 to indexes 1 and 3 from
// a width of 4000 on, then NormalizeFour.
void GuessBayerPattern(TPatternScores& scores, const TBWImage& plane);
// All four 0.25 (no image to judge).
void PatternScoresEqual(TPatternScores& scores);
// Divides the four by their sum when it is positive.
void NormalizeFour(TPatternScores& scores);
// The index of the largest score, the first on ties.
int32_t BestPatternIndex(const TPatternScores& scores);
// The largest score beats the second largest by more than 0.02.
bool PatternIsClear(const TPatternScores& scores);
// Round(score x 100) followed by "%"; "?" for an index outside 0..3.
std::string PatternPercentText(const TPatternScores& scores, int32_t index);

// The levels of the cell positions (0,0), (1,0), (0,1), (1,1), (0,2), (1,2),
// (0,3), (1,3) (column, row) of the 2 x 4 cells at even columns and at rows
// that are multiples of 4, each the median of up to 5000 samples, mapped
// from min - 50 .. max + 50 onto the grey levels 60..210 of the dialog's
// pattern preview. Nothing written on planes of fewer than 50 pixels or 4 rows.
void PlaneCellMedians(const TBWImage& plane, int32_t (&out)[8]);

// The X-Trans phase (column and row offset 0..2 of the green 2 x 2 squares)
// by 10001 votes over random 3 x 3 blocks, each for the offset whose 2 x 2
// square varies least. OffX and OffY start as the options' TrOffX and TrOffY
// with UseOptions, else -1; they change only on planes of at least 12 x 12
// whose winner has more than 1441 votes, and are then stored back into the
// options with UseOptions.
void FindXTransOffsets(const TBWImage& plane, int32_t& offX, int32_t& offY, bool useOptions);

} // namespace ov

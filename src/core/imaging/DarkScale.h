#pragma once

namespace ov {

class TAImage;
class TBWImage;

// The factor by which a dark frame must be multiplied so that its hot pixels
// cancel those of a light frame of another exposure or temperature ("Scaled
// dark frame", the "Optimal coefficient").
//
// The planes are cut into a grid of about 30 x 30 cells (at least 3 pixels a
// side; the outer ring of cells is left out); in each cell the brightest dark
// pixel gives the ratio (light - mean of its 8 light neighbours) / (dark -
// mean of its 8 dark neighbours, limited to 0.001 .. 1e12). Ratios between
// 0.01 and 100 count, at most 900 of them; the answer is their median,
// rounded to 4 decimals. 1 when the planes differ in size, are narrower or
// lower than 20 pixels, or no cell gives a ratio.
double AutoDarkScale(const TBWImage& light, const TBWImage& dark);

// Scale = AutoDarkScale of the main planes; with Subtract every plane of
// Light becomes light - Scale * dark (nothing for planes of another size).
void AutoDarkSubtract(TAImage& light, const TAImage& dark, bool subtract, double& scale);

} // namespace ov

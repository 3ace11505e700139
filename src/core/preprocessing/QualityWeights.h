#pragma once

namespace ov {

// The quality weights of a light frame in the combine, each 1 for a frame as
// good as the reference. Percentages say how strongly the figure counts:
// 0 % leaves every weight at 1.

// Peak signal-to-noise weight: e = exp((current - reference) / 20); 0..100 %
// runs linearly from 1 to e, 100..200 % from e to e squared. A reference of 0
// or less (fewer than 3 stars in the first frame) gives 1.
double QualityWeightPSNR(double current, double reference, double percent);

// Star-width weight from the ratio (reference + 0.5) / (current + 0.5), held
// within 0.1..1.5 and raised to the power (percent + 70) / 22, then clamped to
// 0.001..1.4; below 10 % it runs linearly from 1. An unmeasured frame (under
// 0.1 against a reference above 0.9) counts as three times the reference. A
// reference of 0 or less gives 1.
double QualityWeightFWHM(double current, double reference, double percent);

// Roundness weight: smootherstep of the roundness mapped onto 0.01..1 and
// raised to the power (percent + 80) / 32; below 10 % linear from 1.
double QualityWeightRoundness(double roundness, double percent);

// d^3 (d (6 d - 15) + 10).
double Smootherstep(double d);

} // namespace ov

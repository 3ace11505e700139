#pragma once

#include <cstdint>

namespace ov {

// The combined Tausworthe generator LFSR113. Its state belongs to the caller:
// two generators seeded alike give the same sequence, which is what makes the
// pixel-sampling statistics repeatable.
struct TRandom113
{
    uint32_t z1 = 0, z2 = 0, z3 = 0, z4 = 0;

    // Only the low 24 bits of S count.
    void Seed(int32_t s);
    // A value in 0 .. 2^29 - 1.
    int32_t Next();
    // Next / 536870911.5, in [0, 1).
    double NextFloat();
};

// One linear congruential step on the caller's seed word: r mod N for N >= 2,
// the raw 31-bit value for N < 0, 0 for N = 0 or 1 (the seed advances anyway).
int32_t RandomLCG(int32_t n, int32_t& seed);

// An approximately normal value with mean 0 and standard deviation Sigma,
// drawn from the process-wide uniform generator.
float RandomGaussApprox(float sigma);

// Fills Out[0 .. N - 1] with values in [0, 1) from the same process-wide
// generator, taking its lock once. Any thread may call it; the sequence seen by
// one caller depends on what the others draw.
void RandomUniforms(double* out, int32_t n);

} // namespace ov

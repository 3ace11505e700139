/*
 * Supplies repeatable random numbers from state the caller owns, and unrepeatable ones from one
 * engine shared behind a mutex. A TRandom113 needs Seed before its first draw, since its all-zero
 * initial state yields only zeros.
 */
#include "base/Random.h"

#include <mutex>
#include <random>

namespace ov {

void TRandom113::Seed(int32_t s)
{
    // The offset keeps all four words above the small values (up to 127 for z4) whose significant
    // bits Next masks away.
    const uint32_t v = (static_cast<uint32_t>(s) & 0xFFFFFFu) + 1234567u;
    z1 = z2 = z3 = z4 = v;
}

int32_t TRandom113::Next()
{
    uint32_t b = ((z1 << 6) ^ z1) >> 13;
    z1 = ((z1 & 0xFFFFFFFEu) << 18) ^ b;
    b = ((z2 << 2) ^ z2) >> 27;
    z2 = ((z2 & 0xFFFFFFF8u) << 2) ^ b;
    b = ((z3 << 13) ^ z3) >> 21;
    z3 = ((z3 & 0xFFFFFFF0u) << 7) ^ b;
    b = ((z4 << 3) ^ z4) >> 12;
    z4 = ((z4 & 0xFFFFFF80u) << 13) ^ b;
    return static_cast<int32_t>((z1 ^ z2 ^ z3 ^ z4) & 0x1FFFFFFFu);
}

double TRandom113::NextFloat()
{
    // The divisor is 2^29 - 0.5, so even the largest draw, 536870911, stays below 1.
    return Next() / 536870911.5;
}

int32_t RandomLCG(int32_t n, int32_t& seed)
{
    const uint32_t s = static_cast<uint32_t>(seed) * 1103515245u + 12345u;
    seed = static_cast<int32_t>(s);
    // Folds the high half into the low bits, which on their own repeat with very short periods.
    const int32_t r = static_cast<int32_t>(((s >> 16) ^ s) & 0x7FFFFFFFu);
    if (n >= 2) return r % n;
    if (n < 0) return r;
    return 0;
}

void RandomUniforms(double* out, int32_t n)
{
    // Shared by every caller; the values only need to be uniform, not repeatable.
    static std::mutex lock;
    static std::mt19937 engine(20240105u);
    static std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::lock_guard guard(lock);
    for (int32_t i = 0; i < n; ++i) {
        // Some library versions can round a draw up to 1.0 itself.
        const double u = uniform(engine);
        out[i] = u < 1.0 ? u : 0x1.fffffffffffffp-1;
    }
}

float RandomGaussApprox(float sigma)
{
    double u[7];
    RandomUniforms(u, 7);
    double s = 0.0;
    for (double v : u)
        s += v;
    // Seven uniforms have mean 3.5 and deviation sqrt(7/12), about 0.764; 1.316 scales that to
    // roughly 1. Results stay within about 4.6 sigma.
    return static_cast<float>((s - 3.5) * sigma * 1.316);
}

} // namespace ov

// Evaluation, construction from a distortion fit, mirroring and rescaling of
// one SIP polynomial.

#include "base/wcs/SipEvaluate.h"
#include "base/wcs/TWcsSolution.h"

#include <array>
#include <cstddef>

namespace ov {

static_assert(kSipTerms == kSipTermCount, "the fit and the polynomial share the slot order");

namespace {

// The powers of u and of v of each slot, read from its keyword suffix "p_q".
constexpr int32_t PowerOfU(int32_t slot)
{
    return kSipKeySuffixes[static_cast<std::size_t>(slot)][0] - '0';
}

constexpr int32_t PowerOfV(int32_t slot)
{
    return kSipKeySuffixes[static_cast<std::size_t>(slot)][2] - '0';
}

constexpr int32_t Degree(int32_t slot)
{
    return PowerOfU(slot) + PowerOfV(slot);
}

constexpr int32_t kOrder3Terms = 10;

// A fit coefficient of a term of degree n is per (1000 pixels)^n.
constexpr std::array<double, 5> kFitUnitFactor = {1.0, 1e-3, 1e-6, 1e-9, 1e-12};

// Negates every slot whose power of u (OfU) or of v is odd (Odd) or even.
void NegateByParity(TSipPoly& p, bool ofU, bool odd)
{
    for (int32_t k = 0; k < kSipTerms; ++k) {
        const int32_t power = ofU ? PowerOfU(k) : PowerOfV(k);
        if ((power % 2 == 1) == odd)
            p.Coef[static_cast<std::size_t>(k)] = -p.Coef[static_cast<std::size_t>(k)];
    }
}

} // namespace

double TSipPoly::Evaluate(double u, double v) const
{
    return SipEvaluate(*this, u, v);
}

void TSipPoly::FromCoefficients(bool order4, const TSipCoefficients& coefficients)
{
    Clear();
    const int32_t terms = order4 ? kSipTerms : kOrder3Terms;
    for (int32_t k = 0; k < terms; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        Coef[slot] = coefficients[slot] * kFitUnitFactor[static_cast<std::size_t>(Degree(k))];
    }
    Order4 = order4;
}

void TSipPoly::MirrorUNegate()
{
    NegateByParity(*this, true, false);
}

void TSipPoly::MirrorU()
{
    NegateByParity(*this, true, true);
}

void TSipPoly::MirrorVNegate()
{
    NegateByParity(*this, false, false);
}

void TSipPoly::MirrorV()
{
    NegateByParity(*this, false, true);
}

void TSipPoly::Rescale(double s)
{
    for (int32_t k = 0; k < kSipTerms; ++k) {
        double& c = Coef[static_cast<std::size_t>(k)];
        switch (Degree(k)) {
        case 0:
            c *= s;
            break;
        case 1:
            break;
        case 2:
            c /= s;
            break;
        case 3:
            c /= s * s;
            break;
        default:
            c /= s * s * s;
            break;
        }
    }
}

} // namespace ov

#pragma once

#include <cstdint>

namespace ov {

// How a live dialog's track bar stands for its parameter. The number edit
// holds the value that counts; the track bar only follows it and moves it.
//
//   Exponential  fine steps near Lo, coarse near Hi:
//                value = Lo + (Hi - Lo)(e^t - 1)/(e^k - 1), t = k (p - Pmin)/(Pmax - Pmin)
//                position = the inverse, rounded (halves to even)
//   Whole        position = round(value x Factor), value = (position + Factor div 2) div Factor
//                (Factor 1: the track shows the edit's whole value)
//   Fraction     position = round(value x Factor), value = position / Factor
//   Quadratic    fine steps near 0, in hundredths: t = (p - Pmin)/(Pmax - Pmin),
//                value = round(t^2 x Hi x 100) / 100, position = Pmin + round(sqrt(value / Hi) (Pmax - Pmin))
//
// Sigma 0..400 on 0..1000 with k 5 puts 2.0 at 110; opacity in whole percent
// with factor 10 reads 995 as 100 and 994 as 99.
struct TTrackScale
{
    enum TKind : uint8_t
    {
        Exponential,
        Whole,
        Fraction,
        Quadratic
    };

    TKind Kind = Whole;
    // The track bar's positions.
    int32_t PosMin = 0;
    int32_t PosMax = 100;
    // Exponential only: the value range and the curve k.
    double Lo = 0.0;
    double Hi = 100.0;
    double Curve = 1.0;
    // Whole and Fraction only.
    int32_t Factor = 1;
    // Exponential only: the value rounded to that many decimals (halves to
    // even); negative: not rounded.
    int32_t Decimals = -1;

    // The value a track position stands for.
    double Value(int32_t position) const;
    // The track position of a value, within PosMin..PosMax.
    int32_t Position(double value) const;

    static constexpr TTrackScale Exp(int32_t posMin, int32_t posMax, double lo, double hi, double curve,
                                     int32_t decimals = -1)
    {
        return {Exponential, posMin, posMax, lo, hi, curve, 1, decimals};
    }
    static constexpr TTrackScale Times(int32_t posMin, int32_t posMax, int32_t factor)
    {
        return {Whole, posMin, posMax, 0.0, 0.0, 1.0, factor};
    }
    static constexpr TTrackScale OneToOne(int32_t posMin, int32_t posMax) { return Times(posMin, posMax, 1); }
    static constexpr TTrackScale Square(int32_t posMin, int32_t posMax, double hi)
    {
        return {Quadratic, posMin, posMax, 0.0, hi, 1.0, 1};
    }
    static constexpr TTrackScale Fractions(int32_t posMin, int32_t posMax, int32_t factor)
    {
        return {Fraction, posMin, posMax, 0.0, 0.0, 1.0, factor};
    }
};

} // namespace ov

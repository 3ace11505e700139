#pragma once

#include <cstdint>

namespace ov {

// The helpers of the star-list matching (the TStarList methods are in
// TStarList.h): the ordered star triples of the catalogue search and the
// affine transform of three point pairs.

// The affine transform x' = M[0] x + M[1] y + M[2], y' = M[3] x + M[4] y +
// M[5] that maps the three source points (Sx, Sy) exactly onto the three
// destination points (Dx, Dy). False, M untouched, when the source points
// are collinear or the second and the third have the same y.
bool AffineFromThreePairs(const double (&sx)[3], const double (&sy)[3], const double (&dx)[3],
                          const double (&dy)[3], double (&m)[6]);

// The same for many destination triples of one source triple: the inverse
// of the source points' matrix is taken once, and each transform is then a
// product with the destination points.
class TThreePointAffine
{
public:
    // False when the source points are collinear or the second and the
    // third have the same y; Solve must not be called then.
    bool SetSource(const double (&sx)[3], const double (&sy)[3]);
    void Solve(const double (&dx)[3], const double (&dy)[3], double (&m)[6]) const;

private:
    // Rows for the x coefficient, the y coefficient and the constant.
    double inverse_[3][3] = {};
};

// Advances (I, J, K) to the next ordered triple of distinct indexes below N:
// the six orders of one combination, then the next combination in
// lexicographic order. From (0, 1, 2): (0, 2, 1), (1, 0, 2), (1, 2, 0),
// (2, 0, 1), (2, 1, 0), (0, 1, 3), ... After the last one the triple becomes
// (0, 0, 0).
void NextStarTriple(int32_t n, int32_t& i, int32_t& j, int32_t& k);

} // namespace ov

#pragma once

#include <cstdint>

namespace ov {

class TMpegStream;

// The coding of one 8 x 8 block of an intra-coded MPEG-1 picture: forward
// DCT, quantisation with the default intra matrix, zig-zag scan and the
// variable-length codes of ISO/IEC 11172-2.

// The block kinds, which keep DC predictors of their own.
enum TMpegComponent : int32_t
{
    kMpegLuma = 0,
    kMpegCb = 1,
    kMpegCr = 2,
};

// A variable-length code: its Length low bits.
struct TMpegCode
{
    uint32_t Bits = 0;
    int32_t Length = 0;
};

// A block after quantisation: its levels (raster order, DC first), and the
// codes of its AC levels, the end-of-block code last.
struct TMpegCodedBlock
{
    int32_t Levels[64];
    int32_t Dc = 0;
    int32_t CodeCount = 0;
    TMpegCode Codes[64];
};

// The integer forward DCT of 64 samples (0..255, not shifted by 128) in
// place, F(u) = C(u)/2 sum f(x) cos((2x + 1) u pi / 16) along rows, then
// columns, every division truncating.
void MpegFdct8x8(int32_t block[64]);

// Transforms and quantises the block (DC by 8, AC by Quantiser times the
// intra matrix, levels clamped to -255..255) and codes its AC levels: pairs
// of the standard table with codes of up to 14 bits by their code and sign,
// others escaped. Raises "Escape level" for a level that cannot be escaped.
void MpegQuantizeBlock(int32_t quantiser, int32_t block[64], TMpegCodedBlock& coded);

// Codes one block into the stream: the DC difference from the component's
// predictor, the AC codes and the end of block; the predictor becomes the
// block's DC. Raises "Wrong block kind" for a component other than 0..2 and
// "Invalid DC difference" beyond +-255.
void MpegEncodeBlock(TMpegStream& stream, int32_t block[64], int32_t quantiser, int32_t component);

} // namespace ov

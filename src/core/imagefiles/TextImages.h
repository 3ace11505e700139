#pragma once

#include <string>

namespace ov {

class TAImage;

// The user raw format (options Raw, TRawOptions): when Enabled and FileExt
// names the file's extension (a text search; "*.*" takes every file), the
// file is read as DimX x DimY pixels after DimHeader bytes: one plane, three
// or four interleaved samples a pixel (red or blue first, a fourth skipped),
// or three whole planes, by ImageKind; samples by BitsKind, UnsignedValues
// and EndianPC; turned top-bottom when YFlipped. The work of both user raw
// slots of the loader table (LoadUserRawFirst with option Priority,
// LoadUserRawLast without).
void LoadUserRaw(const std::string& fileName, TAImage& image);

} // namespace ov

#pragma once

#include "base/image/TBWImage.h"
#include "imagefiles/FitsSamples.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace ov {

class TAImage;

// The plane reader of the binary image formats: one plane of the plane's
// current size, row 0 first, as samples of one type (FitsSamples.h), turned
// into float pixels.
//
// The samples go through small buffers of each thread straight into the
// plane, a run of rows at a time and spread over the parallel-for for a large
// plane: the plane needs no second buffer of its size, and no sample type
// needs a pass of its own.

// Reads the plane from the file's current position and leaves the file just
// after its samples. A file that ends before the plane does, or fails to
// read, raises EOrvetica("File read error"); the plane is then partly
// filled.
void FitsReadPlaneFile(std::FILE* file, TBWImage& plane, int32_t sampleType, bool bigEndian);

// The same for a picture stored top row first: the file's first row becomes
// the plane's last (row 0 is the bottom row), so the picture needs no turning
// afterwards.
void FitsReadPlaneTopDown(std::FILE* file, TBWImage& plane, int32_t sampleType, bool bigEndian);

// The same as FitsReadPlaneFile from byte Offset of the open file
// descriptor Fd (its position is not used or changed), with Scale applied to
// every sample. Each sample is judged as it is decoded: false, and the rest
// of the plane left unread, when the scale spoils one (DecodeSamples); true
// once the whole plane is read.
// With Range, the plane also leaves as TBWImage::GetMinMax (vector form on
// processors with SSE) would leave it, unusable values (NaN) repaired, and
// Range gets the extremes that call would return, taken as the samples are
// decoded; Range is set only when the result is true.
bool FitsReadPlaneAt(int fd, int64_t offset, TBWImage& plane, int32_t sampleType, bool bigEndian,
                     const TSampleScale& scale, TBWImage::TMinMax* range = nullptr);

// A free-standing plane of Width x Height for a reader to fill before Image
// takes it (TAImage::AdoptPlanes), so that a refused file leaves the image as
// it was. When the plane gets no storage, Image is marked OutOfMemory as a
// failed size change marks it, keeping its size and pixels, and
// EOrvetica("Out of memory") is raised.
std::unique_ptr<TBWImage> NewReaderPlane(TAImage& image, int32_t width, int32_t height);

} // namespace ov

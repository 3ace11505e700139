#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// Where a plane operation of an image reads from. A colour-aware operation is
// written once for a plane and applied to each plane of the image; the source
// of each plane is another image's plane, or, for an image processed in place,
// a scratch copy of its own plane:
//
//   std::unique_ptr<TBWImage> scratch = image.NewPlane(source);  // null with a source
//   FilterPlane(*image.Main, SelectMainPlane(image, source, scratch.get()));
//   if (image.IsColor()) {
//       FilterPlane(*image.Red, SelectRedPlane(image, source, scratch.get()));
//       FilterPlane(*image.Blue, SelectBluePlane(image, source, scratch.get()));
//   }
//
// The selection raises before anything is written, so a refused call changes
// nothing.

// Plane codes: the main plane (mono, or green), red and blue.
inline constexpr int32_t kPlaneMain = 0;
inline constexpr int32_t kPlaneRed = 2;
inline constexpr int32_t kPlaneBlue = 3;

// Image's plane of Code: Main, RedPlane or BluePlane (the main plane of a mono
// image); null for another code.
TBWImage* PlaneOfCode(const TAImage& image, int32_t code);

// Exactly one of Source and Scratch is given. With Source: Source's plane of
// Kind (RedPlane and BluePlane, so a mono source serves all three), not copied.
// With Scratch: This image's plane of Kind copied into Scratch, which is
// returned. Raises "NonNullImage" when both or neither are given or Source
// comes with another code, "NonNullImagePlane" when Scratch does.
const TBWImage& SelectPlane(const TAImage& self, const TAImage* source, TBWImage* scratch, int32_t kind);
const TBWImage& SelectMainPlane(const TAImage& self, const TAImage* source, TBWImage* scratch);
const TBWImage& SelectRedPlane(const TAImage& self, const TAImage* source, TBWImage* scratch);
const TBWImage& SelectBluePlane(const TAImage& self, const TAImage* source, TBWImage* scratch);

} // namespace ov

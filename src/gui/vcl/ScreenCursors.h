#pragma once

#include <QCursor>

#include <cstdint>

namespace ov::vcl {

// Screen cursor numbers as the program uses them.
inline constexpr int32_t crDefault = 0;
inline constexpr int32_t crNone = -1;
inline constexpr int32_t crHandPoint = -21;
inline constexpr int32_t crSizeAll = -22;
// The image windows' own pictures.
inline constexpr int32_t crImage = 5;
inline constexpr int32_t crStar = 6;
inline constexpr int32_t crMaskRect = 7;
inline constexpr int32_t crMaskEllipse = 8;
inline constexpr int32_t crMaskFill = 9;
inline constexpr int32_t crMaskMove = 10;
inline constexpr int32_t crMaskPath = 11;
inline constexpr int32_t crMaskValue = 12;
inline constexpr int32_t crMaskBrush = 13;

// The cursor of a screen cursor number: the arrow for 0 and for numbers
// nobody registered, the pictures of the image windows for 5..13.
QCursor ScreenCursor(int32_t id);

} // namespace ov::vcl

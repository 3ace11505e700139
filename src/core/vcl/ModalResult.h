#pragma once

#include <cstdint>

namespace ov::vcl {

// How a modal form ended: the value of the button or code that closed it.
// The numbers are those of the Windows dialog ids, so a box answer and a form
// result compare alike.
using TModalResult = int32_t;

inline constexpr TModalResult mrNone = 0; // still open, or closed without a result
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;

} // namespace ov::vcl

#pragma once

#include <cstdint>

namespace ov::vcl {

// The window styles a form asks for while its window is created; the form
// base turns them into the window's flags.
constexpr uint32_t WS_EX_APPWINDOW = 0x40000; // the window gets its own task-bar button

struct TCreateParams
{
    uint32_t ExStyle = 0;
};

} // namespace ov::vcl

#pragma once

#include <cstdint>

namespace ov::vcl {

// How a form is shown on the screen.
enum class TWindowState : uint8_t
{
    wsNormal,
    wsMinimized,
    wsMaximized,
};

} // namespace ov::vcl

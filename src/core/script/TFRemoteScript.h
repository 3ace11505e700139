#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The seam between the "remotescript." functions and the link window of
// another running instance of the program: run, stop and resume its script
// and ask its state. Nothing is kept between calls.
class TFRemoteScript
{
public:
    // True when another instance was found (and answered).
    static bool Execute(std::string_view text);
    static bool Stop();
    static bool Resume();
    // The other script's state code: -1 no other instance, 161 stopped, 162
    // running or paused, 163 to 168 and 170 waiting for a device or window,
    // 169 in a timed wait.
    static int32_t State();
};

} // namespace ov

#pragma once

#include <string>
#include <string_view>

namespace ov {

// The text CLS writes: the output routine clears its pane when it gets it.
inline constexpr std::string_view kClsMarker = "<(CLS)>";

// Where a running script's output goes (the script window's output pane).
class IScriptOutput
{
public:
    virtual ~IScriptOutput() = default;
    // Shows one line; kClsMarker empties the output instead.
    virtual void Write(const std::string& text) = 0;
    // The whole text shown so far.
    virtual std::string Text() = 0;
};

} // namespace ov

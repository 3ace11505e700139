#pragma once

#include <cstdint>
#include <string_view>

namespace ov {

// The star-removal plug-in: a program of its own, reached as a named peer on
// the message bus. Plain window-message numbers travel as their decimal text.
inline constexpr std::string_view kStarnetPeer = "TFormOVPluginStarnet";
inline constexpr std::string_view kStarnetMessage = "1044";
// Parameters of kStarnetMessage: start the work; ask whether it still runs
// (answered 1 while busy).
inline constexpr int32_t kStarnetStart = 1001;
inline constexpr int32_t kStarnetBusyQuery = 1002;

} // namespace ov

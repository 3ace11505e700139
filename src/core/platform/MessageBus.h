#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::platform {

// Window messages by registered name ("OV_GENERIC", "system.broadcast"): the
// receivers of this process, on the thread that sends (the GUI thread), are
// called in the order they registered before Broadcast returns; the user's
// other processes get it through the process's bus endpoint
// (MessageBusEndpoint.h), without waiting for them.
//
//   const int id = AddMessageReceiver("OV_GENERIC", [](int32_t w, int32_t l) { ... });
//   BroadcastMessage("OV_GENERIC", 1, 0x10203);
//   RemoveMessageReceiver(id);
using TMessageReceiver = std::function<void(int32_t wParam, int32_t lParam)>;

// Registers Receiver for Name (ASCII case ignored, as registered window
// messages are); the id RemoveMessageReceiver takes.
int32_t AddMessageReceiver(std::string_view name, TMessageReceiver receiver);
void RemoveMessageReceiver(int32_t id);
// Calls every receiver of Name; receivers may add or remove receivers while
// they run (a removed one is not called any more, an added one not yet).
void BroadcastMessage(std::string_view name, int32_t wParam, int32_t lParam);
// The receivers of this process only: what a message from another process
// reaches.
void DeliverMessageHere(std::string_view name, int32_t wParam, int32_t lParam);

} // namespace ov::platform

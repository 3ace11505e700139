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
//
// A receiver that answers (as a window procedure sets the message result)
// registers with AddMessageAnswerer; BroadcastMessage returns the answers in
// the order the receivers were called, 0 for those that only listen.
using TMessageReceiver = std::function<void(int32_t wParam, int32_t lParam)>;
using TMessageAnswerer = std::function<int32_t(int32_t wParam, int32_t lParam)>;

// Registers Receiver for Name (ASCII case ignored, as registered window
// messages are); the id RemoveMessageReceiver takes.
int32_t AddMessageReceiver(std::string_view name, TMessageReceiver receiver);
int32_t AddMessageAnswerer(std::string_view name, TMessageAnswerer answerer);
void RemoveMessageReceiver(int32_t id);
// Calls every receiver of Name; receivers may add or remove receivers while
// they run (a removed one is not called any more, an added one not yet).
std::vector<int32_t> BroadcastMessage(std::string_view name, int32_t wParam, int32_t lParam);
// The receivers of this process only (what a message from another process
// reaches), with their answers.
std::vector<int32_t> DeliverMessageHere(std::string_view name, int32_t wParam, int32_t lParam);

} // namespace ov::platform

#include "platform/MessageBus.h"
#include "platform/MessageBusEndpoint.h"

#include <algorithm>
#include <mutex>

namespace ov::platform {

namespace {

struct TMessageReceiverEntry
{
    int32_t Id;
    std::string Name;
    TMessageReceiver Receiver;
};

struct TMessageBusState
{
    std::mutex Lock;
    std::vector<TMessageReceiverEntry> Entries;
    int32_t NextId = 1;
};

TMessageBusState& MessageBusState()
{
    static TMessageBusState state;
    return state;
}

std::string MessageKey(std::string_view name)
{
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return key;
}

} // namespace

int32_t AddMessageReceiver(std::string_view name, TMessageReceiver receiver)
{
    TMessageBusState& state = MessageBusState();
    std::lock_guard<std::mutex> lock(state.Lock);
    const int32_t id = state.NextId++;
    state.Entries.push_back({id, MessageKey(name), std::move(receiver)});
    return id;
}

void RemoveMessageReceiver(int32_t id)
{
    TMessageBusState& state = MessageBusState();
    std::lock_guard<std::mutex> lock(state.Lock);
    std::erase_if(state.Entries, [id](const TMessageReceiverEntry& e) { return e.Id == id; });
}

void DeliverMessageHere(std::string_view name, int32_t wParam, int32_t lParam)
{
    const std::string key = MessageKey(name);
    std::vector<int32_t> ids;
    {
        TMessageBusState& state = MessageBusState();
        std::lock_guard<std::mutex> lock(state.Lock);
        for (const TMessageReceiverEntry& e : state.Entries)
            if (e.Name == key) ids.push_back(e.Id);
    }
    // Each receiver is looked up again, without the lock held while it runs.
    for (const int32_t id : ids) {
        TMessageReceiver receiver;
        {
            TMessageBusState& state = MessageBusState();
            std::lock_guard<std::mutex> lock(state.Lock);
            const auto it = std::find_if(state.Entries.begin(), state.Entries.end(),
                                         [id](const TMessageReceiverEntry& e) { return e.Id == id; });
            if (it == state.Entries.end()) continue;
            receiver = it->Receiver;
        }
        receiver(wParam, lParam);
    }
}

void BroadcastMessage(std::string_view name, int32_t wParam, int32_t lParam)
{
    DeliverMessageHere(name, wParam, lParam);
    if (const TMessageBusEndpoint* bus = ProcessMessageBus()) bus->Broadcast(name, wParam, lParam);
}

} // namespace ov::platform

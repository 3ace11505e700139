/*
 * Keeps one process-wide list of callbacks keyed by lower-cased message name and calls the
 * matching ones on the sending thread. Adding, removing and looking up share a mutex; delivery
 * first collects the matching ids, then fetches and calls each callback with the mutex free. A
 * broadcast runs the local callbacks first and then passes the message to the process's endpoint,
 * if one is set, so the returned answers are local ones only.
 */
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
    TMessageAnswerer Answerer;
};

struct TMessageBusState
{
    std::mutex Lock;
    std::vector<TMessageReceiverEntry> Entries;
    int32_t NextId = 1;
};

TMessageBusState& MessageBusState()
{
    // Built on first use, so a registration made during static initialisation already finds the
    // list ready.
    static TMessageBusState state;
    return state;
}

std::string MessageKey(std::string_view name)
{
    std::string key(name);
    // Folds only ASCII letters, whatever the locale: "OV_Generic" becomes "ov_generic", and other
    // bytes stay as they are.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return key;
}

} // namespace

int32_t AddMessageAnswerer(std::string_view name, TMessageAnswerer answerer)
{
    TMessageBusState& state = MessageBusState();
    std::lock_guard<std::mutex> lock(state.Lock);
    const int32_t id = state.NextId++;
    state.Entries.push_back({id, MessageKey(name), std::move(answerer)});
    return id;
}

int32_t AddMessageReceiver(std::string_view name, TMessageReceiver receiver)
{
    return AddMessageAnswerer(name, [receiver = std::move(receiver)](int32_t wParam, int32_t lParam) {
        receiver(wParam, lParam);
        return 0;
    });
}

void RemoveMessageReceiver(int32_t id)
{
    TMessageBusState& state = MessageBusState();
    std::lock_guard<std::mutex> lock(state.Lock);
    std::erase_if(state.Entries, [id](const TMessageReceiverEntry& e) { return e.Id == id; });
}

std::vector<int32_t> DeliverMessageHere(std::string_view name, int32_t wParam, int32_t lParam)
{
    const std::string key = MessageKey(name);
    std::vector<int32_t> ids;
    std::vector<int32_t> answers;
    {
        TMessageBusState& state = MessageBusState();
        std::lock_guard<std::mutex> lock(state.Lock);
        for (const TMessageReceiverEntry& e : state.Entries)
            if (e.Name == key) ids.push_back(e.Id);
    }
    // Each receiver is looked up again, without the lock held while it runs.
    for (const int32_t id : ids) {
        TMessageAnswerer answerer;
        {
            TMessageBusState& state = MessageBusState();
            std::lock_guard<std::mutex> lock(state.Lock);
            const auto it = std::find_if(state.Entries.begin(), state.Entries.end(),
                                         [id](const TMessageReceiverEntry& e) { return e.Id == id; });
            // An earlier receiver in this round may have removed this one.
            if (it == state.Entries.end()) continue;
            // Copied, because once the lock is released the entry may be erased or moved by a
            // change to the vector.
            answerer = it->Answerer;
        }
        answers.push_back(answerer(wParam, lParam));
    }
    return answers;
}

std::vector<int32_t> BroadcastMessage(std::string_view name, int32_t wParam, int32_t lParam)
{
    std::vector<int32_t> answers = DeliverMessageHere(name, wParam, lParam);
    if (const TMessageBusEndpoint* bus = ProcessMessageBus()) bus->Broadcast(name, wParam, lParam);
    return answers;
}

} // namespace ov::platform

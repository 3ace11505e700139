/*
 * Runs an HTTP server on its own thread that answers Alpaca device requests from tables the test
 * fills. One handler serves reads and writes: it logs the request, picks the fault and the value
 * under the mutex, then writes the answer with the mutex released. The test thread reads and
 * changes the same tables through the public methods, which take that mutex for a moment and hand
 * out copies. Member names are lower-cased on both sides, so a test may spell them as it likes. A
 * held answer waits on a condition variable, which the destructor wakes before it joins the
 * thread.
 */
#include "FakeAlpacaServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace ov::test {

struct TFakeAlpacaServer::TImpl
{
    httplib::Server Server;
    std::thread Thread;
    // Mutable, so the const readers such as Requests and Stalls can lock it.
    mutable std::mutex Mutex;
    // JSON text by lower-case member name; a key "member#reply" holds the Value a PUT of that
    // member answers with.
    std::map<std::string, std::string> Values;
    std::map<std::string, TFault> Faults;
    std::vector<TRequest> Requests;
    std::vector<TStall> Stalls;
    // How many times ClearRequests ran: a hold that began before one does
    // not note its end in the holds that came after.
    uint64_t Clears = 0;
    // Ends the stalls when the server goes.
    std::condition_variable StallEnd;
    // Guarded by Mutex, as the condition the holds wait for.
    bool Stopping = false;
};

namespace {

// Takes each character as unsigned char, because std::tolower is undefined for negative values.
std::string FakeAlpacaLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Splits a form body at '&' and each pair at its first '=', then decodes both sides:
// "Position=2&ClientID=7" gives Position "2" and ClientID "7". A name without '=' gets an empty
// value, and a repeated name keeps its last one.
std::map<std::string, std::string> FakeAlpacaForm(const std::string& body)
{
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (!pair.empty())
            fields[httplib::detail::decode_url(pair.substr(0, eq), true)] =
                eq == std::string::npos ? "" : httplib::detail::decode_url(pair.substr(eq + 1), true);
        // After the last pair end is body.size(), so start goes one past it and the loop ends, for
        // an empty body too.
        start = end + 1;
    }
    return fields;
}

// The value goes in as raw JSON, so a text must bring its own quotes. An empty value leaves the
// Value field out, as in the answer to a plain write.
std::string FakeAlpacaAnswer(const std::string& value)
{
    return "{\"ClientTransactionID\":0,\"ServerTransactionID\":1,\"ErrorNumber\":0,\"ErrorMessage\":\"\"" +
           (value.empty() ? std::string() : ",\"Value\":" + value) + "}";
}

} // namespace

TFakeAlpacaServer::TFakeAlpacaServer() : impl_(std::make_unique<TImpl>())
{
    httplib::Server& s = impl_->Server;
    // Answers go out at once, as from a device's own server.
    s.set_tcp_nodelay(true);
    // Every answer closes its connection: the server's stop waits out an
    // idle kept-alive connection, and a test's device windows still hold
    // theirs when its server goes.
    s.set_keep_alive_max_count(1);
    // Runs on the server's threads and uses this object, so the destructor must stop the server
    // before the members go.
    const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        TRequest logged;
        logged.Method = req.method;
        // Only the third part of the path counts: the device type and number are matched but not
        // looked at, so every device on this server shares one set of values and faults.
        logged.Member = FakeAlpacaLower(req.matches[3]);
        std::map<std::string, std::string> fields;
        if (req.method == "PUT")
            fields = FakeAlpacaForm(req.body);
        else
            for (const auto& [key, value] : req.params)
                fields[key] = value;
        for (auto& [key, value] : fields) {
            if (key == "ClientID")
                logged.ClientId = static_cast<uint32_t>(std::stoul(value));
            else if (key == "ClientTransactionID")
                logged.TransactionId = static_cast<uint32_t>(std::stoul(value));
            else
                logged.Params[key] = value;
        }
        TFault fault = TFault::None;
        std::string value;
        {
            // The lock ends before the switch: the stall case takes the same non-recursive mutex
            // again, and a held request must not keep the others from being answered.
            std::lock_guard lock(impl_->Mutex);
            impl_->Requests.push_back(logged);
            if (const auto f = impl_->Faults.find(logged.Member); f != impl_->Faults.end()) {
                fault = f->second;
                // Removed under the same lock that found it, so exactly one request gets the 500.
                if (fault == TFault::Http500Once) impl_->Faults.erase(f);
            }
            // The written value is stored even when a fault is set for the member, so it shows in
            // reads once the fault is gone. "True" and "False" become the lower-case JSON words.
            if (req.method == "PUT") {
                // A property write: the one parameter named as the member.
                for (const auto& [key, v] : logged.Params)
                    if (FakeAlpacaLower(key) == logged.Member)
                        impl_->Values[logged.Member] = v == "True" ? "true" : v == "False" ? "false" : v;
                // No request path can hold a '#', so a reply key never clashes with a member's own
                // value.
                if (const auto v = impl_->Values.find(logged.Member + "#reply"); v != impl_->Values.end())
                    value = v->second;
            } else if (const auto v = impl_->Values.find(logged.Member); v != impl_->Values.end()) {
                value = v->second;
            } else {
                // A read of a member without a value is refused, but a fault the test set for it
                // goes first.
                fault = fault == TFault::None ? TFault::ErrorNumber : fault;
            }
        }
        switch (fault) {
        case TFault::None:
            res.set_content(FakeAlpacaAnswer(value), "application/json");
            return;
        case TFault::ErrorNumber:
            res.set_content("{\"ErrorNumber\":1024,\"ErrorMessage\":\"Not implemented\"}",
                            "application/json");
            return;
        case TFault::DeviceError:
            res.set_content("{\"ErrorNumber\":1279,\"ErrorMessage\":\"Unspecified error\"}",
                            "application/json");
            return;
        case TFault::Http500:
        case TFault::Http500Once:
            res.status = 500;
            res.set_content("trouble", "text/plain");
            return;
        case TFault::Stall:
        case TFault::StallThenError: {
            std::unique_lock lock(impl_->Mutex);
            // Kept as an index, since a reference would not outlive the vector's growth.
            const size_t stall = impl_->Stalls.size();
            const uint64_t clears = impl_->Clears;
            impl_->Stalls.push_back({logged.Member, std::chrono::steady_clock::now()});
            // The wait gives the mutex back while it lasts, so other requests and the test go on;
            // it ends after StallMs or as soon as the server stops.
            impl_->StallEnd.wait_for(lock, std::chrono::milliseconds(StallMs),
                                     [this] { return impl_->Stopping; });
            // With a ClearRequests in between, index 0 may be missing or belong to a newer hold,
            // which would then look answered.
            if (impl_->Clears == clears) impl_->Stalls[stall].End = std::chrono::steady_clock::now();
        }
            if (fault == TFault::StallThenError)
                res.set_content("{\"ErrorNumber\":1024,\"ErrorMessage\":\"Not implemented\"}",
                                "application/json");
            else
                res.set_content(FakeAlpacaAnswer(value), "application/json");
            return;
        case TFault::Malformed:
            res.set_content("{\"Value\": tru", "application/json");
            return;
        case TFault::Huge:
            res.set_content("{\"Value\":\"" + std::string(2 << 20, 'x') + "\"}", "application/json");
            return;
        case TFault::WrongType:
            res.set_content(FakeAlpacaAnswer("\"text\""), "application/json");
            return;
        }
    };
    s.Get(R"(/api/v1/(\w+)/(\w+)/(\w+))", handle);
    s.Put(R"(/api/v1/(\w+)/(\w+)/(\w+))", handle);
    s.Get("/management/v1/configureddevices", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(Devices, "application/json");
    });
    // Bound here and not on the thread, so the port is known when the constructor returns.
    port_ = s.bind_to_any_port("127.0.0.1");
    impl_->Thread = std::thread([this] { impl_->Server.listen_after_bind(); });
    // Waits until the server runs, so a test can connect at once and a quick destructor has a
    // running server to stop.
    while (!s.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The holds are woken first: the join waits for handlers still at work, and one with a StallMs of
// 60000 would keep it for up to a minute. Stopping is set under the mutex so that a hold just
// about to wait cannot miss it.
TFakeAlpacaServer::~TFakeAlpacaServer()
{
    {
        std::lock_guard lock(impl_->Mutex);
        impl_->Stopping = true;
    }
    impl_->StallEnd.notify_all();
    impl_->Server.stop();
    impl_->Thread.join();
}

std::string TFakeAlpacaServer::ProgId(int32_t number) const
{
    return ProgId(number, "telescope");
}

std::string TFakeAlpacaServer::ProgId(int32_t number, const std::string& type) const
{
    return "Alpaca." + type + "." + std::to_string(number) + "@127.0.0.1:" + std::to_string(port_);
}

void TFakeAlpacaServer::SetValue(const std::string& member, const std::string& json)
{
    std::lock_guard lock(impl_->Mutex);
    impl_->Values[FakeAlpacaLower(member)] = json;
}

// Names are compared as spelled here, and a name outside this list has no effect.
void TFakeAlpacaServer::SetCapabilities(const std::vector<std::string>& trueOnes)
{
    for (const char* name : {"CanSetTracking", "CanPark", "CanFindHome", "CanPulseGuide", "CanSync",
                             "CanSlew", "CanSlewAsync", "CanMoveAxis"})
        SetValue(name,
                 std::find(trueOnes.begin(), trueOnes.end(), name) != trueOnes.end() ? "true" : "false");
}

// TFault::None brings back the ordinary answer, which for a read without a value is still the
// refusal.
void TFakeAlpacaServer::SetFault(const std::string& member, TFault fault)
{
    std::lock_guard lock(impl_->Mutex);
    impl_->Faults[FakeAlpacaLower(member)] = fault;
}

std::vector<TFakeAlpacaServer::TRequest> TFakeAlpacaServer::Requests() const
{
    std::lock_guard lock(impl_->Mutex);
    return impl_->Requests;
}

// Compares the text as the client sent it, "True" or "False", not the lower-case form kept in
// Values. Requests() locks by itself, so the mutex must not be held here.
int32_t TFakeAlpacaServer::ConnectedWrites(const std::string& value) const
{
    int32_t writes = 0;
    for (const TRequest& request : Requests()) {
        const auto connected = request.Params.find("Connected");
        if (request.Method == "PUT" && request.Member == "connected" && connected != request.Params.end() &&
            connected->second == value)
            ++writes;
    }
    return writes;
}

// A copy: a hold still running now stays unanswered in it, even after the server has answered.
std::vector<TFakeAlpacaServer::TStall> TFakeAlpacaServer::Stalls() const
{
    std::lock_guard lock(impl_->Mutex);
    return impl_->Stalls;
}

// Skip is compared with the logged member, so its names must be lower case. Parameters come in the
// map's order by name, not in the order sent.
std::string TFakeAlpacaServer::Log(const std::vector<std::string>& skip) const
{
    std::string log;
    for (const TRequest& r : Requests()) {
        if (std::find(skip.begin(), skip.end(), r.Member) != skip.end()) continue;
        log += r.Method + " " + r.Member;
        for (const auto& [key, value] : r.Params)
            log += " " + key + "=" + value;
        log += "\n";
    }
    return log;
}

// Values and faults stay as set; only the records go.
void TFakeAlpacaServer::ClearRequests()
{
    std::lock_guard lock(impl_->Mutex);
    impl_->Requests.clear();
    impl_->Stalls.clear();
    ++impl_->Clears;
}

} // namespace ov::test

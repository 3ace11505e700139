/*
 * Talks to one Alpaca device over HTTP and keeps the windows alive while it waits. The typed
 * getters and puts all go through Invoke, which builds the request, picks a way to wait and turns
 * each kind of failure into an EAscomError. On the pumping thread the transfer goes to a worker
 * while the installed wait runs its callbacks. A thread-local stop flag marks the workers, so a
 * call nested inside another runs in place under the outer flag. SetLongCallWait has to be called
 * on the thread that will pump.
 */
#include "devices/AscomDriver.h"

#include "vcl/JulianDates.h"
#include "vcl/TextHelpers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

namespace ov {

namespace {

// Takes a whole decimal number from 0 to max and leaves value alone on failure. Ten characters
// hold 2147483647 and cannot overflow the 64-bit intermediate.
bool ParseAlpacaInt(std::string_view text, int64_t max, int32_t& value)
{
    if (text.empty() || text.size() > 10) return false;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end check refuses trailing text such as "12a".
    if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > max) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// The host goes into the URL unescaped, so characters like '/' or '@' are refused. The bracketed
// form is for IPv6 literals, which need their colons.
bool AlpacaHostValid(std::string_view host)
{
    if (host.empty() || host.size() > 253) return false;
    if (host.front() == '[') {
        if (host.back() != ']' || host.size() < 4) return false;
        return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
        });
    }
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
    });
}

// How long the waiting thread rests between two pumps.
constexpr auto kLongCallPumpGap = std::chrono::milliseconds(20);

TLongCallWait& InstalledLongCallWait()
{
    // Built at first use, so it does not depend on the order in which static objects of other
    // files are set up.
    static TLongCallWait wait;
    return wait;
}

// How many long calls pump at the moment (nested ones included).
std::atomic<int32_t> longCallsRunning{0};

// The stop flag of the long call this thread works for; null on the
// threads that wait. A long call made on such a worker (a connect's own
// transfer inside a longer connect) runs there at once, under that flag.
thread_local const std::atomic<bool>* longCallWorkerStop = nullptr;

// The thread that installed a wait with a pump; no other thread pumps.
std::atomic<std::thread::id> pumpingThread{};

// The members that return only when the mount has finished.
constexpr std::string_view kLongMembers[] = {"slewtotarget", "slewtocoordinates", "park", "findhome"};

// What the window shows while a long member runs; empty for the others.
std::string AlpacaLongCallState(const std::string& lowerMember, bool put, const TAlpacaParams& params)
{
    if (!put) return {};
    if (lowerMember == "slewtotarget" || lowerMember == "slewtocoordinates") return "Slewing ...";
    if (lowerMember == "park") return "Parking ...";
    if (lowerMember == "findhome") return "Finding home ...";
    // Only connecting counts as long; setting Connected to False is treated as an ordinary member.
    if (lowerMember == "connected" && params.size() == 1 && params[0].second == AlpacaBool(true))
        return "Connecting ...";
    return {};
}

// The worker's side of a call run off the waiting thread: the call finds
// its stop flag as this thread's own, and what it raises is kept for the
// thread that waits.
void RunCallOnWorker(const std::atomic<bool>& stop,
                     const std::function<void(const std::atomic<bool>& stop)>& call,
                     std::exception_ptr& failure)
{
    longCallWorkerStop = &stop;
    try {
        call(stop);
    } catch (...) {
        // An exception that left a thread's function would end the program.
        failure = std::current_exception();
    }
}

} // namespace

void SetLongCallWait(TLongCallWait wait)
{
    // A default id matches no running thread, so without a pump RunDeviceCallAside declines
    // everywhere.
    pumpingThread.store(wait.Pump ? std::this_thread::get_id() : std::thread::id());
    InstalledLongCallWait() = std::move(wait);
}

bool LongDeviceCallRunning()
{
    return longCallsRunning.load() > 0;
}

// Returns only when the call has ended, and raises on the waiting thread what the call raised. The
// call has to watch the stop flag itself: a stop is a request, and the loop goes on pumping until
// the call returns.
void RunLongDeviceCall(const std::string& state,
                       const std::function<void(const std::atomic<bool>& stop)>& call)
{
    // A worker must not start a second wait: the pump belongs to the thread that is already
    // waiting for it.
    if (longCallWorkerStop != nullptr) {
        call(*longCallWorkerStop);
        return;
    }
    std::atomic<bool> stop{false};
    // A copy: a window that runs meanwhile may install another wait.
    const TLongCallWait wait = InstalledLongCallWait();
    // With nothing to pump the call runs right here, and its stop flag is never set.
    if (!wait.Pump) {
        call(stop);
        return;
    }
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    ++longCallsRunning;
    if (wait.Begin) wait.Begin(state);
    std::thread worker([&] {
        RunCallOnWorker(stop, call, failure);
        // Set last, after any failure has been stored, so the waiting thread never sees a finished
        // call with its failure still being written.
        done.store(true);
    });
    while (!done.load()) {
        if (wait.Pump()) stop.store(true);
        std::this_thread::sleep_for(kLongCallPumpGap);
    }
    worker.join();
    if (wait.End) wait.End();
    --longCallsRunning;
    if (failure) std::rethrow_exception(failure);
}

// False means the call was not run and the caller has to make it itself. True means it has ended
// without raising.
bool RunDeviceCallAside(const std::string& state,
                        const std::function<void(const std::atomic<bool>& stop)>& call)
{
    // Declines on a worker and on threads other than the pumping one, which may simply block.
    if (longCallWorkerStop != nullptr || pumpingThread.load() != std::this_thread::get_id()) return false;
    const TLongCallWait wait = InstalledLongCallWait();
    if (!wait.Idle || !wait.Pump) return false;
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    ++longCallsRunning;
    std::thread worker([&] {
        RunCallOnWorker(stop, call, failure);
        // The flag changes under the lock, so the end cannot slip in between the waiter's check
        // and its sleep.
        const std::lock_guard guard(lock);
        done = true;
        ended.notify_all();
    });
    // Wakes as soon as the call ends, so a quick member does not pay for the full gap.
    const auto endedWithin = [&](std::chrono::milliseconds gap) {
        std::unique_lock guard(lock);
        return ended.wait_for(guard, gap, [&] { return done; });
    };
    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    while (!endedWithin(kLongCallPumpGap)) {
        // A short call stays invisible. Only after kQuietDeviceCallMs does Begin show the state,
        // and from then on Pump replaces Idle and can ask for a stop.
        if (!shown &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kQuietDeviceCallMs)) {
            if (wait.Begin) wait.Begin(state);
            shown = true;
        }
        if (!shown)
            wait.Idle();
        else if (wait.Pump())
            stop.store(true);
    }
    worker.join();
    // End is paired with Begin: a call that was never shown has nothing to take down.
    if (shown && wait.End) wait.End();
    --longCallsRunning;
    if (failure) std::rethrow_exception(failure);
    return true;
}

// Lends the caller's stop flag to this thread, so that device calls made inside run in place under
// it instead of starting workers.
void RunLongCallsHere(const std::atomic<bool>& stop, const std::function<void()>& call)
{
    // Restored even when Call raises: the thread may serve other work later.
    struct TRestore
    {
        const std::atomic<bool>* Previous;
        ~TRestore() { longCallWorkerStop = Previous; }
    } restore{longCallWorkerStop};
    longCallWorkerStop = &stop;
    call();
}

// Splits "Alpaca.telescope.0@host:11111" into type, number, host and port. The address is written
// only once every part has passed.
bool ParseAlpacaProgId(std::string_view progId, TAlpacaAddress& address)
{
    constexpr std::string_view prefix = "Alpaca.";
    if (progId.size() > 300 || progId.substr(0, prefix.size()) != prefix) return false;
    std::string_view rest = progId.substr(prefix.size());
    const size_t dot = rest.find('.');
    const size_t at = rest.find('@');
    // Searched from the end, because an IPv6 host has colons of its own.
    const size_t colon = rest.rfind(':');
    if (dot == std::string_view::npos || at == std::string_view::npos || colon == std::string_view::npos ||
        !(dot < at && at < colon))
        return false;
    TAlpacaAddress a;
    a.Type = std::string(rest.substr(0, dot));
    if (a.Type.empty() || !std::all_of(a.Type.begin(), a.Type.end(), [](char c) {
            return std::isalpha(static_cast<unsigned char>(c)) != 0;
        }))
        return false;
    // Gives one spelling for the URL, whichever case the ProgID used.
    a.Type = LowerCaseAscii(a.Type);
    if (!ParseAlpacaInt(rest.substr(dot + 1, at - dot - 1), std::numeric_limits<int32_t>::max(), a.Number))
        return false;
    a.Host = std::string(rest.substr(at + 1, colon - at - 1));
    if (!AlpacaHostValid(a.Host)) return false;
    // The integer parser allows 0, which is no usable port.
    if (!ParseAlpacaInt(rest.substr(colon + 1), 65535, a.Port) || a.Port == 0) return false;
    address = std::move(a);
    return true;
}

std::string AlpacaProgId(const TAlpacaAddress& address)
{
    return "Alpaca." + address.Type + "." + std::to_string(address.Number) + "@" + address.Host + ":" +
           std::to_string(address.Port);
}

std::string AlpacaBool(bool value)
{
    return value ? "True" : "False";
}

// 17 significant digits bring a double back exactly, and to_chars writes a decimal point whatever
// the locale.
std::string AlpacaNumber(double value)
{
    char buffer[40];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string AlpacaNumber(int32_t value)
{
    return std::to_string(value);
}

// Drawn once per process, so all requests of a run carry the same id.
uint32_t AlpacaClientId()
{
    static const uint32_t id = [] {
        std::random_device device;
        return std::uniform_int_distribution<uint32_t>(1, 65535)(device);
    }();
    return id;
}

uint32_t NextAlpacaTransactionId()
{
    // Atomic because requests leave from several threads at once, such as the discovery's.
    static std::atomic<uint32_t> next{1};
    return next.fetch_add(1);
}

TAscomDriver TAscomDriver::Create(std::string_view progId, const TAlpacaTimeouts& timeouts)
{
    TAlpacaAddress address;
    if (!ParseAlpacaProgId(progId, address))
        throw EAscomError("create", "not an Alpaca device: " + std::string(progId));
    return TAscomDriver(std::move(address), timeouts);
}

TAscomDriver::TAscomDriver(TAlpacaAddress address, const TAlpacaTimeouts& timeouts)
    : address_(std::move(address)), timeouts_(timeouts), http_(std::make_unique<platform::THttpClient>())
{
    http_->ConnectTimeoutMs = timeouts_.ConnectMs;
}

std::string TAscomDriver::BaseUrl() const
{
    return "http://" + address_.Host + ":" + std::to_string(address_.Port);
}

std::string TAscomDriver::SetupUrl() const
{
    return BaseUrl() + "/setup/v1/" + address_.Type + "/" + std::to_string(address_.Number) + "/setup";
}

// Compares the whole name without regard to case. Connecting is not in this list, so it gets the
// ordinary member time-out although it waits like a long call.
int32_t TAscomDriver::TimeoutFor(std::string_view member) const
{
    const std::string lower = LowerCaseAscii(member);
    return std::find(std::begin(kLongMembers), std::end(kLongMembers), lower) != std::end(kLongMembers)
               ? timeouts_.LongMs
               : timeouts_.MemberMs;
}

// A request passes four gates in turn: transport, HTTP status, the device's own ErrorNumber and
// the type of the Value. Each one raises with the member's name, so a normal return means the
// device accepted the call.
TAscomDriver::TValue TAscomDriver::Invoke(bool put, std::string_view member, const TAlpacaParams& params,
                                          TValueKind kind)
{
    const std::string name(member);
    std::string fields;
    for (const auto& [key, value] : params)
        fields += PercentEncode(key) + "=" + PercentEncode(value) + "&";
    // The same encoded text serves as the form body of a PUT and as the query of a GET.
    fields += "ClientID=" + std::to_string(AlpacaClientId()) +
              "&ClientTransactionID=" + std::to_string(NextAlpacaTransactionId());
    const std::string url = BaseUrl() + "/api/v1/" + address_.Type + "/" + std::to_string(address_.Number) +
                            "/" + LowerCaseAscii(member);
    const int32_t timeout = TimeoutFor(member);
    platform::THttpReply reply;
    const std::string state = AlpacaLongCallState(LowerCaseAscii(member), put, params);
    const int32_t connectMs = timeouts_.ConnectMs;
    // Capturing locals by reference works because both ways of running this wait for its end
    // before Invoke goes on. Joining the worker also makes the reply visible here.
    const auto transfer = [&reply, &url, &fields, put, connectMs, timeout](const std::atomic<bool>& stop) {
        // A client of its own: the windows go on using this driver's
        // meanwhile.
        platform::THttpClient http;
        http.ConnectTimeoutMs = connectMs;
        // Lets a stop asked for in the window reach the running transfer.
        http.Stop = &stop;
        reply = put ? http.PutForm(url, fields, timeout) : http.Get(url + "?" + fields, timeout);
    };
    if (state.empty()) {
        // On the GUI thread even an ordinary member goes to a worker: a
        // device that does not answer would hold the windows for the
        // member's time-out.
        if (!RunDeviceCallAside(put ? "Sending command ..." : "Waiting for the device ...", transfer))
            reply = put ? http_->PutForm(url, fields, timeout) : http_->Get(url + "?" + fields, timeout);
    } else {
        // Off the GUI thread: the windows go on polling the device through
        // this driver meanwhile.
        RunLongDeviceCall(state, transfer);
    }
    if (!reply.Transported) {
        EAscomError failure(name, reply.Error);
        // Separates no reply at all from a transfer that failed after a status had arrived.
        failure.NoAnswer = reply.Status == 0;
        throw failure;
    }
    if (reply.Status != 200) {
        EAscomError failure(name, "HTTP status " + std::to_string(reply.Status));
        failure.HttpStatus = reply.Status;
        throw failure;
    }
    const nlohmann::json answer = nlohmann::json::parse(reply.Body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        throw EAscomError(name, "the answer is not a JSON object");
    // Device errors arrive with HTTP status 200, so the body has to be checked too. A missing
    // ErrorNumber counts as success.
    if (const auto error = answer.find("ErrorNumber"); error != answer.end()) {
        if (!error->is_number_integer()) throw EAscomError(name, "malformed ErrorNumber");
        if (error->get<int64_t>() != 0) {
            const auto message = answer.find("ErrorMessage");
            EAscomError failure(name,
                                "device error " + std::to_string(error->get<int64_t>()) +
                                    (message != answer.end() && message->is_string()
                                         ? ": " + message->get<std::string>()
                                         : std::string()),
                                true);
            failure.ErrorNumber = error->get<int64_t>();
            throw failure;
        }
    }
    TValue result;
    // Leaves before the lookup, since a plain command need not return a Value.
    if (kind == TValueKind::None) return result;
    const auto value = answer.find("Value");
    if (value == answer.end()) throw EAscomError(name, "no Value in the answer");
    // A break from a case means a mismatch and leads to the exception below the switch.
    switch (kind) {
    case TValueKind::Bool:
        if (!value->is_boolean()) break;
        result.Bool = value->get<bool>();
        return result;
    case TValueKind::Int:
        if (!value->is_number_integer()) break;
        // Compared as 64 bits, so a large number is refused rather than cut to 32.
        if (value->get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            value->get<int64_t>() > std::numeric_limits<int32_t>::max())
            break;
        result.Int = static_cast<int32_t>(value->get<int64_t>());
        return result;
    case TValueKind::Double:
        // Integers pass as well: a device may write 5 for 5.0.
        if (!value->is_number()) break;
        result.Double = value->get<double>();
        return result;
    case TValueKind::Text:
        if (!value->is_string()) break;
        result.Text = value->get<std::string>();
        return result;
    case TValueKind::None:
        return result;
    }
    throw EAscomError(name, "the Value has the wrong type");
}

bool TAscomDriver::GetBool(std::string_view member, const TAlpacaParams& params)
{
    return Invoke(false, member, params, TValueKind::Bool).Bool;
}

int32_t TAscomDriver::GetInt(std::string_view member, const TAlpacaParams& params)
{
    return Invoke(false, member, params, TValueKind::Int).Int;
}

double TAscomDriver::GetDouble(std::string_view member, const TAlpacaParams& params)
{
    return Invoke(false, member, params, TValueKind::Double).Double;
}

std::string TAscomDriver::GetText(std::string_view member, const TAlpacaParams& params)
{
    return Invoke(false, member, params, TValueKind::Text).Text;
}

void TAscomDriver::Put(std::string_view member, const TAlpacaParams& params)
{
    Invoke(true, member, params, TValueKind::None);
}

std::string TAscomDriver::PutText(std::string_view member, const TAlpacaParams& params)
{
    return Invoke(true, member, params, TValueKind::Text).Text;
}

// Writes dateTime only when the whole text has been accepted. The length check comes first, as the
// fixed positions are indexed right after it.
bool ParseAlpacaUtcDate(std::string_view text, double& dateTime)
{
    // yyyy-mm-ddThh:nn:ss[.fraction][Z]
    if (text.size() < 19 || text.size() > 40 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return false;
    const auto field = [&](size_t at, size_t length, int32_t max, int32_t& value) {
        return ParseAlpacaInt(text.substr(at, length), max, value);
    };
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Second 60 is let through for leap seconds.
    if (!field(0, 4, 9999, year) || !field(5, 2, 12, month) || !field(8, 2, 31, day) ||
        !field(11, 2, 23, hour) || !field(14, 2, 59, minute) || !field(17, 2, 60, second) || month < 1 ||
        day < 1)
        return false;
    double fraction = 0.0;
    std::string_view rest = text.substr(19);
    if (!rest.empty() && rest.front() == '.') {
        size_t digits = 1;
        double scale = 0.1;
        while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) {
            // ".25" adds 0.2 and then 0.05.
            fraction += (rest[digits] - '0') * scale;
            scale /= 10.0;
            ++digits;
        }
        // A point without digits after it is refused.
        if (digits == 1) return false;
        rest.remove_prefix(digits);
    }
    // A trailing Z changes nothing; other text after the time, such as an offset, is refused.
    if (rest == "Z") rest = {};
    if (!rest.empty()) return false;
    const double seconds = hour * 3600.0 + minute * 60.0 + second + fraction;
    // The time goes in as a fraction of the day: day 15 at 18:00 is 64800 seconds and gives 15.75.
    dateTime = JulianToDateTime(JulianDate(year, month, day + seconds / 86400.0));
    return true;
}

} // namespace ov

/*
 * Runs blocking GET and form PUT requests over one libcurl handle for each client; both go through
 * Perform. Perform resets the options and the shared state, and libcurl then calls the write and
 * progress callbacks, which collect the body and note why they ended a transfer. Perform reads
 * those notes to name the error. A client carries one request at a time, since handle and state
 * are reused. Two process-wide atomics let other threads end running requests or shorten later
 * ones.
 */
#include "platform/HttpClient.h"

#include "platform/HttpGet.h"

#include <curl/curl.h>

#include <algorithm>

namespace ov::platform {

// Shared between Perform and the libcurl callbacks. Perform sets everything but the handle afresh
// for each request.
struct THttpClient::TState
{
    CURL* Curl = nullptr;
    std::string Body;
    size_t Cap = 0;
    bool OverCap = false;
    // The stop generation when the request began, and the client's own stop.
    uint32_t Generation = 0;
    const std::atomic<bool>* Stop = nullptr;
    bool Stopped = false;
};

namespace {

// Bumped by StopHttpRequestsInFlight: a request begun in an older
// generation ends.
std::atomic<uint32_t> httpStopGeneration{0};
std::atomic<bool> httpShuttingDown{false};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

int HttpClientProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& state = *static_cast<THttpClient::TState*>(user);
    // Any difference counts, so one bump ends all requests begun before it, and no flag has to be
    // cleared afterwards. A nonzero result makes libcurl abort the transfer.
    state.Stopped = httpStopGeneration.load() != state.Generation || (state.Stop && state.Stop->load());
    return state.Stopped ? 1 : 0;
}

size_t HttpClientWrite(char* data, size_t size, size_t count, void* user)
{
    auto& state = *static_cast<THttpClient::TState*>(user);
    const size_t n = size * count;
    // A chunk that would pass the cap is refused whole: with a cap of 1000 and 900 bytes held, 200
    // more add nothing. Returning fewer bytes than were offered makes libcurl fail the transfer,
    // and OverCap keeps the reason.
    if (state.Body.size() + n > state.Cap) {
        state.OverCap = true;
        return 0;
    }
    state.Body.append(data, n);
    return n;
}

} // namespace

void StopHttpRequestsInFlight()
{
    httpStopGeneration.fetch_add(1);
}

void SetHttpShuttingDown(bool closing)
{
    // Perform reads this once at its start, so a request already running keeps its timeout.
    httpShuttingDown.store(closing);
}

THttpClient::THttpClient() : state_(std::make_unique<TState>())
{
    // When either step fails the handle stays null, and each request then reports that in its
    // reply.
    if (HttpLibraryReady()) state_->Curl = curl_easy_init();
}

THttpClient::~THttpClient()
{
    if (state_->Curl) curl_easy_cleanup(state_->Curl);
}

THttpReply THttpClient::Get(const std::string& url, int32_t timeoutMs)
{
    return Perform(url, nullptr, timeoutMs);
}

THttpReply THttpClient::PutForm(const std::string& url, const std::string& body, int32_t timeoutMs)
{
    return Perform(url, &body, timeoutMs);
}

THttpReply THttpClient::Perform(const std::string& url, const std::string* putBody, int32_t timeoutMs)
{
    THttpReply reply;
    CURL* c = state_->Curl;
    if (c == nullptr) {
        reply.Error = "libcurl not available";
        return reply;
    }
    // Reset keeps the connection cache: the next request to the same peer
    // reuses the open connection.
    curl_easy_reset(c);
    state_->Body.clear();
    state_->Cap = MaxBodyBytes;
    state_->OverCap = false;
    // Taken before the transfer starts, so a stop that arrives from here on is seen by the next
    // progress call.
    state_->Generation = httpStopGeneration.load();
    state_->Stop = Stop;
    state_->Stopped = false;
    if (Stop && Stop->load()) {
        reply.Error = "stopped";
        return reply;
    }
    // Only ever shortens: a timeout already below the shutdown limit stays.
    if (httpShuttingDown.load()) timeoutMs = std::min(timeoutMs, ShutdownTimeoutMs);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    // A redirect is not followed; the caller gets its 3xx status.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // The asterisk turns proxies off for every host, those named in the environment included.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, HttpClientWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, state_.get());
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, HttpClientProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, state_.get());
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    if (putBody) {
        // libcurl sends a request again on a new connection when a reused one
        // dies without an answer. A PUT moves or switches the device: it
        // goes out once, on a connection of its own, and a lost answer is a
        // failure the caller hears of.
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PUT");
        // libcurl keeps the pointer and does not copy the body, so the string must live until the
        // transfer is over. The explicit size below also lets a body contain zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, putBody->c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(putBody->size()));
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    const CURLcode code = curl_easy_perform(c);
    // The handle refers to this list without copying it, so it may be freed only after the
    // transfer.
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    reply.Status = static_cast<int32_t>(status);
    // The two notes come before the libcurl code: an abort from a callback also sets a code, whose
    // text would hide the real reason.
    if (state_->Stopped) {
        reply.Error = "stopped";
        return reply;
    }
    if (state_->OverCap) {
        reply.Error = "body over " + std::to_string(MaxBodyBytes) + " bytes";
        return reply;
    }
    if (code != CURLE_OK) {
        reply.Error = curl_easy_strerror(code);
        return reply;
    }
    // Says that an answer arrived in full, not that the server agreed: a 404 gets here too, and
    // the caller has to look at Status.
    reply.Transported = true;
    reply.Body = std::move(state_->Body);
    return reply;
}

} // namespace ov::platform

/*
 * Fetches one URL with blocking libcurl calls and follows redirects itself, so that the origin of
 * each hop is compared with that of the first URL before a request goes out. HttpGet makes a
 * THttpTransfer for each hop and gives it to two callbacks: the write callback filters by status,
 * counts bytes and feeds the sink, and the progress callback polls the stop flag. Afterwards the
 * curl code, the status and what the callbacks noted decide the result.
 */
#include "platform/HttpGet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace ov::platform {

// Callers that arrive together wait in call_once until ready is written, so the plain bool needs
// no lock. A failure is kept and not tried again.
bool HttpLibraryReady()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

namespace {

struct THttpTransfer
{
    CURL* Curl = nullptr;
    const THttpGetOptions* Options = nullptr;
    const std::atomic<bool>* Stop = nullptr;
    const std::function<bool(std::string_view)>* Sink = nullptr;
    int64_t Bytes = 0;
    // The status was 2xx and the body began (or the transfer ended without one).
    bool BodyStarted = false;
    // Tells an abort caused by the status from a body that broke off; libcurl reports a write
    // error for both.
    bool Refused = false;
};

size_t HttpGetWrite(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<THttpTransfer*>(user);
    const size_t n = size * count;
    long status = 0;
    curl_easy_getinfo(t.Curl, CURLINFO_RESPONSE_CODE, &status);
    // Bodies of other answers (an error page, a redirect) are never data.
    if (status < 200 || status > 299) {
        t.Refused = true;
        // libcurl aborts when the returned count differs from n. For an empty chunk 0 would mean
        // success, so 1 is returned.
        return n == 0 ? 1 : 0;
    }
    t.BodyStarted = true;
    if (t.Stop->load()) return 0;
    t.Bytes += static_cast<int64_t>(n);
    // The current chunk is already counted: a body of exactly MaxBytes passes, and the chunk that
    // crosses the limit never reaches the sink.
    if (t.Bytes > t.Options->MaxBytes) return 0;
    return (*t.Sink)(std::string_view(data, n)) ? n : 0;
}

int HttpGetProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<THttpTransfer*>(user)->Stop->load() ? 1 : 0;
}

// Characters a URL may not hold as they are ("<", ">", spaces, quotes,
// bytes above 127) percent-encoded, as a browser sends them; the rest as given.
std::string HttpEncodedUrl(std::string_view url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        const bool allowed =
            std::isalnum(c) || std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(ch) != std::string_view::npos;
        // "%" is in the allowed set, so "%20" is not encoded twice. The test for 128 is needed
        // because isalnum depends on the locale.
        if (allowed && c < 128) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

struct TCurlDeleter
{
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

} // namespace

std::string HttpOrigin(std::string_view url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos || scheme == 0) return {};
    size_t end = url.find_first_of("/?#", scheme + 3);
    if (end == std::string_view::npos) end = url.size();
    std::string origin(url.substr(0, end));
    // User information before an "@" is not part of the host.
    const size_t at = origin.rfind('@');
    if (at != std::string::npos && at > scheme) origin.erase(scheme + 3, at - scheme - 2);
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return origin;
}

THttpGetResult HttpGet(const std::string& url, const THttpGetOptions& options, const std::atomic<bool>& stop,
                       const std::function<bool(std::string_view)>& sink)
{
    if (!HttpLibraryReady()) return THttpGetResult::NoLibrary;
    std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl) return THttpGetResult::NoLibrary;
    const std::string origin = HttpOrigin(url);
    std::string current = HttpEncodedUrl(url);
    for (int32_t hop = 0; hop <= options.MaxRedirects; ++hop) {
        if (HttpOrigin(current) != origin || origin.empty()) return THttpGetResult::NotFound;
        THttpTransfer t{curl.get(), &options, &stop, &sink};
        CURL* c = curl.get();
        // Clears the options of the previous hop but keeps its open connection for reuse.
        curl_easy_reset(c);
        curl_easy_setopt(c, CURLOPT_URL, current.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.ConnectTimeoutS));
        // Gives up after StallTimeoutS seconds below 1 byte per second; there is no limit on the
        // total time.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.StallTimeoutS));
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, HttpGetWrite);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, HttpGetProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        // Always from the server, never from a cache on the way.
        curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        const CURLcode code = curl_easy_perform(c);
        curl_slist_free_all(headers);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        if (stop.load()) return THttpGetResult::BodyFailed;
        // A redirect with a body ends as Refused, one without a body as CURLE_OK; both are
        // followed.
        if ((code == CURLE_OK || t.Refused) && status >= 300 && status <= 399) {
            char* location = nullptr;
            curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
            if (location == nullptr) return THttpGetResult::NotFound;
            // The string belongs to the curl handle, so it is copied before the next hop resets
            // it.
            current = location;
            continue;
        }
        if (t.Refused || status < 200 || status > 299) return THttpGetResult::NotFound;
        if (code == CURLE_OK) return THttpGetResult::Done;
        return THttpGetResult::BodyFailed;
    }
    return THttpGetResult::NotFound;
}

} // namespace ov::platform

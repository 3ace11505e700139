#pragma once

#include "platform/HttpGet.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ov {

// Fetches one URL into a text on a worker thread and reports back on the
// main thread (vcl::CheckSynchronize). One download at a time: Get while
// one runs drops the new URL.
//
//   http.Get(provider.GetQueryText(ra, dec), [](THttpText& sender) {
//       if (!sender.Failed()) WebCatalogAnswer = sender.Text;
//   });
class THttpText
{
public:
    using THandler = std::function<void(THttpText& sender)>;

    THttpText();
    // Stops a running download and waits for its thread; its completion
    // never runs.
    ~THttpText();
    THttpText(const THttpText&) = delete;
    THttpText& operator=(const THttpText&) = delete;

    // The text of the last finished download: the body as UTF-8, or
    // "ERROR - No Wininet" (libcurl cannot start), "ERROR - Server not found"
    // (nothing usable arrived) or "ERROR - No data" (the body broke off, was
    // too large or was stopped).
    std::string Text;
    // Time-outs and size cap of the transfers started after a change.
    platform::THttpGetOptions Options;

    // Starts fetching Url unless a download runs; Handler is called on the
    // main thread when it ends, whatever the outcome (exceptions from it are
    // swallowed).
    void Get(const std::string& url, THandler handler);
    // Asks the running download to stop and forgets it: its handler is never
    // called, nothing it fetched becomes Text, and the object is idle at
    // once, so that a cancelled job never answers for a later one.
    void Cancel();
    // True when Text is empty or begins with "ERROR" (in capitals).
    bool Failed() const;
    bool Running() const { return job_ != nullptr; }

private:
    struct TJob;
    void DownloadDone(const std::shared_ptr<TJob>& job);

    // A cancelled job and its thread, joined when its completion comes or
    // with this object.
    struct TCancelled
    {
        std::shared_ptr<TJob> Job;
        std::thread Thread;
    };

    std::shared_ptr<TJob> job_;
    std::thread thread_;
    std::vector<TCancelled> cancelled_;
    THandler handler_;
    // Tells queued completions whether this object still exists.
    std::shared_ptr<THttpText*> self_;
};

} // namespace ov

#include "atlas/THttpText.h"

#include "vcl/ThreadQueue.h"

#include <algorithm>
#include <utility>

namespace ov {

struct THttpText::TJob
{
    std::string Url;
    std::atomic<bool> Stop{false};
    // Written by the worker only, read after it queued its completion.
    std::string Text = "ERROR - No data";
};

namespace {

std::string HttpTextDownload(const std::string& url, const platform::THttpGetOptions& options,
                             const std::atomic<bool>& stop)
{
    std::string body;
    switch (platform::HttpGet(url, options, stop, [&](std::string_view chunk) {
        body.append(chunk);
        return true;
    })) {
    case platform::THttpGetResult::Done:
        return body;
    case platform::THttpGetResult::NoLibrary:
        return "ERROR - No Wininet";
    case platform::THttpGetResult::NotFound:
        return "ERROR - Server not found";
    case platform::THttpGetResult::BodyFailed:
        break;
    }
    return "ERROR - No data";
}

} // namespace

THttpText::THttpText() : self_(std::make_shared<THttpText*>(this)) {}

THttpText::~THttpText()
{
    *self_ = nullptr;
    if (job_) job_->Stop = true;
    if (thread_.joinable()) thread_.join();
    for (TCancelled& c : cancelled_)
        c.Thread.join();
}

void THttpText::Get(const std::string& url, THandler handler)
{
    if (job_) return;
    handler_ = std::move(handler);
    job_ = std::make_shared<TJob>();
    job_->Url = url;
    if (thread_.joinable()) thread_.join();
    std::weak_ptr<THttpText*> owner = self_;
    thread_ = std::thread([job = job_, options = Options, owner] {
        try {
            job->Text = HttpTextDownload(job->Url, options, job->Stop);
        } catch (...) {
            // The text keeps "ERROR - No data".
        }
        vcl::QueueOnMainThread([job, owner] {
            const std::shared_ptr<THttpText*> self = owner.lock();
            if (self && *self != nullptr) (*self)->DownloadDone(job);
        });
    });
}

void THttpText::Cancel()
{
    if (!job_) return;
    // The stopped job goes on to its end apart: its completion, whenever it
    // comes, only ends its thread, and the next Get starts at once.
    job_->Stop = true;
    cancelled_.push_back({std::move(job_), std::move(thread_)});
    job_.reset();
    handler_ = nullptr;
}

bool THttpText::Failed() const
{
    return Text.empty() || Text.starts_with("ERROR");
}

void THttpText::DownloadDone(const std::shared_ptr<TJob>& job)
{
    if (job != job_) {
        const auto c = std::find_if(cancelled_.begin(), cancelled_.end(),
                                    [&](const TCancelled& k) { return k.Job == job; });
        if (c != cancelled_.end()) {
            c->Thread.join();
            cancelled_.erase(c);
        }
        return;
    }
    if (thread_.joinable()) thread_.join();
    Text = job->Text;
    if (handler_) {
        try {
            handler_(*this);
        } catch (...) {
            // A failing handler must not stop the queue of completions.
        }
    }
    job_.reset();
}

} // namespace ov

/*
 * Downloads a URL into memory on a worker thread, then writes the file and hands the result back
 * on the main thread. Start creates a job shared by the worker and the object; the worker fills it
 * and queues a completion, and DownloadDone joins the thread, copies the result into the public
 * fields and calls the handler. The current job and the thread list have no lock, so Start, Cancel
 * and the destructor belong on the main thread, where DownloadDone runs.
 */
#include "atlas/TBinaryDownload.h"

#include "platform/Clock.h"
#include "platform/ReplacingFile.h"
#include "vcl/ThreadQueue.h"
#include "vcl/UiServices.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <utility>

namespace ov {

struct TBinaryDownload::TJob
{
    std::string Url;
    std::string FileName;
    THandler Handler;
    std::atomic<bool> Stop{false};
    // Written by the worker only, read after it queued its completion.
    TStatus Status = TStatus::Failed;
    std::string ErrorText;
    int64_t ByteCount = 0;
};

namespace {

// Fetches the job's URL into its own buffer and gives the file its name only
// when the whole body arrived and the job was not stopped meanwhile.
void RunBinaryDownload(TBinaryDownload::TStatus& status, std::string& errorText, int64_t& byteCount,
                       const std::string& url, const std::string& fileName,
                       const platform::THttpGetOptions& options, const std::atomic<bool>& stop,
                       std::mutex& commitLock)
{
    using TStatus = TBinaryDownload::TStatus;
    // File names repeat between downloads of one object, so an earlier file goes first; otherwise
    // a failure would leave the old image under that name.
    unlink(fileName.c_str());
    std::string body;
    const platform::THttpGetResult result =
        platform::HttpGet(url, options, stop, [&](std::string_view chunk) {
            body.append(chunk);
            return true;
        });
    if (result == platform::THttpGetResult::NoLibrary) {
        status = TStatus::Failed;
        errorText = "ERROR - no internet connection";
        return;
    }
    if (result == platform::THttpGetResult::Done) {
        platform::TReplacingFile out(fileName);
        if (out.Open() && out.Write(body)) {
            // The stop test and the commit sit under the lock that Cancel takes: a Cancel that
            // comes first prevents the file, one that comes later waits until the commit is over.
            std::lock_guard lock(commitLock);
            if (!stop && out.Commit(false)) {
                status = TStatus::Finished;
                byteCount = static_cast<int64_t>(body.size());
                return;
            }
        }
    }
    status = stop ? TStatus::Stopped : TStatus::Failed;
    if (status == TStatus::Failed) errorText = "ERROR - url not found";
}

// Removes the files a download object left in its private folder, then the
// folder.
void RemoveSurveyFolder(const std::string& folder, int32_t fileNumber)
{
    if (folder.empty()) return;
    for (const char* extension : {".gif", ".fit"})
        unlink((folder + "/TempSurvey_" + std::to_string(fileNumber) + extension).c_str());
    rmdir(folder.c_str());
}

} // namespace

// Example for the number: 1000 ms / 64 = 15, and 15 % 8 = 7, so the files are named TempSurvey_7.
TBinaryDownload::TBinaryDownload()
    : FileNumber(static_cast<int32_t>(static_cast<int64_t>(platform::MsClock()) / 64 % 8)),
      commitLock_(std::make_shared<std::mutex>()), self_(std::make_shared<TBinaryDownload*>(this))
{
}

// Clearing the shared pointer first turns completions still queued into no-ops. The jobs get their
// stop flags before the first join, so the waits overlap, and the folder goes last, when no worker
// can write into it.
TBinaryDownload::~TBinaryDownload()
{
    *self_ = nullptr;
    for (auto& [job, thread] : threads_)
        job->Stop = true;
    for (auto& [job, thread] : threads_)
        if (thread.joinable()) thread.join();
    RemoveSurveyFolder(privateFolder_, FileNumber);
}

void TBinaryDownload::Start(const std::string& url, THandler handler)
{
    if (current_) {
        Cancel();
        return;
    }
    ByteCount = 0;
    ErrorText.clear();
    if (TargetFolder.empty()) {
        vcl::UiServices().Beep();
        return;
    }
    if (privateFolder_.empty()) {
        // mkdtemp writes the unique name over the X's in place, hence the mutable copy. The folder
        // is made once, so a later change of TargetFolder does not move it.
        std::string pattern = TargetFolder + "orvetica-survey-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            Status = TStatus::Failed;
            ErrorText = "ERROR - url not found";
            if (handler) handler(*this);
            return;
        }
        privateFolder_ = pattern;
    }
    JoinFinished();
    const bool gif = url.find("=GIF", 1) != std::string::npos;
    URL = url;
    TargetFileName = privateFolder_ + "/TempSurvey_" + std::to_string(FileNumber) + (gif ? ".gif" : ".fit");
    handler_ = std::move(handler);
    auto job = std::make_shared<TJob>();
    job->Url = url;
    job->FileName = TargetFileName;
    job->Handler = handler_;
    current_ = job;
    std::weak_ptr<TBinaryDownload*> owner = self_;
    threads_.emplace_back(job, std::thread([job, options = Options, lock = commitLock_, owner] {
                              try {
                                  RunBinaryDownload(job->Status, job->ErrorText, job->ByteCount, job->Url,
                                                    job->FileName, options, job->Stop, *lock);
                              } catch (...) {
                                  // An exception leaving a thread function would end the program,
                                  // so it becomes a job status instead.
                                  job->Status = job->Stop ? TStatus::Stopped : TStatus::Failed;
                              }
                              vcl::QueueOnMainThread([job, owner] {
                                  const std::shared_ptr<TBinaryDownload*> self = owner.lock();
                                  if (self && *self != nullptr) (*self)->DownloadDone(job);
                              });
                          }));
}

// The thread stays in the list and its completion still reaches the job's handler; clearing
// current_ lets a new Start go ahead without waiting for it.
void TBinaryDownload::Cancel()
{
    if (!current_) return;
    {
        std::lock_guard lock(*commitLock_);
        current_->Stop = true;
    }
    current_.reset();
}

void TBinaryDownload::DownloadDone(const std::shared_ptr<TJob>& job)
{
    for (auto& [j, thread] : threads_)
        if (j == job && thread.joinable()) thread.join();
    // A cancelled job can complete while a newer one runs, which must then stay current.
    if (job == current_) current_.reset();
    URL = job->Url;
    TargetFileName = job->FileName;
    ErrorText = job->ErrorText;
    ByteCount = job->ByteCount;
    Status = job->Status;
    JoinFinished();
    if (job->Handler) {
        try {
            job->Handler(*this);
        } catch (...) {
            // A failing handler must not stop the queue of completions.
        }
    }
}

// Drops the entries whose thread was already joined by DownloadDone; destroying a std::thread that
// is still joinable would terminate the program.
void TBinaryDownload::JoinFinished()
{
    std::erase_if(threads_, [](const auto& entry) { return !entry.second.joinable(); });
}

} // namespace ov

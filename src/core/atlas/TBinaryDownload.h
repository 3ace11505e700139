#pragma once

#include "platform/HttpGet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ov {

// Fetches one URL into a file on a worker thread (the survey images) and
// reports back on the main thread (vcl::CheckSynchronize). The file is
// "TempSurvey_" + FileNumber + ".gif" or ".fit" in a private folder (0700)
// made under TargetFolder at the first start, written whole or not at all:
// a failed or stopped download leaves no file.
//
//   download.TargetFolder = tempFolder;
//   download.Start(url, [](TBinaryDownload& d) {
//       if (d.Status == TBinaryDownload::TStatus::Finished) OpenImage(d.TargetFileName);
//   });
class TBinaryDownload
{
public:
    enum class TStatus
    {
        Finished,
        Failed,
        Stopped,
    };
    using THandler = std::function<void(TBinaryDownload& sender)>;

    // FileNumber from the millisecond clock: (ms div 64) mod 8.
    TBinaryDownload();
    // Stops every download still running, waits for their threads (no
    // completion runs after) and removes the private folder.
    ~TBinaryDownload();
    TBinaryDownload(const TBinaryDownload&) = delete;
    TBinaryDownload& operator=(const TBinaryDownload&) = delete;

    // The folder the private folder is made in, with its trailing "/".
    std::string TargetFolder;
    const int32_t FileNumber;
    platform::THttpGetOptions Options;

    // Of the download that completed last (set before its handler runs):
    std::string URL;
    std::string TargetFileName;
    // Empty, or "ERROR - no internet connection" (libcurl cannot start) or
    // "ERROR - url not found" (any other failure).
    std::string ErrorText;
    int64_t ByteCount = 0;
    TStatus Status = TStatus::Finished;

    // Starts fetching Url; while a download runs it only stops that one. An
    // empty TargetFolder beeps and starts nothing.
    void Start(const std::string& url, THandler handler);
    // Stops the running download and forgets it at once; it completes as
    // stopped, leaving no file.
    void Cancel();
    bool Running() const { return current_ != nullptr; }

private:
    struct TJob;
    void DownloadDone(const std::shared_ptr<TJob>& job);
    void JoinFinished();

    std::shared_ptr<TJob> current_;
    std::vector<std::pair<std::shared_ptr<TJob>, std::thread>> threads_;
    THandler handler_;
    std::string privateFolder_;
    // Taken by a job to give its file the target's name and by Cancel to
    // stop one, so a stopped job never puts its file in place.
    std::shared_ptr<std::mutex> commitLock_;
    std::shared_ptr<TBinaryDownload*> self_;
};

} // namespace ov

// The autoguider's master dark: the average of dark frames taken with the
// guide camera at the window's geometry, kept in memory as Dark.
#include "devicewindows/TAutoguideEngine.h"

#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "platform/Clock.h"
#include "vcl/Format.h"

namespace ov {

namespace {

constexpr int32_t kDarkGaugeMax = 1000;
constexpr int32_t kDarkGaugeStart = 10;
constexpr int32_t kMostDarkFrames = 30;
constexpr double kLongestDarkSeconds = 20.0;
constexpr double kDarkAveragePauseMs = 150.0;
// The size of "no dark".
constexpr int32_t kEmptyDarkSide = 16;

} // namespace

void TAutoguideEngine::TakeDarks()
{
    const auto gauge = [this](int32_t value) {
        if (OnDarkGauge) OnDarkGauge(value);
    };
    // 1.
    ResetGuideRun();
    State = RunDarkFrame;
    gauge(kDarkGaugeStart);
    Frame->Fill(0.0f);
    if (OnFrame) OnFrame();
    ClearLog();
    // 2.
    TGuideFFOptions& ff = GlobalOptions.GuideFF;
    const int32_t n = ClampInt(ff.DarkCount, 1, kMostDarkFrames);
    const double seconds = ClampReal(ff.DarkExpo, 0.0, kLongestDarkSeconds);
    // 3. The frames are summed into Dark as they come (the frame processing
    // leaves out the dark and the hot pixels meanwhile).
    int32_t taken = 0;
    for (int32_t i = 1; i <= n; ++i) {
        AddLog(vcl::Format("Dark frame ... %d / %d", {i, n}));
        ExposeAndWait(seconds, false);
        if (State == RunStopped) break;
        gauge(i * kDarkGaugeMax / n);
        if (i == 1)
            Frame->CopyTo(*Dark);
        else
            Dark->Main->AddImage(*Frame->Main);
        taken = i;
    }
    // 4.
    if (taken == n) {
        WaitUntil(Now() + kDarkAveragePauseMs);
        Dark->MultiplyAdd(1.0 / n, 0.0);
        Dark->CopyTo(*Frame);
        if (OnFrame) OnFrame();
        AddLog(vcl::Format("Average of %d dark frames", {n}));
    } else {
        // A part of the frames is no master dark.
        Dark->Resize(kEmptyDarkSide, kEmptyDarkSide, false);
        Dark->Fill(0.0f);
    }
    // 5.
    LogWrite(LogAutoguide, "Dark frame completed", false);
    gauge(0);
    State = RunStopped;
    ff.DarkInMemory = true;
}

} // namespace ov

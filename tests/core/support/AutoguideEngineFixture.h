/*
 * Lets a test drive the autoguide engine by hand: RunFrames advances the manual clock, calls the
 * engine's timer handler and then runs what was posted. SetUp wires engine, camera and mount
 * control together, with frames_ counting the engine's OnFrame calls. What reaches the recording
 * driver collects in its Calls, which Pulses filters and empties. SetStars fills the engine's star
 * lists directly, without a camera frame.
 */
#pragma once

// The full-frame autoguider against a recording mount: the guider
// simulator gives the frames (direct mode, a manual clock), the mount only
// writes down what it is sent.
#include "devicewindows/TAutoguideEngine.h"

#include "base/options/TOVOptions.h"
#include "core/support/RecordingTelescope.h"
#include "devices/CameraPluginNames.h"
#include "devices/DeviceLog.h"
#include "devices/TACamera.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeProtocols.h"
#include "devicewindows/TTelescopeControl.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ov::test {

// "Interprocess communication": an item without a driver of its own here.
inline constexpr int32_t kRecordingMain = 13;

class AutoguideEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetClock(&clock_);
        ResetDeviceLog();
        ResetSimuCCDs(77);
        // The driver's ownership passes to the caller; mount_ keeps a plain pointer, valid only
        // while that driver lives.
        MainProtocols()[kRecordingMain].Create = [this](const TTelescopeDriverContext&) {
            auto driver = std::make_unique<TRecordingTelescope>();
            driver->Capabilities = (1u << CanReadCoordinates);
            mount_ = driver.get();
            return driver;
        };
        scope_.ProtocolA = kRecordingMain;
        scope_.ProtocolB = GuideProtocolSameAsMain;
        ASSERT_TRUE(scope_.Connect(false, false));
        // Drops whatever connecting recorded, so the first Pulses() starts from an empty list.
        mount_->Calls.clear();

        ASSERT_TRUE(camera_.Connect(GuiderSimulatorFile64, 0, 906, true, false));
        camera_.SetThreaded(false);
        engine_.GuideCamera = &camera_;
        engine_.Telescope = [this] { return &scope_; };
        engine_.OnFrame = [this] { ++frames_; };
        SetFormGUIAutoguide(&engine_);
        engine_.FormShow();
    }
    void TearDown() override
    {
        engine_.FormClose();
        scope_.DisconnectIfConnected();
        camera_.Disconnect();
        // The factory captured this fixture and the table outlives it, so the entry must be
        // emptied.
        MainProtocols()[kRecordingMain].Create = {};
        ResetGlobalOptions();
        ResetSimuCCDs(0);
        // clock_ is a member: its pointer has to be withdrawn before the fixture is destroyed.
        platform::SetClock(nullptr);
    }

    // Gives up after 100 ticks per wanted frame: n = 2 allows 200 ticks, then returns false.
    bool RunFrames(int32_t n)
    {
        const int32_t target = frames_ + n;
        for (int32_t tick = 0; tick < 100 * n && frames_ < target; ++tick) {
            clock_.AdvanceMs(TAutoguideEngine::kTimerMs);
            engine_.TimerExpoTimer();
            engine_.RunPostedMessages();
        }
        return frames_ >= target;
    }
    bool Logged(const std::string& line) const
    {
        return std::find(engine_.Log.begin(), engine_.Log.end(), line) != engine_.Log.end();
    }
    // The pulses the mount was sent since the last call.
    std::vector<std::string> Pulses()
    {
        std::vector<std::string> pulses;
        // Keeps the first word only; without a space, find gives npos and the whole call is kept.
        for (const std::string& call : mount_->Calls)
            if (call.find("pulse") != std::string::npos) pulses.push_back(call.substr(0, call.find(' ')));
        mount_->Calls.clear();
        return pulses;
    }
    // A reference of three stars and the same stars in the current frame.
    void SetStars(int32_t currentCount, double sn)
    {
        engine_.Reference.Clear();
        engine_.Current.Clear();
        for (int32_t i = 0; i < 3; ++i) {
            // Stars land at (100,100), (140,130) and (180,160); the current ones use the same
            // formula, so matching stars have no offset.
            const int32_t k = engine_.Reference.AddPixelStar(100 + 40 * i, 100 + 30 * i, 4, 1, 8, 0.0);
            engine_.Reference.Items()[k].SN = 45.0f;
        }
        for (int32_t i = 0; i < currentCount; ++i) {
            const int32_t k = engine_.Current.AddPixelStar(100 + 40 * i, 100 + 30 * i, 4, 1, 8, 0.0);
            engine_.Current.Items()[k].SN = static_cast<float>(sn);
        }
    }

    // Declared before engine_, which is constructed from it and destroyed first.
    platform::TManualClock clock_{500000};
    TACamera camera_;
    TTelescopeControl scope_;
    TRecordingTelescope* mount_ = nullptr;
    TAutoguideEngine engine_{clock_};
    int32_t frames_ = 0;
};

} // namespace ov::test

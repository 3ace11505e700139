#pragma once

#include "base/options/TOVOptions.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/fGUIMain.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

namespace ov::test {

// The camera window on the simulators, in virtual time with recorded boxes,
// for the tests of the windows it opens: Init in a test class's init(),
// Cleanup in its cleanup().
class TCameraWindowFixture
{
public:
    vcl::TRecordingUiServices Ui;
    platform::TManualClock Clock{100000};
    TFormGUIMain* Camera = nullptr;

    void Init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(7);
        vcl::SetUiServices(&Ui);
        platform::SetClock(&Clock);
        vcl::SetManualTimers(&Clock);
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        InstallFormGUIMain();
        FormGUIMainMaker()();
        Camera = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(Camera != nullptr);
    }
    void Cleanup()
    {
        vcl::SetModalHook(nullptr);
        delete Camera;
        Camera = nullptr;
        FormGUIMainMaker() = nullptr;
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }
};

} // namespace ov::test

#pragma once

#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "platform/Clock.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/fPreproc.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TForm.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <filesystem>
#include <memory>

namespace ov::test {

// The preprocessing window of one test, on a fresh session with recorded
// boxes: Init in a test class's init() (on a manual clock unless told),
// Cleanup in its cleanup().
class TPreprocWindowFixture
{
public:
    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    platform::TManualClock clock_{100000};
    std::unique_ptr<TFormPreproc> form_;

    TFormPreproc& Form()
    {
        if (!form_) form_.reset(vcl::CreateForm<TFormPreproc>(nullptr));
        return *form_;
    }

    // Shown without a modal loop, active, so that clicks take the focus.
    TFormPreproc& ShownForm()
    {
        TFormPreproc& form = Form();
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form)) qWarning("the window did not become active");
        return form;
    }

    // The files the window writes when it goes: no test sees another's.
    static void RemoveWindowFiles()
    {
        for (const char* name : {"OVPreRecent.ini", "OVPreOpera90.ini", "FavPreprocU.ini"})
            std::filesystem::remove(GlobalOptions.ConfigDir() + name);
    }

    void Init(bool manualClock = true)
    {
        ResetGlobalOptions();
        GlobalAutosaver.Lines.clear();
        RemoveWindowFiles();
        ResetPreprocSession();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        if (manualClock) platform::SetClock(&clock_);
    }

    void Cleanup()
    {
        form_.reset();
        vcl::TFormFactory<IFormPreproc>::Release();
        vcl::TFormFactory<IFormPreproc>::Install(nullptr);
        vcl::SetModalHook(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ui_.reset();
        ResetPreprocSession();
        RemoveWindowFiles();
    }
};

} // namespace ov::test

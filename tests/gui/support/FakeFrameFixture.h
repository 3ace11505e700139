#pragma once

// What the widget tests of dialogs and tool forms over fake image windows
// share: fresh options and documents, the recorded service object, the fake
// window factory and frame, and the command layer.

#include "app/commands/TOVMaster.h"
#include "base/options/TOVOptions.h"
#include "core/app/FakeFrame.h"
#include "documents/uAstroDoc.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TForm.h"
#include "vcl/UiServices.h"

#include <memory>

namespace ov::test {

class TFakeFrameFixture
{
public:
    void Init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        Ui = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(Ui.get());
        windows_ = std::make_unique<TFakeWindowFactory>();
        Frame = std::make_unique<TFakeMDIFrame>();
        InitializeCommands();
    }
    // The commands go first, then the frame and the windows, the services last.
    void Cleanup()
    {
        vcl::SetModalHook(nullptr);
        FinalizeCommands();
        Frame.reset();
        windows_.reset();
        vcl::SetUiServices(nullptr);
    }

    std::unique_ptr<vcl::TRecordingUiServices> Ui;
    std::unique_ptr<TFakeMDIFrame> Frame;

private:
    std::unique_ptr<TFakeWindowFactory> windows_;
};

} // namespace ov::test

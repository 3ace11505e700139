#pragma once

// What the widget tests of the live dialogs share: fresh options, commands
// and last-used values, the dialogs installed for their launchers, documents
// in windows of a fake frame, and the helpers to reach, activate and free the
// dialogs.

#include "app/commands/TOVMaster.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "core/app/FakeFrame.h"
#include "dialogs/LiveDialogFactories.h"
#include "dialogs/LiveLastValues.h"
#include "documents/forms/LiveDialogs.h"
#include "documents/uAstroDoc.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TForm.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <memory>

namespace ov::test {

class TLiveDialogGuiFixture
{
public:
    // Before each test.
    void Init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        ResetLiveLastValues();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        windows_ = std::make_unique<TFakeWindowFactory>();
        frame_ = std::make_unique<TFakeMDIFrame>();
        InitializeCommands();
        InstallLiveDialogs();
    }
    // After each test: open dialogs closed and freed, the commands gone.
    void Cleanup()
    {
        vcl::SetModalHook(nullptr);
        for (TLiveDialog kind : AllLiveDialogs()) {
            if (auto* form = dynamic_cast<QWidget*>(LiveDialog(kind))) form->close();
            SetLiveDialogFactory(kind, nullptr);
        }
        FlushDeletes();
        FinalizeCommands();
        frame_.reset();
        windows_.reset();
        vcl::SetUiServices(nullptr);
    }

    // A document with a ramp of pixels in a window of the frame.
    TAstroDocument* Open(int32_t w = 40, int32_t h = 30)
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(w, h, false, true);
        for (int32_t i = 0; i < document->Image->Main->Count; ++i)
            document->Image->Main->Data[i] = static_cast<float>((i * 37) % 1000);
        document->FilePath = "/data/M31.fit";
        if (!document->CreateView(0, false)) return nullptr;
        frame_->Add(document->View);
        return document.release();
    }

    // A colour document: the ramp plus 100 in green, 1.5 times green in red,
    // half of it in blue; null when the planes cannot be made.
    TAstroDocument* OpenColour(int32_t w = 40, int32_t h = 30)
    {
        TAstroDocument* document = Open(w, h);
        TAImage& image = *document->Image;
        if (!image.SetColor(true)) return nullptr;
        for (int32_t i = 0; i < image.Main->Count; ++i) {
            image.Main->Data[i] += 100.0F;
            image.Red->Data[i] = image.Main->Data[i] * 1.5F;
            image.Blue->Data[i] = image.Main->Data[i] * 0.5F;
        }
        return document;
    }

    template <class T> static T* FormOf(TLiveDialog kind) { return dynamic_cast<T*>(LiveDialog(kind)); }

    // The dialog shown and active, so that its controls can have the focus.
    static bool Activate(QWidget& form)
    {
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    }

    // Frees forms that closed (they go from the event loop).
    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    vcl::TRecordingUiServices& Ui() { return *ui_; }

private:
    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    std::unique_ptr<TFakeWindowFactory> windows_;
    std::unique_ptr<TFakeMDIFrame> frame_;
};

} // namespace ov::test

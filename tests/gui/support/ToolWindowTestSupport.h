#pragma once

// What the widget tests of the docked tool windows share: fresh options,
// commands and image windows in a real MDI area under a test frame, the
// recorded service object, and documents made to measure.

#include "gui/support/ChildTestSupport.h"

#include "app/commands/TOVMaster.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fChild.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QMdiArea>

#include <functional>
#include <memory>

namespace ov::test {

class TToolWindowFixture
{
public:
    void Init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        vcl::SetUiServices(&Ui);
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1200, 800);
        area_->show();
        frame_ = std::make_unique<TChildTestFrame>(*area_);
        InstallMainChildFactory(*area_);
        InitializeCommands();
    }
    // Every window of the test closed and freed first (Closing), then the
    // image windows, the commands and the frame.
    void Cleanup(const std::function<void()>& closing)
    {
        if (closing) closing();
        FreeReleased();
        for (vcl::TMDIChildForm* form : vcl::MDIChildForms(*area_))
            if (auto* child = dynamic_cast<TMainChild*>(form); child && child->Document)
                child->Document->ClearModified();
        area_->closeAllSubWindows();
        FreeReleased();
        FinalizeCommands();
        SetMainChildFactory(nullptr);
        frame_.reset();
        area_.reset();
        FreeReleased();
        vcl::SetUiServices(nullptr);
    }

    // A W x H document in a shown image window; Fill gives pixel (x, y).
    TAstroDocument* Open(int32_t w, int32_t h, const std::function<float(int32_t, int32_t)>& fill,
                         bool color = false)
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(w, h, color, true);
        TAImage& image = *document->Image;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const float v = fill(x, y);
                image.Main->Data[static_cast<size_t>(y) * w + x] = v;
                if (color) {
                    image.Red->Data[static_cast<size_t>(y) * w + x] = v;
                    image.Blue->Data[static_cast<size_t>(y) * w + x] = v;
                }
            }
        image.UpdateMinMax();
        document->FilePath = "/data/M31.fit";
        if (!document->CreateView(0, false)) return nullptr;
        TAstroDocument* shown = document.release();
        shown->ShowView();
        return shown;
    }

    vcl::TRecordingUiServices Ui;

private:
    std::unique_ptr<QMdiArea> area_;
    std::unique_ptr<TChildTestFrame> frame_;
};

} // namespace ov::test

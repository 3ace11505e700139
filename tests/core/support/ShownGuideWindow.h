#pragma once

#include "devicewindows/IFormGUISubGuide.h"

namespace ov::test {

// A subframe guide window that is shown while this object lives and does
// nothing else: the telescope window sends guide pulses only while a guide
// window is shown.
class TShownGuideWindow : public IFormGUISubGuide
{
public:
    TShownGuideWindow()
    {
        WindowOpen = true;
        SetFormGUISubGuide(this);
    }
    ~TShownGuideWindow() override { SetFormGUISubGuide(nullptr); }
    TShownGuideWindow(const TShownGuideWindow&) = delete;
    TShownGuideWindow& operator=(const TShownGuideWindow&) = delete;

    void SetCameraMode(int32_t, int32_t, double, double, double, double, int32_t, const TBWImage*) override {}
    int32_t GuideState() const override { return 0; }
    void Tick() override {}
    void CancelPending() override {}
};

} // namespace ov::test

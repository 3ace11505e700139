/*
 * Puts a real document window into an MDI area with a minimal main form behind it, so that
 * benchmarks can use the window without the whole application. The form answers queries with fixed
 * values and ignores update calls; the client size it reports sets the room for the window. The
 * scene's constructor works in order: Qt, area, main form and window factory, then document, view
 * and display range. Afterwards Document and Child point at the finished objects.
 */
#pragma once

#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fChild.h"
#include "ui/IMainForm.h"

#include <QApplication>
#include <QMdiArea>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace ov::bench {

// Only what the window asks of the main window while it is sized.
class TBenchMainForm : public IMainForm
{
public:
    // A window of W x H client pixels fits the room it is given.
    explicit TBenchMainForm(int32_t w = 1600, int32_t h = 1000) : w_(w), h_(h) {}

    void AddWindowMenuItem(ov::IMainChild&) override {}
    void UpdateWindowMenuItem(ov::IMainChild&, const std::string&) override {}
    void RemoveWindowMenuItem(ov::IMainChild&) override {}
    void UpdateDisplayBar() override {}
    void UpdatePaletteBar() override {}
    void UpdateImageMenus(ov::TAstroDocument*) override {}
    void UpdateUndoMenus(ov::TAstroDocument*) override {}
    void UpdateClipboardMenus() override {}
    void SetMenuBarEnabled(bool) override {}
    bool MenuBarEnabled() const override { return true; }
    void UpdateToolModeButtons() override {}
    void ShowStatusMessage(const std::string&, int32_t, bool, int32_t) override {}
    bool StatusPanelTooNarrow() const override { return false; }
    void AddRecentFile(const std::string&, ov::vcl::TBitmap*) override {}
    void AddRecentMask(const std::string&) override {}
    void EnableLostFocusTimer() override {}
    // The room a window takes is 44 pixels narrower and 70 lower.
    void GetMDIClientSize(int32_t& width, int32_t& height) const override
    {
        // Adds back what the window takes off: the default 1600 x 1000 is reported as 1644 x 1070.
        width = w_ + 44;
        height = h_ + 70;
    }
    bool IsVisible() const override { return true; }
    bool ActiveChildMaximized() const override { return false; }
    void BeginMDIUpdate() override {}
    void EndMDIUpdate() override {}
    void SafeSetFocus() override {}
    ov::TRect Bounds() const override { return {}; }
    bool IsMinimized() const override { return false; }
    bool HasFocus() const override { return false; }
    void SnapToDock(ov::TRect&, bool) override {}

private:
    int32_t w_;
    int32_t h_;
};

// A 6000 x 4000 colour image of random values shown from 1000 to 60000 in an
// offscreen window that fits it into 1600 x 1000.
struct TBenchImageScene
{
    static constexpr int32_t kWidth = 6000;
    static constexpr int32_t kHeight = 4000;

    TBenchImageScene()
    {
        // The final 0 keeps a platform already set in the environment. Qt reads the variable when
        // QApplication is constructed, so this comes first.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
        area = std::make_unique<QMdiArea>();
        area->resize(1700, 1100);
        area->show();
        // The window asks the main form for its room while it is sized, so the form is registered
        // before the view is made.
        SetApplicationMainForm(&mainForm);
        InstallMainChildFactory(*area);
        auto document = TAstroDocument::CreateBlank(kWidth, kHeight, true, true);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(0.0f, 65535.0f);
        for (TBWImage* plane :
             {document->Image->Red.get(), document->Image->Main.get(), document->Image->Blue.get()})
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    plane->SetPixel(x, y, value(random));
        document->Image->UpdateMinMax();
        document->CreateView(0, true);
        // The unique_ptr gives the document up here, so it outlives the constructor; Document is a
        // plain pointer.
        Document = document.release();
        Document->SetDisplayRange(1000.0f, 60000.0f, 0);
        Document->ShowView();
        Child = dynamic_cast<TMainChild*>(Document->View);
    }

    // QApplication keeps references to argc and argv, so they are members declared before app:
    // built earlier and destroyed later.
    int argc = 1;
    char arg0[6] = "bench";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
    // Declared after app so that it is destroyed first; a widget must not outlive the
    // QApplication.
    std::unique_ptr<QMdiArea> area;
    TBenchMainForm mainForm;
    TAstroDocument* Document = nullptr;
    TMainChild* Child = nullptr;
};

} // namespace ov::bench

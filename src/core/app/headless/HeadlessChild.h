/*
 * Lets code that expects an image window run without a screen: the document, zoom and star mark
 * state are kept and can be read back, while drawing and layout calls do nothing. Activation and
 * removal go through the desk. The window and its document are tied both ways, and the destructor
 * deletes the document only while the document's View still points to this window.
 */
#pragma once

#include "documents/IMainChild.h"
#include "vcl/TBitmap.h"

namespace ov {

class THeadlessDesk;

// An image window without a screen: it owns its document, keeps a zoom and
// its place in the desk's stacking order, and draws nothing. Its display
// bitmap is a small empty one, so drawing on it costs nothing.
class THeadlessChild final : public IMainChild
{
public:
    explicit THeadlessChild(THeadlessDesk& desk);
    ~THeadlessChild() override;
    THeadlessChild(const THeadlessChild&) = delete;
    THeadlessChild& operator=(const THeadlessChild&) = delete;

    // Only stores the pointer: an earlier document is not freed, and the new one's View is not
    // set, though Close and the destructor depend on it.
    void SetDocument(TAstroDocument* document) override { document_ = document; }
    TAstroDocument* GetDocument() const override { return document_; }
    bool IsClosing() const override { return closing_; }
    // The value is an index into the zoom table, not a scale; ZoomFactor converts it.
    void SetZoomAndResize(int32_t zoom, bool) override { zoom_ = zoom; }
    void ZoomToFitClient() override { zoom_ = 0; }
    void Release() override;
    void Close() override;
    void SetThumbSize(int32_t) override {}
    void AddToTabs() override {}
    void CascadePosition() override {}
    void Show() override;
    void BringToFront() override;
    void SetWindowState(vcl::TWindowState) override {}
    void UpdateCaption() override {}
    void SetSelectedState(bool) override {}
    void SetInfoFontSize(bool) override {}
    void UpdateStatusLine() override {}
    void ShowCursorInfo(int32_t, int32_t, bool, int32_t) override {}
    void ShowModeLabel(const std::string&) override {}
    void HideModeLabel() override {}
    void RenderImage() override {}
    void RedrawPanel() override {}
    void UpdateThumbnail() override {}
    bool ThumbnailShown() const override { return false; }
    void ShowThumbnail() override {}
    void SetHighlightRect(const TRect&) override {}
    void SetSecondHighlightRect(const TRect&) override {}
    void ShowOtherBitmap(IMainChild*, int32_t, int32_t) override {}
    bool StarMarksOn() const override { return starMarks_; }
    void SetStarMarksOn(bool on) override { starMarks_ = on; }
    void DrawStarMarks() override {}
    bool MarkShown() const override { return false; }
    void SetMarkShown(bool) override {}
    void DrawMark(int32_t, int32_t, bool, bool) override {}
    void ShowSkyCursor(double, double) override {}
    void ClearSkyCursor() override {}
    void DrawMarks(vcl::TBitmap&, double) override {}
    vcl::TBitmap* IconBitmap() override { return nullptr; }
    // Never null, unlike the icon and half-size bitmaps, which callers have to check for.
    vcl::TBitmap* DisplayBitmap() override { return &display_; }
    vcl::TBitmap* HalfSizeBitmap() override { return nullptr; }
    int32_t ZoomLevel() const override { return zoom_; }
    double ZoomFactor() const override;
    void SetPanelZoom(int32_t index) override { zoom_ = index; }
    void ZoomIn() override {}
    void ZoomOut() override {}
    void ZoomReset() override { zoom_ = 0; }
    void FitWindowIfOption() override {}
    void ShrinkWindowIfOption() override {}
    TPoint GetViewCenter() const override;
    TPoint ScrollOffset() const override { return {0, 0}; }
    void ScrollToImagePos(int32_t, int32_t) override {}
    void SetOffsetBias(int32_t, int32_t) override {}
    void ApplyWindowBrightness(int32_t) override {}
    void FormKeyDown(int32_t&, vcl::TShiftState) override {}
    // Reports whether the wheel moved, but leaves the zoom unchanged.
    bool FormMouseWheel(vcl::TShiftState, int32_t wheelDelta) override { return wheelDelta != 0; }

private:
    // The desk must outlive the window, since closing and activating both call it.
    THeadlessDesk& desk_;
    TAstroDocument* document_ = nullptr;
    vcl::TBitmap display_;
    int32_t zoom_ = 0;
    // Set before the desk removes the window, so a Close that arrives during the removal returns
    // at once.
    bool closing_ = false;
    bool starMarks_ = true;
};

} // namespace ov

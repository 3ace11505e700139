#pragma once

#include "documents/DocumentWatch.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/uDragger.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TTimer.h"
#include "vcl/ToolbarItems.h"

#include <cstdint>
#include <memory>

namespace ov {

class TAstroDocument;
class TNavigatorPanel;

// What survives between showings of the full-screen view: the zoom index of
// the last view (0 at start) and whether its thumbnail was showing.
int32_t& FullScreenZoom();
bool& FullScreenThumbnail();

// The full-screen view: the document's image alone on the whole monitor of
// the main window, black around it, with no frame. The user zooms, pans,
// steps the display range and palette, shows a navigator thumbnail and
// copies the view; Escape, Space, V, F11, numeric / or a click beside the
// image close it. The pan and zoom tools move this view only, never the
// image window's.
//
//   ShowFullScreen(document, centre.x, centre.y);
class TFormFullScreen : public vcl::TForm
{
public:
    explicit TFormFullScreen(QWidget* parent = nullptr);
    ~TFormFullScreen() override;

    TImaPanel* ImPanel;
    TNavigatorPanel* PanThumb;
    vcl::TTimer TimerRedraw{this};
    TQKLang QKLang1{this};
    vcl::TTBPopupMenu PopupMenu{this};
    vcl::TTBItem Close1{this};
    vcl::TTBItem SameZoom1{this};
    vcl::TTBItem N331{this};
    vcl::TTBItem N501{this};
    vcl::TTBItem N1001{this};
    vcl::TTBItem N2001{this};
    vcl::TTBItem N3001{this};
    vcl::TTBItem N4001{this};
    vcl::TTBItem N6001{this};
    vcl::TTBItem N8001{this};
    vcl::TTBItem N12001{this};
    vcl::TTBItem N16001{this};
    vcl::TTBItem N20001{this};
    vcl::TTBPopupMenu PopupThumb{this};
    vcl::TTBItem Thu100{this};
    vcl::TTBItem Thu150{this};
    vcl::TTBItem Thu200{this};
    vcl::TTBItem ThuColor1{this};
    vcl::TTBItem ThuMove1{this};
    vcl::TTBItem TheClose1{this};

    // The document shown (not owned) and the image point the view opens
    // centred on; before the show.
    void SetDocument(TAstroDocument* document, int32_t centreX, int32_t centreY);
    // The document while it is open; none once it closed meanwhile.
    TAstroDocument* Document() const;
    // Set at the end of the show; nothing is painted before.
    bool Ready() const { return ready_; }
    bool ThumbnailVisible() const;

    // Repaints the view and then the thumbnail.
    void Redraw();
    // The thumbnail sized, placed and shown.
    void ShowThumbnail();
    void DrawThumbnail();
    // 100, 150 or 200 as the thumbnail menu's check says.
    int32_t ThumbnailSize() const;
    // Checks the matching item (below 150, 150, above), resizes the
    // thumbnail and keeps the size in the options.
    void SetThumbnailSize(int32_t size);
    // A zoom item: its index becomes the view's and the next view's.
    void ZoomItemClick(int32_t index);
    void ThuColor1Click();
    void ThuMove1Click();

    // The mouse on the view, in image pixels.
    void ImPanelPBoxMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void ImPanelPBoxMouseMove(vcl::TShiftState shift, int32_t x, int32_t y);
    void ImPanelPBoxMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    // The wheel: zooms, or steps the display range when the options say
    // the wheel does not zoom with these keys. Always handled.
    void FormMouseWheel(vcl::TShiftState shift, int32_t delta);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void FormKeyUp(int32_t& key, vcl::TShiftState shift) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void ImPanelPaint();
    // Arrow keys: the offsets by (Dx, Dy), kept within the image.
    void ScrollBy(int32_t dx, int32_t dy);
    // Shift+C: the view on the clipboard, and a note on the view for 2 s.
    void CopyView();
    void TogglePalette();
    void PopupAtCursor(vcl::TTBPopupMenu& menu);

    std::unique_ptr<TDocumentWatch> watch_;
    int32_t centreX_ = 0;
    int32_t centreY_ = 0;
    std::unique_ptr<TDragger> dragger_;
    bool ready_ = false;
    bool wheelUsed_ = false;
};

// Shows Document full screen centred on image pixel (CentreX, CentreY) and
// waits until the view closes; afterwards, however it ended, keeps "Same
// zoom of image" in the options and frees the view.
void ShowFullScreen(TAstroDocument* document, int32_t centreX, int32_t centreY);

} // namespace ov

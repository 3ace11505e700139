#pragma once

#include "documents/forms/IFormZoom.h"
#include "tools/ToolWindowForm.h"
#include "tools/ZoomView.h"
#include "ui/QKButton.h"
#include "vcl/TLabel.h"
#include "vcl/TMenus.h"

#include <QImage>

#include <cstdint>

namespace ov {

// What every new zoom window starts from for the rest of the run; -1: not
// chosen yet (the cross, and the star options' apertures).
struct TZoomLastValues
{
    int32_t Zoom = 4;
    int32_t Pointer = -1;
    int32_t Aperture = -1;
    int32_t Gap = -1;
    int32_t Ring = -1;
};

// The docked magnifier: the pixels around the cursor of an image window
// enlarged by a whole factor with a cursor shape and a one-line readout of
// the area or of an aperture at the cursor. It measures and adds stars,
// steps the display range, and copies, prints or crops what it shows. The
// picture and readout come from its TZoomView.
class TFormZoom : public TToolWindowOf<IFormZoom>
{
public:
    explicit TFormZoom(QWidget* parent = nullptr);

    static TToolWindowSizes& Sizes();
    static TZoomLastValues& LastValues();

    THandlePanel* PanZoom;
    QWidget* PanStatus;
    vcl::TLabel* LabStat;
    TXMButton* ButZoomUp;
    TXMButton* ButZoomDown;
    vcl::TPopupMenu PMMenu{this};
    vcl::TMenuItem Pointer1{this};
    vcl::TMenuItem PointerNone{this};
    vcl::TMenuItem PointerCross{this};
    vcl::TMenuItem PointerDot{this};
    vcl::TMenuItem PointerSep{this};
    vcl::TMenuItem PointerCircle{this};
    vcl::TMenuItem PointerAnnulus{this};
    vcl::TMenuItem Palette1{this};
    vcl::TMenuItem PalGray{this};
    vcl::TMenuItem PalNegative{this};
    vcl::TMenuItem PalSawTooth{this};
    vcl::TMenuItem PalSep{this};
    vcl::TMenuItem PalColor{this};
    vcl::TMenuItem PalRainbow{this};
    vcl::TMenuItem PalFlame{this};
    vcl::TMenuItem PalJazz{this};
    vcl::TMenuItem PalOpen{this};
    vcl::TMenuItem Visualization1{this};
    vcl::TMenuItem Image1{this};
    vcl::TMenuItem MinMax1{this};
    vcl::TMenuItem UserDefined1{this};
    vcl::TMenuItem VisSep{this};
    vcl::TMenuItem Equ1{this};
    vcl::TMenuItem Equ501{this};
    vcl::TMenuItem EquGauss1{this};
    vcl::TMenuItem EquGauss501{this};
    vcl::TMenuItem Sep1{this};
    vcl::TMenuItem CreateNewImage1{this};
    vcl::TMenuItem CopyToClipboard1{this};
    vcl::TMenuItem Print1{this};
    vcl::TMenuItem Sep2{this};
    vcl::TMenuItem Help1{this};

    TZoomView Zoom;

    // IFormZoom
    void SetDocument(TAstroDocument* document, bool force) override;
    void ZoomFollowCursor(TAstroDocument* document, int32_t x, int32_t y, bool paletteChanged,
                          int32_t key) override;
    void SetCompactFont(bool big) override;
    void ImageChanged(TAstroDocument* document) override;

    // Every redraw goes through here.
    void RefreshAt(int32_t x, int32_t y);
    // The picture as painted: View with its bottom row above the status.
    QImage Picture() const;
    void ButZoomUpClick() { SetZoom(ZoomStepped(Zoom.Zoom, true)); }
    void ButZoomDownClick() { SetZoom(ZoomStepped(Zoom.Zoom, false)); }
    void HandleKey(int32_t key, vcl::TShiftState shift);
    void PanZoomMouseDown(vcl::TMouseButton button, int32_t x, int32_t y);
    void PanZoomMouseMove(int32_t x, int32_t y);
    void PanZoomMouseUp(vcl::TMouseButton button, int32_t x, int32_t y);
    // A wheel turn over the window; always handled.
    void Wheel(int32_t delta, vcl::TShiftState shift);
    void PointerClick(int32_t kind);
    void PaletteClick(int32_t kind);
    void OpenPaletteClick();
    void VisualizationClick(TZoomVisualization visualization);
    void CreateNewImageClick();
    void CopyToClipboardClick();
    void PrintClick();
    void LayoutStatus();

protected:
    void FormCreate() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void ClearContent() override;
    void TakeActiveDocument(TAstroDocument* active) override { SetDocument(active, true); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetZoom(int32_t zoom);
    void PaintZoom();
    void PopupAt(int32_t x, int32_t y);
    void BuildMenu();

    bool dragging_ = false;
    vcl::TMouseButton dragButton_ = vcl::mbLeft;
    int32_t startX_ = 0, startY_ = 0, startPosX_ = 0, startPosY_ = 0, startStep_ = 1;
};

// Installs the zoom window's maker for the show command.
void InstallZoomWindow();

} // namespace ov

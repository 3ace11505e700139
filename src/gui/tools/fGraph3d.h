#pragma once

#include "documents/forms/IForm3d.h"
#include "tools/ToolWindowForm.h"
#include "tools/View3dModel.h"
#include "ui/QKButton.h"
#include "vcl/TLabel.h"
#include "vcl/TMenus.h"

#include <QImage>
#include <QPoint>

#include <cstdint>

namespace ov {

// The docked 3-D view: the image area around a position of its document as
// a shaded surface whose height is the display brightness. It follows the
// image window's cursor, turns, pans and zooms with keys and drags, and
// saves, copies or prints the picture (one file or a turning sequence).
class TForm3d : public TToolWindowOf<IForm3d>
{
public:
    explicit TForm3d(QWidget* parent = nullptr);

    static TToolWindowSizes& Sizes();
    // Shared by every 3-D window: the anti-aliased picture (key A).
    static bool& View3dAntialias();
    // Shared too: the mesh renderer, else the classic cell renderer (key O).
    static bool& View3dUseMesh();

    THandlePanel* Pan3D;
    QWidget* PanStatus;
    vcl::TLabel* LabStat;
    TXMButton* UpDownLeft;
    TXMButton* UpDownRight;
    vcl::TPopupMenu Pop3d{this};
    vcl::TMenuItem Angle1{this};
    vcl::TMenuItem Step1{this};
    vcl::TMenuItem Palette1{this};
    vcl::TMenuItem PalGray{this};
    vcl::TMenuItem PalNegative{this};
    vcl::TMenuItem PalSep{this};
    vcl::TMenuItem PalColor{this};
    vcl::TMenuItem PalRainbow{this};
    vcl::TMenuItem PalFlame{this};
    vcl::TMenuItem PalJazz{this};
    vcl::TMenuItem PalOpen{this};
    vcl::TMenuItem Sep1{this};
    vcl::TMenuItem SaveToDisk1{this};
    vcl::TMenuItem SaveSequence1{this};
    vcl::TMenuItem CopyToClipboard1{this};
    vcl::TMenuItem Print1{this};
    vcl::TMenuItem Sep2{this};
    vcl::TMenuItem Help1{this};

    TView3dModel Model;

    // IForm3d
    void SetDocument(TAstroDocument* document, bool force) override;
    void View3dFollowCursor(TAstroDocument* document, int32_t x, int32_t y, bool paletteChanged,
                            int32_t key) override;

    void SetCompactFont(bool big);
    // Renders, updates the status and paints.
    void Redraw();
    // The picture only, by the renderer chosen.
    void Render();
    void SetPosition(double x, double y);
    void HandleKey(int32_t key, vcl::TShiftState shift);
    // Drags with screen positions of the cursor.
    void Pan3DMouseDown(vcl::TMouseButton button, QPoint screen);
    void Pan3DMouseMove(QPoint screen);
    void Pan3DMouseUp(vcl::TMouseButton button, QPoint screen);
    void Wheel(int32_t delta, vcl::TShiftState shift);
    void AngleClick();
    void StepClick();
    void PaletteClick(int32_t kind);
    void OpenPaletteClick();
    void SaveToDiskClick();
    void SaveSequenceClick();
    void CopyToClipboardClick();
    void PrintClick();
    // The picture as painted, without the status line.
    QImage Picture() const;

protected:
    void FormCreate() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void ClearContent() override { Redraw(); }
    void TakeActiveDocument(TAstroDocument* active) override { SetDocument(active, true); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    void Paint3D();
    void LayoutStatus();
    void FollowImagePalette();
    TView3dSize ViewSize() const;

    enum class TDrag
    {
        None,
        Rotate,
        Pan,
        Zoom
    };
    TDrag drag_ = TDrag::None;
    QPoint press_;
    double angleAtPress_ = 0, zoomAtPress_ = 0, posXAtPress_ = 0, posYAtPress_ = 0;
};

void InstallView3dWindow();

} // namespace ov

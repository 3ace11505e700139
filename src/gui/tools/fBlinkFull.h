#pragma once

#include "base/TSelRect.h"
#include "base/TickTimer.h"
#include "base/display/TAPalette.h"
#include "base/geometry/TAlignMatrix.h"
#include "documents/DocumentWatch.h"
#include "documents/drawing/TImg32.h"
#include "tools/BlinkFrames.h"
#include "tools/IFormBlinkFull.h"
#include "ui/QKButton.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TMenus.h"
#include "vcl/TTimer.h"

#include <QRadioButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;
class TDragger;
class TImaPanel;
class TNavigatorPanel;

// What the full-screen blink window keeps for the rest of the run.
struct TBlinkFullMemory
{
    int32_t LastBlinkZoom = 0;
    bool BlinkZoomChosen = false;
    // 0 GIF, 1 PNG, 2 MPEG.
    int32_t LastAnimationFormat = 0;
    // The item "60".
    int32_t LastAnimationCompression = 2;
    std::string LastAnimationFolder;
    bool CopyAnnotationsOn = false;
    bool ThumbnailShown = false;
    bool MarksShown = false;
};
TBlinkFullMemory& BlinkFullMemory();

// Set by "Close and keep alignment", read by the blink command: the second
// frame's matrix, which maps its positions onto the first's.
extern bool KeepBlinkAlignment;
extern TAlignMatrix KeptBlinkMatrix;

// Full-screen blink of two or more documents, frame 0 the reference: every
// frame is drawn once into its document's display bitmap (aligned, tinted,
// annotated) and a tick only blits it. Nothing of the images changes; the
// displays are rendered again when the window closes.
class TFormBlinkFull : public vcl::TForm, public IFormBlinkFull
{
public:
    TFormBlinkFull();
    ~TFormBlinkFull() override;

    std::vector<TAstroDocument*> Documents;
    int32_t CentreX = 0;
    int32_t CentreY = 0;
    std::vector<TAlignMatrix> Alignments;
    TSelRect Region;
    bool HasRegion = false;
    TAstroDocument* MarksDocument = nullptr;
    TImg32 FrameSurface{true};
    TImg32 WorkSurface{false};
    TAPalette SavedPalette;
    int32_t ZoomTextTime = 99;
    TPoint PopupPoint;
    TPoint MousePoint;
    int32_t MaxWidth = 0;
    int32_t MaxHeight = 0;
    bool Ready = false;
    bool DisplaysChanged = false;
    bool PaletteChanged = false;
    bool WheelUsed = false;
    bool FullScreen = false;
    // The blink timer's tick counter.
    int32_t TimerTag = 0;

    QWidget PanelTop{this};
    QWidget PanelButtons{&PanelTop};
    TSMyButton ButAlignTrans{&PanelButtons};
    TSMyButton ButAlignFull{&PanelButtons};
    TSMyButton ButAlignMan{&PanelButtons};
    TSMyButton ButFreqP{&PanelButtons};
    TSMyButton ButFreqM{&PanelButtons};
    TSMyButton ButFalseColors{&PanelButtons};
    TSMyButton ButPalette{&PanelButtons};
    TSMyButton ButHelp{&PanelButtons};
    TSMyButton SMyButton5{&PanelButtons};
    QWidget PanelMove{&PanelTop};
    TSMyButton ButUp{&PanelMove};
    TSMyButton ButDown{&PanelMove};
    TSMyButton ButLeft{&PanelMove};
    TSMyButton ButRight{&PanelMove};
    TSMyButton ButRotM{&PanelMove};
    TSMyButton ButRotP{&PanelMove};
    TSMyButton ButScaleP{&PanelMove};
    TSMyButton ButScaleM{&PanelMove};
    TImaPanel* ImPanel;
    TNavigatorPanel* PanThumb;
    QWidget PanelSave{this};
    vcl::TLabel LabSave{&PanelSave};
    QRadioButton RBGif{&PanelSave};
    QRadioButton RBPng{&PanelSave};
    QRadioButton RBMpeg{&PanelSave};
    vcl::TLabel StaticText1{&PanelSave};
    vcl::TComboBox CBCompression{&PanelSave};
    vcl::TCheckBox CBSaveMarks{&PanelSave};
    vcl::TCheckBox CBSaveRectangle{&PanelSave};
    vcl::TButton ButSaveOK{&PanelSave};
    vcl::TButton ButSaveCancel{&PanelSave};
    vcl::TTimer TimerBlink{this};

    vcl::TPopupMenu PMImage{this};
    vcl::TMenuItem MarkPoint1{this};
    vcl::TMenuItem SaveAnimation1{this};
    vcl::TMenuItem Align1{this};
    vcl::TMenuItem AlignShift1{this};
    vcl::TMenuItem AlignRot1{this};
    vcl::TMenuItem AlignAffine1{this};
    vcl::TMenuItem FractionalAlign1{this};
    vcl::TMenuItem AlignReset1{this};
    vcl::TMenuItem Frequency1{this};
    // The presets, in menu order (Tag: the interval).
    std::vector<vcl::TMenuItem*> FreqItems;
    vcl::TMenuItem UserDefined1{this};
    vcl::TMenuItem Zoom1{this};
    vcl::TMenuItem SameZoom1{this};
    // Tag: the zoom index.
    std::vector<vcl::TMenuItem*> ZoomItems;
    vcl::TMenuItem ShowFileNames1{this};
    vcl::TMenuItem CopyAnnotations1{this};
    vcl::TMenuItem Close1{this};
    vcl::TMenuItem CloseKeep1{this};
    vcl::TMenuItem Help1{this};
    vcl::TPopupMenu PMPalette{this};
    vcl::TMenuItem LastPalette1{this};
    vcl::TPopupMenu PopupThumb{this};
    vcl::TMenuItem Thumb100{this};
    vcl::TMenuItem Thumb150{this};
    vcl::TMenuItem Thumb200{this};

    // The save dialogs' answer (tests answer without a dialog): the chosen
    // file, or empty for a cancelled dialog.
    std::function<std::string(TAnimationFormat format, const std::string& folder)> AskAnimationFile;

    // IFormBlinkFull
    void Execute(const std::vector<TAstroDocument*>& documents, double centreX, double centreY) override;
    bool ApplyAlignment() const override { return KeepBlinkAlignment; }
    TAlignMatrix Transform() const override { return KeptBlinkMatrix; }

    TAstroDocument* DocumentAt(int32_t i) const { return Documents[static_cast<size_t>(i)]; }
    int32_t Count() const { return static_cast<int32_t>(Documents.size()); }
    int32_t CurrentIndex() const;
    TAstroDocument* CurrentDocument() const { return DocumentAt(CurrentIndex()); }

    void PrepareFrame(int32_t i);
    void ApplyToAllFrames(int32_t key, vcl::TShiftState shift, int32_t paletteKind,
                          const std::string& paletteFile);
    void CopyAnnotationsTo(int32_t i);
    bool AllFramesGrey() const;
    void DrawMarks();
    void ShowThumbnail(bool visible);
    void DrawThumbnail(bool onlyIfChanged);
    void SetThumbSize(int32_t percent);
    int32_t ThumbSizePercent() const;

    void TimerBlinkTimer();
    void Align(TBlinkAlignKind kind);
    void ResetAlignment();
    void ManualShift(int32_t dx, int32_t dy);
    void ManualTurn(int32_t direction);
    void ManualScale(int32_t direction);
    void SetInterval(int32_t ms);
    void FreqStep(bool faster);
    void UserDefinedInterval();
    void ChoosePalette(int32_t kind, const std::string& file);
    void ToggleFalseColors();
    void ToggleCopyAnnotations();
    void MarkPoint();
    void SaveAnimation();
    void CloseKeepingAlignment();
    void ToggleFullScreen();
    void PaintFrame();
    int32_t CheckedFreqItem() const;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void FormKeyUp(int32_t& key, vcl::TShiftState shift) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<TDocumentWatch> watches_;
    std::unique_ptr<TDragger> dragger_;
    TTickTimer paletteClosed_;
    bool dragIsZoom_ = false;
    QPoint panelTopPress_;
    // A resize the platform refused to run itself: the edge and the
    // geometry and mouse position at its press.
    TBlinkHit manualResize_ = TBlinkHit::Client;
    QRect resizeStart_;
    QPoint resizePress_;
    QPoint saveDragStart_;

    std::vector<std::unique_ptr<vcl::TMenuItem>> ownedItems_;

    vcl::TMenuItem& NewItem();
    void BuildMenus();
    void LayoutBar();
    bool AllOpen() const;
    TAnimationFormat CheckedFormat() const;
    void PBoxMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void PBoxMouseMove(vcl::TShiftState shift, int32_t x, int32_t y);
    void PBoxMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void DrawOverlays();
};

// The full-screen blink window for the blink commands.
void InstallBlinkFullWindow();

} // namespace ov

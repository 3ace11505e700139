/*
 * Blinks two or more open documents in a borderless window with its own zoom, alignment, palette
 * and export. Execute takes the documents and runs the modal loop; FormShow picks the zoom, resets
 * the alignments and starts TimerBlink, whose ticks advance TimerTag, and PaintFrame draws the
 * frame that CurrentIndex derives from that tag. Alignment, false colours and copied annotations
 * are worked into the documents' own display bitmaps, so a change of these is followed by a
 * rebuild and PrepareFrame. DisplaysChanged records this, and FormClose then has the documents
 * rebuild their displays.
 */
#include "tools/fBlinkFull.h"

#include "app/HelpTopics.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/uDragger.h"
#include "tools/BlinkRules.h"
#include "tools/NavigatorPanel.h"
#include "tools/TAsk1f.h"
#include "ui/IMainForm.h"
#include "ui/ScreenScale.h"
#include "ui/TDMFile.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"
#include "vcl/KeyCodes.h"
#include "vcl/KeyState.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"
#include "vcl/TCanvas.h"
#include "vcl/TPaintBox.h"
#include "vcl/UiServices.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <filesystem>

namespace ov {

// Carries the result out of the window: FormShow sets it to false and CloseKeepingAlignment to
// true. KeptBlinkMatrix is not cleared with it, so the matrix counts only while this flag is true.
bool KeepBlinkAlignment = false;
TAlignMatrix KeptBlinkMatrix;

namespace {

constexpr int32_t kBlinkFullHelp = 326;
constexpr int32_t kPanelTopHeight = 36;
// Width of the border at the left, right and bottom that the child panels leave free. Mouse
// presses there reach the form itself, which is what makes resizing by the edges possible.
constexpr int32_t kEdgeStrip = 5;
constexpr int32_t kMinWidth = 652;
constexpr int32_t kMinHeight = 400;

QString QStr(const std::string& text)
{
    return QString::fromStdString(text);
}

// The translated words joined by " + ".
std::string PlusJoined(std::initializer_list<std::string_view> words)
{
    std::string text;
    for (const std::string_view w : words)
        text += (text.empty() ? "" : " + ") + Translate(w);
    return text;
}

QWidget* MainWindowWidget()
{
    return dynamic_cast<QWidget*>(ApplicationMainForm());
}

// The menu gets the address of the item, so the item must outlive it: callers pass either members
// of the form or items from NewItem.
void AddItem(vcl::TMenuItem& parent, vcl::TMenuItem& item, const std::string& caption,
             std::function<void()> run)
{
    item.SetCaption(QStr(caption));
    item.OnClick = [run = std::move(run)](vcl::TComponent*) { run(); };
    parent.Add(&item);
}

} // namespace

TBlinkFullMemory& BlinkFullMemory()
{
    static TBlinkFullMemory memory;
    return memory;
}

TFormBlinkFull::TFormBlinkFull() : vcl::TForm(MainWindowWidget())
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setMinimumSize(kMinWidth, kMinHeight);
    KeyPreview = true;
    HelpContext = kBlinkFullHelp;
    ImPanel = new TImaPanel(this);
    // The navigator is built on the image panel, so ImPanel has to exist first.
    PanThumb = new TNavigatorPanel(ImPanel);
    PanThumb->setVisible(false);
    PanelTop.setAutoFillBackground(true);
    // Mouse events on these child widgets do not go to the form by themselves; the filter lets
    // eventFilter use them to move the window and the save panel. LabSave is included because it
    // covers part of PanelSave.
    PanelTop.installEventFilter(this);
    PanelSave.installEventFilter(this);
    LabSave.installEventFilter(this);
    PanelSave.setVisible(false);
    PanelSave.setAutoFillBackground(true);
    PanelMove.setVisible(false);

    const int32_t s = ScaleByDpi(28);
    int32_t x = 0;
    for (TSMyButton* b : {&ButAlignTrans, &ButAlignFull, &ButAlignMan, &ButFreqP, &ButFreqM, &ButFalseColors,
                          &ButPalette, &ButHelp, &SMyButton5}) {
        b->setGeometry(x, 4, s, s);
        x += s + 2;
    }
    PanelButtons.resize(x, kPanelTopHeight);
    x = 0;
    for (TSMyButton* b :
         {&ButLeft, &ButUp, &ButDown, &ButRight, &ButRotM, &ButRotP, &ButScaleM, &ButScaleP}) {
        b->setGeometry(x, 4, s, s);
        x += s + 2;
    }
    PanelMove.resize(x, kPanelTopHeight);
    // Makes the button a toggle. PrepareFrame reads its Down state, so there is no separate flag
    // for false colours.
    ButFalseColors.SetGroupIndex(1);
    ButFalseColors.SetAllowAllUp(true);

    LabSave.setGeometry(8, 6, ScaleByDpi(200), ScaleByDpi(20));
    // The rows are stacked from here. Without scaling, the radio buttons stand at 30, 52 and 74
    // and leave y at 96; the check boxes follow at 102 and 124, the two buttons at 154, and the
    // panel ends at 188.
    int32_t y = ScaleByDpi(30);
    for (QRadioButton* rb : {&RBGif, &RBPng, &RBMpeg}) {
        rb->setGeometry(12, y, ScaleByDpi(80), ScaleByDpi(20));
        y += ScaleByDpi(22);
    }
    StaticText1.setGeometry(ScaleByDpi(110), ScaleByDpi(30), ScaleByDpi(100), ScaleByDpi(20));
    CBCompression.setGeometry(ScaleByDpi(110), ScaleByDpi(52), ScaleByDpi(80), ScaleByDpi(22));
    for (const std::string_view item : kAnimationCompressionItems)
        CBCompression.AddItem(QStr(std::string(item)));
    CBSaveMarks.setGeometry(12, y + 6, ScaleByDpi(200), ScaleByDpi(20));
    CBSaveRectangle.setGeometry(12, y + 6 + ScaleByDpi(22), ScaleByDpi(200), ScaleByDpi(20));
    y += 6 + 2 * ScaleByDpi(22) + 8;
    ButSaveOK.setGeometry(12, y, ScaleByDpi(90), ScaleByDpi(26));
    ButSaveCancel.setGeometry(ScaleByDpi(110), y, ScaleByDpi(90), ScaleByDpi(26));
    PanelSave.resize(ScaleByDpi(240), y + ScaleByDpi(34));

    TimerBlink.SetEnabled(false);
    TimerBlink.SetInterval(300);
    TimerBlink.OnTimer = [this](vcl::TComponent*) { TimerBlinkTimer(); };

    ImPanel->OnPBoxPaint = [this](vcl::TComponent*) { PaintFrame(); };
    ImPanel->OnPBoxMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                      int32_t px, int32_t py) { PBoxMouseDown(button, shift, px, py); };
    ImPanel->OnPBoxMouseMove = [this](vcl::TComponent*, vcl::TShiftState shift, int32_t px, int32_t py) {
        PBoxMouseMove(shift, px, py);
    };
    ImPanel->OnPBoxMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                    int32_t px, int32_t py) { PBoxMouseUp(button, shift, px, py); };
    PanThumb->OnThumbMenu = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t px,
                                   int32_t py) {
        const QPoint at = PanThumb->mapToGlobal(QPoint(px, py));
        PopupThumb.Popup(at.x(), at.y());
    };
    PanThumb->OnScrolled = [this](vcl::TComponent*) { ImPanel->Invalidate(); };

    ButAlignTrans.OnClick = [this](vcl::TComponent*) { Align(TBlinkAlignKind::Shift); };
    // Holding Ctrl during the click leaves the scale out of the alignment and searches shift and
    // rotation only.
    ButAlignFull.OnClick = [this](vcl::TComponent*) {
        Align(vcl::CtrlPressed() ? TBlinkAlignKind::ShiftRotation : TBlinkAlignKind::Affine);
    };
    ButAlignMan.OnClick = [this](vcl::TComponent*) {
        PanelMove.setVisible(!PanelMove.isVisible());
        LayoutBar();
        ImPanel->Invalidate();
    };
    ButFreqP.OnClick = [this](vcl::TComponent*) { FreqStep(true); };
    ButFreqM.OnClick = [this](vcl::TComponent*) { FreqStep(false); };
    ButFalseColors.OnClick = [this](vcl::TComponent*) { ToggleFalseColors(); };
    ButPalette.OnClick = [this](vcl::TComponent*) {
        // Clicking the button while its menu is open first closes the menu and then arrives here.
        // The mark that PMPalette.OnClose sets keeps this same click from opening the menu again.
        if (paletteClosed_.IsQuickRepeat(&ButPalette)) return;
        const QPoint at = ButPalette.mapToGlobal(QPoint(0, ButPalette.height()));
        PMPalette.Popup(at.x(), at.y());
    };
    PMPalette.OnClose = [this] { paletteClosed_.Start(&ButPalette); };
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kBlinkFullHelp); };
    SMyButton5.OnClick = [this](vcl::TComponent*) { SetModalResult(vcl::mrCancel); };
    ButLeft.OnClick = [this](vcl::TComponent*) { ManualShift(-1, 0); };
    ButRight.OnClick = [this](vcl::TComponent*) { ManualShift(1, 0); };
    ButUp.OnClick = [this](vcl::TComponent*) { ManualShift(0, 1); };
    ButDown.OnClick = [this](vcl::TComponent*) { ManualShift(0, -1); };
    ButRotP.OnClick = [this](vcl::TComponent*) { ManualTurn(1); };
    ButRotM.OnClick = [this](vcl::TComponent*) { ManualTurn(-1); };
    ButScaleP.OnClick = [this](vcl::TComponent*) { ManualScale(1); };
    ButScaleM.OnClick = [this](vcl::TComponent*) { ManualScale(-1); };
    ButSaveOK.OnClick = [this](vcl::TComponent*) { SaveAnimation(); };
    ButSaveCancel.OnClick = [this](vcl::TComponent*) { PanelSave.setVisible(false); };

    // An empty result stands for both a cancelled dialog and a missing file module; SaveAnimation
    // then writes nothing.
    AskAnimationFile = [](TAnimationFormat format, const std::string& folder) -> std::string {
        TDMFile* dm = DMFile();
        if (dm == nullptr) return {};
        if (!dm->ExecuteSave("", std::string(AnimationExtension(format)),
                             std::string(AnimationFilter(format)), folder))
            return {};
        return dm->SaveFileName();
    };
    BuildMenus();
}

TFormBlinkFull::~TFormBlinkFull() = default;

// Creates an item the form owns. Each one is held by pointer, so its address stays valid when the
// vector grows; the handlers, FreqItems and ZoomItems depend on that.
vcl::TMenuItem& TFormBlinkFull::NewItem()
{
    ownedItems_.push_back(std::make_unique<vcl::TMenuItem>(this));
    return *ownedItems_.back();
}

void TFormBlinkFull::BuildMenus()
{
    const auto separator = [this](vcl::TMenuItem& parent) {
        vcl::TMenuItem& item = NewItem();
        item.SetCaption("-");
        parent.Add(&item);
    };
    vcl::TMenuItem& image = PMImage.Items();
    AddItem(image, MarkPoint1, Translate("Mark point"), [this] { MarkPoint(); });
    AddItem(image, SaveAnimation1, Translate("Save animation"), [this] { PanelSave.setVisible(true); });
    separator(image);
    AddItem(image, Align1, Translate("Align"), [] {});
    AddItem(Align1, AlignShift1, Translate("Shift"), [this] { Align(TBlinkAlignKind::Shift); });
    AddItem(Align1, AlignRot1, PlusJoined({"Shift", "Rotation"}),
            [this] { Align(TBlinkAlignKind::ShiftRotation); });
    AddItem(Align1, AlignAffine1, PlusJoined({"Shift", "Rotation", "Scale"}),
            [this] { Align(TBlinkAlignKind::Affine); });
    separator(Align1);
    AddItem(Align1, FractionalAlign1, Translate("Fractional alignment"), [this] {
        // The item does not flip its own check mark, so the handler does, and it copies the new
        // state to the options before the frames are rebuilt with it.
        FractionalAlign1.SetChecked(!FractionalAlign1.Checked());
        GlobalOptions.Image.BlinkFractionalAlign = FractionalAlign1.Checked();
        ApplyToAllFrames(0, {}, 8, "");
        ImPanel->Invalidate();
    });
    AddItem(Align1, AlignReset1, Translate("Reset"), [this] { ResetAlignment(); });
    AddItem(image, Frequency1, Translate("Frequency"), [] {});
    for (size_t i = 0; i < kBlinkFreqPresets.size(); ++i) {
        // The user-defined entry and a separator go in front of the preset with index 7.
        // UserDefined1 is not put into FreqItems, so positions in that list stay equal to
        // positions in the preset table.
        if (i == 7) {
            AddItem(Frequency1, UserDefined1, Translate("User defined"), [this] { UserDefinedInterval(); });
            separator(Frequency1);
        }
        vcl::TMenuItem& item = NewItem();
        // The tag holds the interval in milliseconds. The click handler passes it to SetInterval,
        // which compares the same tag to decide which preset gets the check mark.
        item.Tag = kBlinkFreqPresets[i].Ms;
        FreqItems.push_back(&item);
        AddItem(Frequency1, item, std::string(kBlinkFreqPresets[i].Caption),
                [this, &item] { SetInterval(item.Tag); });
    }
    AddItem(image, Zoom1, Translate("Zoom"), [] {});
    AddItem(Zoom1, SameZoom1, Translate("Same zoom of image"),
            [this] { SameZoom1.SetChecked(!SameZoom1.Checked()); });
    separator(Zoom1);
    for (const TBlinkZoomItem& z : kBlinkZoomItems) {
        vcl::TMenuItem& item = NewItem();
        item.Tag = z.ZoomIndex;
        ZoomItems.push_back(&item);
        AddItem(Zoom1, item, std::string(z.Caption), [this, &item] {
            ImPanel->SetZoom(item.Tag);
            BlinkFullMemory().LastBlinkZoom = item.Tag;
            // Setting the time to zero makes DrawOverlays show the zoom percentage again for a
            // while.
            ZoomTextTime = 0;
            ImPanel->Invalidate();
        });
    }
    AddItem(image, ShowFileNames1, Translate("Show file names"), [this] {
        ShowFileNames1.SetChecked(!ShowFileNames1.Checked());
        ImPanel->Invalidate();
    });
    AddItem(image, CopyAnnotations1, Translate("Copy annotations"), [this] { ToggleCopyAnnotations(); });
    separator(image);
    AddItem(image, Close1, Translate("Close"), [this] { SetModalResult(vcl::mrCancel); });
    AddItem(image, CloseKeep1, Translate("Close and keep alignment"), [this] { CloseKeepingAlignment(); });
    separator(image);
    AddItem(image, Help1, Translate("Help"), [] { ShowHelpContext(kBlinkFullHelp); });

    vcl::TMenuItem& palette = PMPalette.Items();
    struct TPaletteItem
    {
        const char* Caption;
        int32_t Kind;
    };
    // The order is that of the menu, not of the palette numbers, so Rainbow (4) stands before
    // Flame (3). A kind of -1 stands for a separator and never reaches ChoosePalette.
    for (const TPaletteItem p : {TPaletteItem{"Gray", 0}, TPaletteItem{"Negative", 1}, TPaletteItem{"-", -1},
                                 TPaletteItem{"Color", 2}, TPaletteItem{"Rainbow", 4},
                                 TPaletteItem{"Flame", 3}, TPaletteItem{"Jazz", 5}, TPaletteItem{"-", -1}}) {
        if (p.Kind < 0) {
            separator(palette);
            continue;
        }
        const int32_t kind = p.Kind;
        AddItem(palette, NewItem(), Translate(p.Caption), [this, kind] { ChoosePalette(kind, ""); });
    }
    // Kind 7 goes with a file name: ApplyToAllFrames loads the file and does not look at the
    // number unless the name is empty. FormCreate hides this item when there is no last palette.
    AddItem(palette, LastPalette1, "", [this] { ChoosePalette(7, GlobalOptions.Misc.LastPalette); });
    AddItem(palette, NewItem(), Translate("Open"), [this] {
        TDMFile* dm = DMFile();
        const std::string file =
            dm != nullptr ? dm->ExecutePalette(GlobalOptions.PaletteDir()) : std::string();
        if (!file.empty()) ChoosePalette(7, file);
    });

    vcl::TMenuItem& thumb = PopupThumb.Items();
    AddItem(thumb, Thumb100, "100 %", [this] { SetThumbSize(100); });
    AddItem(thumb, Thumb150, "150 %", [this] { SetThumbSize(150); });
    AddItem(thumb, Thumb200, "200 %", [this] { SetThumbSize(200); });
    AddItem(thumb, NewItem(), Translate("Color") + " ...", [this] {
        vcl::TColor color = static_cast<vcl::TColor>(GlobalOptions.Image.ThumbColor);
        if (!vcl::UiServices().ColorDialog(color)) return;
        GlobalOptions.Image.ThumbColor = static_cast<int32_t>(color);
        DrawThumbnail(false);
    });
    separator(thumb);
    AddItem(thumb, NewItem(), Translate("Move"), [this] {
        GlobalOptions.Image.ThumbTopCorner = !GlobalOptions.Image.ThumbTopCorner;
        PanThumb->PlaceThumbnail();
    });
    AddItem(thumb, NewItem(), Translate("Close"), [this] { ShowThumbnail(false); });
}

void TFormBlinkFull::FormCreate()
{
    PrepareLook();
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    ImPanel->Color = 0;
    ImPanel->FrameColor = 0;
    ImPanel->BorderColor = 0;
    SameZoom1.SetChecked(GlobalOptions.Image.SameZoomBlink);
    // Must come before TimerTag is set, because the starting tag is worked out from the interval
    // the timer then has.
    SetInterval(GlobalOptions.Image.BlinkTime);
    TimerTag = BlinkStartTag(static_cast<int32_t>(TimerBlink.Interval()));
    // Format 1 selects PNG and 2 selects MPEG; other values fall back to GIF, so one radio button
    // is checked in each case. FormDestroy stores the number again.
    const TBlinkFullMemory& memory = BlinkFullMemory();
    (memory.LastAnimationFormat == 1   ? RBPng
     : memory.LastAnimationFormat == 2 ? RBMpeg
                                       : RBGif)
        .setChecked(true);
    CBCompression.SetItemIndex(memory.LastAnimationCompression);
    ButAlignTrans.setToolTip(QStr(Translate("Align")));
    ButAlignFull.setToolTip(QStr(PlusJoined({"Align", "Rotate", "Scale"})));
    ButAlignMan.setToolTip(QStr(Translate("Manual alignment")));
    ButFreqP.setToolTip(QStr(Translate("Frequency") + " + "));
    ButFreqM.setToolTip(QStr(Translate("Frequency") + " - "));
    ButFalseColors.setToolTip(QStr(Translate("Alternate colors")));
    ButPalette.setToolTip(QStr(Translate("Palette")));
    ButHelp.setToolTip(QStr(Translate("Help")));
    LabSave.SetText(QStr(Translate("Save animation")));
    RBGif.setText("GIF");
    RBPng.setText("PNG");
    RBMpeg.setText("MPEG");
    StaticText1.SetText(QStr(Translate("Compression")));
    CBSaveMarks.SetText(QStr(Translate("Orientation marks")));
    CBSaveRectangle.SetText(QStr(Translate("Selected region")));
    ButSaveOK.SetText(QStr(Translate("Save")));
    ButSaveCancel.SetText(QStr(Translate("Cancel")));
    const std::string& last = GlobalOptions.Misc.LastPalette;
    LastPalette1.SetVisible(!last.empty());
    if (!last.empty()) LastPalette1.SetCaption(QStr(std::filesystem::path(last).filename().string()));
    Thumb100.SetChecked(true);
    Thumb150.SetChecked(false);
    Thumb200.SetChecked(false);
}

// Sets one watch per document in the same order, so that index i means the same document in both
// lists. With fewer than two documents there is nothing to blink and the window is not shown.
void TFormBlinkFull::Execute(const std::vector<TAstroDocument*>& documents, double centreX, double centreY)
{
    Documents = documents;
    CentreX = RoundClamped(centreX);
    CentreY = RoundClamped(centreY);
    watches_.clear();
    for (TAstroDocument* d : Documents)
        watches_.emplace_back(d);
    if (Count() < 2) return;
    ShowModal();
}

bool TFormBlinkFull::AllOpen() const
{
    return std::all_of(watches_.begin(), watches_.end(),
                       [](const TDocumentWatch& w) { return w.StillOpen(); });
}

// Prepares one showing. The order matters: the window gets its size first, the zoom is chosen from
// that size, and the timer starts only when the alignments and menu states are in place.
void TFormBlinkFull::FormShow()
{
    FillMainMonitor();
    FullScreen = true;
    TAstroDocument* first = DocumentAt(0);
    HasRegion = false;
    // A fallback only: HasRegion stays false unless a document has a selection of kind 1. The
    // first such document supplies the region, and without one the "Selected region" box is
    // disabled.
    Region = first->SelRect;
    for (TAstroDocument* d : Documents)
        if (d->SelectionKind == 1) {
            Region = d->SelRect;
            HasRegion = true;
            break;
        }
    // The first document with astrometry supplies orientation marks for those that have none. If
    // there is none at all, the marks box is disabled.
    MarksDocument = nullptr;
    for (TAstroDocument* d : Documents)
        if (d->HasAstrometry()) {
            MarksDocument = d;
            break;
        }
    CBSaveMarks.setEnabled(MarksDocument != nullptr);

    // The zoom of the first document is taken on the first showing, or each time when "Same zoom
    // of image" is checked. Otherwise the zoom last used for blinking is kept.
    TBlinkFullMemory& memory = BlinkFullMemory();
    if (!memory.BlinkZoomChosen || SameZoom1.Checked())
        memory.LastBlinkZoom = first->View != nullptr ? first->ZoomLevel() : 0;
    memory.BlinkZoomChosen = true;
    const QRect screen = geometry();
    const int32_t w0 = first->Width();
    const int32_t h0 = first->Height();
    memory.LastBlinkZoom = BlinkOpeningZoom(memory.LastBlinkZoom, FullScreen, w0, h0, screen.width(),
                                            screen.height(), kPanelTopHeight);
    ImPanel->UpdateColors();
    ImPanel->SetImageSizeAndZoom(w0, h0, memory.LastBlinkZoom);
    // The space left for the picture, as resizeEvent hands it to ImPanel. With the 5 pixel strip,
    // a 1920 by 1080 screen gives 1920 - 10 = 1910 by 1080 - 36 - 5 = 1039.
    const int32_t areaW = screen.width() - 2 * PanelTop.x();
    const int32_t areaH = screen.height() - kPanelTopHeight - PanelTop.x();
    if (memory.LastBlinkZoom < 0 && ImPanel->FitsInsideZoomedOut(areaW, areaH))
        ImPanel->ZoomToFitSize(areaW, areaH, false);
    ImPanel->CenterOn(CentreX, CentreY, w0, h0, false);

    SavedPalette = first->Image->Visu.Palette;
    // PaintFrame draws nothing before this is set, and FormDestroy stores the zoom only while it
    // is set.
    Ready = true;
    // One fresh matrix per document. Entry 0 belongs to the reference frame and is not changed by
    // the alignment methods.
    Alignments.assign(Documents.size(), TAlignMatrix{});
    // Manual alignment and keeping the result both work on Alignments[1] alone, so they are
    // offered only for a pair.
    ButAlignMan.setVisible(Count() == 2);
    CloseKeep1.SetEnabled(Count() == 2);
    KeepBlinkAlignment = false;
    ShowFileNames1.SetChecked(GlobalOptions.Image.BlinkShowFilenames);
    FractionalAlign1.SetChecked(GlobalOptions.Image.BlinkFractionalAlign);
    CopyAnnotations1.SetChecked(memory.CopyAnnotationsOn);
    CopyAnnotations1.SetEnabled(first->HasAnnotations());
    CBSaveRectangle.setEnabled(HasRegion);
    TimerBlink.SetEnabled(true);
    if (memory.ThumbnailShown) ShowThumbnail(true);
}

// Undoes what the blink did to the shown pictures. Documents closed meanwhile are skipped; the
// palette is put back only if it was changed here, and CropMarks goes off before the rebuild so
// that the new display has none.
void TFormBlinkFull::FormClose(vcl::TCloseAction&)
{
    TimerBlink.SetEnabled(false);
    dragger_.reset();
    if (DisplaysChanged) {
        for (size_t i = 0; i < Documents.size(); ++i) {
            if (!watches_[i].StillOpen()) continue;
            TAstroDocument* d = Documents[i];
            if (PaletteChanged) d->Image->Visu.Palette = SavedPalette;
            d->CropMarks = false;
            d->UpdateDisplay();
        }
    }
    if (!Documents.empty() && watches_[0].StillOpen())
        BlinkFullMemory().MarksShown = DocumentAt(0)->PointCount() > 0;
}

// Writes the settings back for the next window. Ready is false if the window was never shown or a
// document vanished, and then the remembered zoom is left as it was.
void TFormBlinkFull::FormDestroy()
{
    GlobalOptions.Image.BlinkTime = static_cast<int32_t>(TimerBlink.Interval());
    GlobalOptions.Image.BlinkShowFilenames = ShowFileNames1.Checked();
    TBlinkFullMemory& memory = BlinkFullMemory();
    if (Ready) memory.LastBlinkZoom = ImPanel->ZoomIndex;
    memory.LastAnimationFormat = static_cast<int32_t>(CheckedFormat());
    memory.LastAnimationCompression = CBCompression.ItemIndex();
    memory.ThumbnailShown = PanThumb->isVisible();
}

// The frame on view is not stored but follows from TimerTag, so pausing or stepping means holding
// or changing that tag.
int32_t TFormBlinkFull::CurrentIndex() const
{
    return BlinkFrameIndex(TimerTag, Count());
}

void TFormBlinkFull::TimerBlinkTimer()
{
    // A document closed by a script or the remote link ends the blink.
    if (!AllOpen()) {
        // Ready goes off first, so that paint events still to come do not reach for the closed
        // document.
        TimerBlink.SetEnabled(false);
        Ready = false;
        SetModalResult(vcl::mrCancel);
        return;
    }
    // The frame stands still while the save panel is open; the tag is not advanced, so the blink
    // goes on from the same place.
    if (PanelSave.isVisible()) return;
    ++TimerTag;
    if (BlinkTickPaints(TimerTag)) ImPanel->Invalidate();
}

// Values below 1 become 1, since a negative number cast to unsigned would give a huge interval. A
// preset is checked only on an exact match, so an interval between two presets leaves all of them
// unchecked.
void TFormBlinkFull::SetInterval(int32_t ms)
{
    TimerBlink.SetInterval(static_cast<uint32_t>(std::max(ms, 1)));
    for (vcl::TMenuItem* item : FreqItems)
        item->SetChecked(item->Tag == ms);
    UserDefined1.SetChecked(false);
}

int32_t TFormBlinkFull::CheckedFreqItem() const
{
    for (size_t i = 0; i < FreqItems.size(); ++i)
        if (FreqItems[i]->Checked()) return static_cast<int32_t>(i);
    return -1;
}

void TFormBlinkFull::FreqStep(bool faster)
{
    SetInterval(BlinkFreqStep(static_cast<int32_t>(TimerBlink.Interval()), faster));
}

void TFormBlinkFull::UserDefinedInterval()
{
    TAsk1f* ask = Ask1f();
    if (ask == nullptr) return;
    ask->Setup(Translate("Interval"), "s", 0.1, 10, 2, 0.01, true, true, 0);
    if (ask->ShowModal() != vcl::mrOk) return;
    // SetInterval has to come first because it clears the user-defined mark and may check a preset
    // with the same time. Both are then corrected, so that only "User defined" is checked.
    SetInterval(BlinkUserInterval(ask->Value));
    for (vcl::TMenuItem* item : FreqItems)
        item->SetChecked(false);
    UserDefined1.SetChecked(true);
}

// ---- Frames ----

void TFormBlinkFull::PrepareFrame(int32_t i)
{
    // Works on the bitmap that the document itself displays. Callers therefore let the document
    // rebuild it first; a second run on the same bitmap would move pixels that are already
    // aligned.
    vcl::TBitmap* bitmap = DocumentAt(i)->DisplayBitmap();
    if (bitmap == nullptr) return;
    TBlinkFrameLook look;
    look.Fractional = FractionalAlign1.Checked();
    look.FalseColors = ButFalseColors.Down();
    look.Sse = GlobalOptions.Misc.PermitSSE;
    const TAstroDocument* first = DocumentAt(0);
    if (PrepareBlinkFrame(*bitmap, i, Count(), Alignments[static_cast<size_t>(i)], first->Width(),
                          first->Height(), look, FrameSurface, WorkSurface))
        DisplaysChanged = true;
    // Comes after the alignment, so the annotations of the first document are drawn onto the
    // aligned frame and are not moved along with it.
    if (BlinkFullMemory().CopyAnnotationsOn) CopyAnnotationsTo(i);
}

// Does one of four things to each document, then prepares its frame again. A nonzero key steps the
// display range and ignores the palette arguments; otherwise kind 8 only rebuilds the display, a
// file name loads that palette, and the rest sets paletteKind. So (0, {}, 8, "") is a plain
// refresh, and (0, {}, 1, "") makes all frames negative.
void TFormBlinkFull::ApplyToAllFrames(int32_t key, vcl::TShiftState shift, int32_t paletteKind,
                                      const std::string& paletteFile)
{
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TAstroDocument* d = DocumentAt(i);
        d->CropMarks = false;
        if (key != 0)
            d->StepDisplayRange(key, shift);
        else if (paletteKind == 8)
            d->UpdateDisplay();
        else if (!paletteFile.empty())
            d->LoadPalette(paletteFile);
        else
            d->SetPalette(paletteKind, 0);
        PrepareFrame(i);
    }
    DrawThumbnail(false);
}

// Draws the first document's annotations onto frame i, or onto all the others when i is -1. Frame
// 0 is not drawn on, as the annotations are its own.
void TFormBlinkFull::CopyAnnotationsTo(int32_t i)
{
    const TAstroDocument* first = DocumentAt(0);
    if (!first->HasAnnotations()) return;
    for (int32_t j = 1; j < Count(); ++j) {
        if (i >= 0 && j != i) continue;
        vcl::TBitmap* bitmap = DocumentAt(j)->DisplayBitmap();
        if (bitmap == nullptr) continue;
        TAnnParams params;
        DocumentAt(j)->GetAnnParams(params);
        DrawAnnotationList(*first->Annotations, *bitmap, params);
    }
    DisplaysChanged = true;
}

// One colour image, one annotated document or one coloured palette is enough to make this false.
// SaveAnimation passes the answer on to the writer.
bool TFormBlinkFull::AllFramesGrey() const
{
    return std::all_of(Documents.begin(), Documents.end(), [](const TAstroDocument* d) {
        const int32_t kind = d->PaletteKind();
        return !d->IsColor() && !d->HasAnnotations() && (kind == 0 || kind == 1 || kind == 6);
    });
}

// Searches the match of each further frame against frame 0. A frame without a match is skipped and
// keeps its picture, while the others are still aligned.
void TFormBlinkFull::Align(TBlinkAlignKind kind)
{
    if (Count() < 2) return;
    TAstroDocument* first = DocumentAt(0);
    for (int32_t i = 1; i < Count(); ++i) {
        if (!FindBlinkAlignment(kind, *first->Image, *DocumentAt(i)->Image,
                                Alignments[static_cast<size_t>(i)]))
            continue;
        DocumentAt(i)->UpdateDisplay();
        PrepareFrame(i);
    }
    ImPanel->Invalidate();
}

void TFormBlinkFull::ResetAlignment()
{
    for (size_t i = 1; i < Alignments.size(); ++i)
        Alignments[i].SetIdentity();
    // The frames still contain the old alignment, so resetting the matrices alone would change
    // nothing on screen; they have to be rebuilt too.
    ApplyToAllFrames(0, {}, 8, "");
    ImPanel->Invalidate();
}

// Moves the second of two frames by a step that depends on the modifier keys and the zoom. If the
// step comes out as zero in both directions, the rebuild is skipped.
void TFormBlinkFull::ManualShift(int32_t dx, int32_t dy)
{
    if (Count() != 2) return;
    const double f = vcl::ModifierStepFactor();
    const int32_t percent = ImPanel->GetZoomPercent();
    const double sx = BlinkManualShift(dx, f, percent);
    const double sy = BlinkManualShift(dy, f, percent);
    if (sx == 0 && sy == 0) return;
    Alignments[1].AddTranslation(sx, sy);
    DocumentAt(1)->UpdateDisplay();
    PrepareFrame(1);
    ImPanel->Invalidate();
}

void TFormBlinkFull::ManualTurn(int32_t direction)
{
    if (Count() != 2) return;
    TAstroDocument* second = DocumentAt(1);
    const int32_t side = BlinkManualSide(second->Width(), second->Height());
    // The step depends on the image size as well as on the modifier keys. Turning about the centre
    // keeps the frame in place, where a turn about a corner would also shift it.
    Alignments[1].RotateAboutCenter(BlinkManualAngle(direction, vcl::ModifierStepFactor(), side),
                                    second->Width(), second->Height());
    second->UpdateDisplay();
    PrepareFrame(1);
    ImPanel->Invalidate();
}

// Works like ManualTurn, with a scale step in place of an angle; it too is added to what
// Alignments[1] already holds.
void TFormBlinkFull::ManualScale(int32_t direction)
{
    if (Count() != 2) return;
    TAstroDocument* second = DocumentAt(1);
    const int32_t side = BlinkManualSide(second->Width(), second->Height());
    Alignments[1].ZoomAboutCenter(BlinkManualScale(direction, vcl::ModifierStepFactor(), side),
                                  second->Width(), second->Height());
    second->UpdateDisplay();
    PrepareFrame(1);
    ImPanel->Invalidate();
}

void TFormBlinkFull::ChoosePalette(int32_t kind, const std::string& file)
{
    // FormClose restores the palette only when this is set; DisplaysChanged makes it rebuild the
    // displays at all.
    PaletteChanged = true;
    DisplaysChanged = true;
    ApplyToAllFrames(0, {}, kind, file);
    ImPanel->Invalidate();
}

// The button has already changed its Down state when this runs, so a refresh of all frames is
// enough.
void TFormBlinkFull::ToggleFalseColors()
{
    ApplyToAllFrames(0, {}, 8, "");
    ImPanel->Invalidate();
}

void TFormBlinkFull::ToggleCopyAnnotations()
{
    TBlinkFullMemory& memory = BlinkFullMemory();
    memory.CopyAnnotationsOn = !memory.CopyAnnotationsOn;
    CopyAnnotations1.SetChecked(memory.CopyAnnotationsOn);
    // Switching on can draw over the present bitmaps. Switching off needs a full rebuild, because
    // drawn annotations cannot be lifted from the pixels again.
    if (memory.CopyAnnotationsOn)
        CopyAnnotationsTo(-1);
    else
        ApplyToAllFrames(0, {}, 8, "");
    ImPanel->Invalidate();
}

// Works as a toggle in each document on its own: a point within the radius is removed, otherwise
// one is added. The radius is adjusted to the zoom.
void TFormBlinkFull::MarkPoint()
{
    BlinkFullMemory().MarksShown = true;
    const int32_t r = ImPanel->ZoomAdjustedSize(4);
    for (TAstroDocument* d : Documents)
        if (!d->RemovePointNear(PopupPoint.x, PopupPoint.y, r)) d->SelectPoint(PopupPoint.x, PopupPoint.y);
    DrawMarks();
}

void TFormBlinkFull::DrawMarks()
{
    TAstroDocument* first = DocumentAt(0);
    if (first->PointCount() == 0) return;
    vcl::TCanvas& canvas = ImPanel->PBox->Canvas();
    for (int32_t n = 0; n < first->PointCount(); ++n) {
        int32_t px = 0;
        int32_t py = 0;
        if (!first->GetPointPixel(n, px, py)) continue;
        const TPoint p = ImPanel->ImageToScreen(px, py);
        for (const TBlinkStroke& s : BlinkMarkStrokes(p.x, p.y, ImPanel->GetZoomPercent(), height())) {
            // The stroke colour has red in the high byte and TColor has it in the low byte, so the
            // two are swapped: 0xFF8000 becomes 0x0080FF.
            canvas.Pen.Color =
                vcl::TColor((s.Color >> 16 & 0xFF) | (s.Color & 0xFF00) | (s.Color & 0xFF) << 16);
            canvas.MoveTo(s.X1, s.Y1);
            canvas.LineTo(s.X2, s.Y2);
        }
    }
    ImPanel->PBox->update();
}

// ---- Painting ----

void TFormBlinkFull::PaintFrame()
{
    // Paint events can arrive before FormShow is done or after a document has been closed; both
    // cases draw nothing.
    if (!Ready || !AllOpen()) return;
    const int32_t i = CurrentIndex();
    TAstroDocument* d = DocumentAt(i);
    const vcl::TBitmap* bitmap = d->DisplayBitmap();
    const vcl::TBitmap* first = DocumentAt(0)->DisplayBitmap();
    if (bitmap == nullptr || first == nullptr) return;
    // The difference in height from the first frame, so that frames of unequal height can be lined
    // up: 1040 rows against 1000 give 40. The first frame itself gets 0.
    const int32_t dh = i >= 1 ? bitmap->Height() - first->Height() : 0;
    ImPanel->PaintBitmap(*bitmap, d->HalfSizeBitmap(), dh);
    // From here on things are drawn over the picture, so the region, the marks and the texts must
    // follow PaintBitmap or they would be covered.
    if (HasRegion) ImPanel->DrawSelection(Region.X1, Region.Y1, Region.X2, Region.Y2, false, false);
    if (BlinkFullMemory().MarksShown) DrawMarks();
    DrawOverlays();
    DrawThumbnail(true);
}

void TFormBlinkFull::DrawOverlays()
{
    vcl::TCanvas& canvas = ImPanel->PBox->Canvas();
    // The text colour depends on whether the first document is shown in negative, so that it
    // stands out from the background.
    const uint32_t rgb = BlinkOverlayColor(DocumentAt(0)->PaletteKind() == 1);
    canvas.Font.Color = vcl::TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
    canvas.Font.Size = 14;
    canvas.Font.Bold = true;
    canvas.Brush.Style = vcl::bsClear;
    const int32_t m = ScaleByDpi(10);
    const int32_t w = ImPanel->PBoxWidth;
    if (ShowFileNames1.Checked()) {
        const QString text =
            QStr(BlinkFileNameOverlay(CurrentIndex(), Count(), CurrentDocument()->GetFileName()));
        canvas.TextOut((w - canvas.TextWidth(text)) / 2, m, text);
    }
    if (PanelMove.isVisible() && Count() >= 2) {
        const TAlignMatrix& a = Alignments[1];
        const TAstroDocument* second = DocumentAt(1);
        const std::string text = a.ShiftXText(second->Width(), second->Height()) + "  " +
                                 a.ShiftYText(second->Width(), second->Height()) + "   " +
                                 a.AngleText(false) + "  " + a.ScaleText(false);
        canvas.TextOut(m, m, QStr(text));
    }
    if (ZoomTextTime < kBlinkZoomTextMs && w > 500) {
        // The time is counted in paintings, not by a clock: each one adds the blink interval, so
        // at 300 ms five paintings count as 1500 ms. Zooming sets the count back to zero.
        ZoomTextTime += static_cast<int32_t>(TimerBlink.Interval());
        const QString text = QString::number(ImPanel->GetZoomPercent()) + " %";
        canvas.TextOut(w - 2 * m - canvas.TextWidth(text), m, text);
    }
    ImPanel->PBox->update();
}

// ---- Thumbnail ----

void TFormBlinkFull::ShowThumbnail(bool visible)
{
    // The picture and its size are set on each call, also when hiding. The size comes from the
    // checked menu item, through ThumbSizePercent.
    const TAstroDocument* first = DocumentAt(0);
    PanThumb->SetPicture(first->Width(), first->Height(), first->DisplayBitmap());
    PanThumb->SizeThumbnail(ThumbSizePercent());
    PanThumb->PlaceThumbnail();
    PanThumb->setVisible(visible);
    if (visible) PanThumb->raise();
}

void TFormBlinkFull::DrawThumbnail(bool onlyIfChanged)
{
    if (!PanThumb->isVisible()) return;
    PanThumb->Draw(onlyIfChanged);
}

void TFormBlinkFull::SetThumbSize(int32_t percent)
{
    // Less than 150 counts as 100 and more as 200, so one of the three items is checked for
    // whatever value comes in. ThumbSizePercent reads the size back from these marks.
    Thumb100.SetChecked(percent < 150);
    Thumb150.SetChecked(percent == 150);
    Thumb200.SetChecked(percent > 150);
    PanThumb->SizeThumbnail(percent);
    GlobalOptions.Image.ThumbSize = percent;
    DrawThumbnail(false);
}

int32_t TFormBlinkFull::ThumbSizePercent() const
{
    if (Thumb200.Checked()) return 200;
    if (Thumb150.Checked()) return 150;
    return 100;
}

// ---- Keys and mouse ----

void TFormBlinkFull::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    using namespace vcl;
    // A vanished document: the next tick closes the window.
    if (!AllOpen()) return;
    // With Ctrl held, the keys that change the region and Ctrl+A are dealt with here and go no
    // further. Other Ctrl combinations fall through to the switch below, where Ctrl+F3 has its own
    // meaning.
    if (shift.Contains(ssCtrl)) {
        if (BlinkRegionKey(Region, key)) {
            ImPanel->Invalidate();
            return;
        }
        if (key == 'A') {
            ToggleCopyAnnotations();
            return;
        }
    }
    bool zoomKey = false;
    const TAstroDocument* current = CurrentDocument();
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
        ApplyToAllFrames(key, shift, 0, "");
        ImPanel->Invalidate();
        break;
    case VK_LEFT:
        ImPanel->ScrollToImagePos(std::max(ImPanel->OffsetX - 2, 0), ImPanel->OffsetY, false, false);
        break;
    case VK_UP:
        ImPanel->ScrollToImagePos(ImPanel->OffsetX, std::max(ImPanel->OffsetY - 2, 0), false, false);
        break;
    case VK_RIGHT: {
        // The scroll position at which the right edge of the image meets that of the panel. An
        // image 3000 wide in a panel of 1000 pixels at scale 0.5 shows 2000 columns, so the limit
        // is 1000; it is 0 when the whole width fits.
        const int32_t limit =
            std::max(current->Width() - RoundClamped(ImPanel->PBoxWidth / ImPanel->GetScale()), 0);
        ImPanel->ScrollToImagePos(std::min(ImPanel->OffsetX + 2, limit), ImPanel->OffsetY, false, false);
        break;
    }
    case VK_DOWN: {
        const int32_t limit =
            std::max(current->Height() - RoundClamped(ImPanel->PBoxHeight / ImPanel->GetScale()), 0);
        ImPanel->ScrollToImagePos(ImPanel->OffsetX, std::min(ImPanel->OffsetY + 2, limit), false, false);
        break;
    }
    case '4':
    case VK_NUMPAD0 + 4:
        // Stops the blink and sets the tag back so that the increment in TimerBlinkTimer lands on
        // the previous frame. Going through the tick keeps its check for closed documents.
        TimerBlink.SetEnabled(false);
        TimerTag = BlinkStepBackTag(TimerTag, Count());
        TimerBlinkTimer();
        break;
    case '5':
    case VK_NUMPAD0 + 5:
        TimerBlink.SetEnabled(!TimerBlink.Enabled());
        break;
    case '6':
    case VK_NUMPAD0 + 6:
        TimerBlink.SetEnabled(false);
        TimerBlinkTimer();
        break;
    case 'F':
        ImPanel->ZoomToFit();
        zoomKey = true;
        break;
    case 'G':
        ImPanel->ZoomToFill();
        zoomKey = true;
        break;
    case 'R':
    case VK_NUMPAD0:
        ImPanel->SetZoom(0);
        zoomKey = true;
        break;
    case VK_MULTIPLY:
        if (!ImPanel->ZoomFitOrActual()) ImPanel->SetZoom(0);
        zoomKey = true;
        break;
    case VK_ADD:
    case VK_OEM_PLUS:
        ImPanel->ZoomIn(shift.Contains(ssShift));
        zoomKey = true;
        break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        ImPanel->ZoomOut(shift.Contains(ssShift));
        zoomKey = true;
        break;
    case VK_APPS: {
        const QPoint at = mapToGlobal(QPoint(width() / 2 - 50, height() / 2 - 100));
        PMImage.Popup(at.x(), at.y());
        break;
    }
    case VK_F1 + 1:
        Align(TBlinkAlignKind::Shift);
        break;
    case VK_F1 + 2:
        // This is F3, and Ctrl leaves the scale out just as it does on the button. F4 below
        // searches the full alignment whatever the modifiers.
        Align(shift.Contains(ssCtrl) ? TBlinkAlignKind::ShiftRotation : TBlinkAlignKind::Affine);
        break;
    case VK_F1 + 3:
        Align(TBlinkAlignKind::Affine);
        break;
    case VK_F1 + 8:
        ShowFileNames1.SetChecked(!ShowFileNames1.Checked());
        ImPanel->Invalidate();
        break;
    case VK_F1 + 10:
        ChoosePalette(0, "");
        break;
    case VK_F1 + 11:
        ChoosePalette(1, "");
        break;
    default:
        break;
    }
    if (zoomKey) {
        ZoomTextTime = 0;
        ImPanel->Invalidate();
    }
    // The letters below act only without Ctrl and Shift, so Ctrl+A does not also move the
    // thumbnail.
    if (shift.Contains(ssCtrl) || shift.Contains(ssShift)) return;
    switch (key) {
    case 'Z':
        ShowThumbnail(!PanThumb->isVisible());
        break;
    case 'A':
        // The first press only brings the thumbnail up; with it already on view, each press moves
        // it to the other corner.
        if (PanThumb->isVisible()) GlobalOptions.Image.ThumbTopCorner = !GlobalOptions.Image.ThumbTopCorner;
        ShowThumbnail(true);
        break;
    case 'P':
        // The menu marks the point where it was opened; the key has no such point and takes the
        // last mouse position that PBoxMouseMove noted.
        PopupPoint = MousePoint;
        MarkPoint();
        ImPanel->Invalidate();
        break;
    default:
        break;
    }
}

void TFormBlinkFull::FormKeyUp(int32_t& key, vcl::TShiftState)
{
    // With the save panel closed, both Escape and Space end the blink. With it open, Space does
    // nothing here, and Escape hides the panel only if the focus is on one of its two buttons or
    // the compression box.
    if (key != vcl::VK_ESCAPE && key != vcl::VK_SPACE) return;
    if (!PanelSave.isVisible()) {
        SetModalResult(vcl::mrCancel);
        return;
    }
    QWidget* focus = focusWidget();
    if (key == vcl::VK_ESCAPE && (focus == &ButSaveOK || focus == &ButSaveCancel || focus == &CBCompression))
        PanelSave.setVisible(false);
}

void TFormBlinkFull::PBoxMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    // One drag at a time: a second button pressed during a drag is ignored.
    if (dragger_) return;
    dragIsZoom_ = button == vcl::mbMiddle;
    // Cleared at the press, so that the release can tell a plain middle click from a wheel turned
    // with the button held down.
    if (dragIsZoom_) WheelUsed = false;
    dragger_ = CreateDragger(dragIsZoom_ ? kDraggerZoom : kDraggerPan);
    dragger_->Begin(ImPanel, nullptr, x, y, shift);
}

void TFormBlinkFull::PBoxMouseMove(vcl::TShiftState shift, int32_t x, int32_t y)
{
    // Noted on each move, with or without a drag, because the P key marks this place.
    MousePoint = {x, y};
    if (!dragger_) return;
    dragger_->Move(x, y, shift);
    if (dragIsZoom_) ZoomTextTime = 0;
    ImPanel->Invalidate();
}

void TFormBlinkFull::PBoxMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    if (!dragger_) return;
    dragger_->Finish(x, y, shift, button);
    // Both answers are needed after the drag is over, so they are read before the dragger is
    // destroyed.
    const bool click = dragger_->IsClick();
    const bool zoom = dragIsZoom_;
    dragger_.reset();
    if (!zoom && click && button == vcl::mbRight) {
        PopupPoint = {x, y};
        const QPoint at = QCursor::pos();
        PMImage.Popup(at.x(), at.y());
    } else if (zoom && click && !WheelUsed) {
        // A middle click without movement and without a wheel turn switches the thumbnail. Had the
        // wheel been turned, the button served as Shift or belonged to the zoom.
        ShowThumbnail(!PanThumb->isVisible());
    }
}

void TFormBlinkFull::wheelEvent(QWheelEvent* event)
{
    vcl::TShiftState shift = vcl::ShiftStateOf(event->modifiers(), event->buttons());
    const bool up = event->angleDelta().y() > 0;
    if (GlobalOptions.WheelZooms(shift)) {
        if (up)
            ImPanel->ZoomIn(false);
        else
            ImPanel->ZoomOut(false);
        ZoomTextTime = 0;
        ImPanel->Invalidate();
    } else {
        // Where the wheel does not zoom, a turn is treated as a paging key, with the middle button
        // counting as Shift. In wheel zoom mode Ctrl is removed, so that FormKeyDown does not take
        // the turn for a Ctrl combination.
        if (shift.Contains(vcl::ssMiddle)) shift.Include(vcl::ssShift);
        if (GlobalOptions.WheelZoomMode) shift.Exclude(vcl::ssCtrl);
        int32_t key = up ? vcl::VK_PRIOR : vcl::VK_NEXT;
        FormKeyDown(key, shift);
    }
    WheelUsed = true;
    event->accept();
}

// ---- The borderless frame ----

void TFormBlinkFull::LayoutBar()
{
    // Centres the two panels as a group with a gap of 12. For a bar of 1000, buttons of 270 and a
    // move panel of 240, the buttons start at 491 and the move panel at 239, which leaves 239 free
    // on both sides. In a maximized window the move panel is left out of the sum, so the buttons
    // stay where they are.
    const int32_t w = PanelMove.isVisible() && !isMaximized() ? PanelMove.width() : 0;
    PanelButtons.move((PanelTop.width() + w - PanelButtons.width() + 12) / 2, 0);
    PanelMove.move(PanelButtons.x() - PanelMove.width() - 12, 0);
}

void TFormBlinkFull::resizeEvent(QResizeEvent* event)
{
    vcl::TForm::resizeEvent(event);
    PanelTop.setGeometry(kEdgeStrip, 0, width() - 2 * kEdgeStrip, kPanelTopHeight);
    ImPanel->setGeometry(kEdgeStrip, kPanelTopHeight, width() - 2 * kEdgeStrip,
                         height() - kPanelTopHeight - kEdgeStrip);
    PanelSave.move((width() - PanelSave.width()) / 2, (height() - PanelSave.height()) / 2);
    // The largest size seen so far. ToggleFullScreen uses it to recognise a full-size window and
    // to work out the smaller one.
    MaxWidth = std::max(MaxWidth, width());
    MaxHeight = std::max(MaxHeight, height());
    LayoutBar();
    if (PanThumb->isVisible()) PanThumb->PlaceThumbnail();
}

void TFormBlinkFull::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The strips are black in full screen, to merge with the background, and take the colour of
    // the top bar otherwise, so that they look like a window frame.
    const QColor strip = FullScreen ? QColor(Qt::black) : PanelTop.palette().color(QPalette::Window);
    painter.fillRect(0, 0, kEdgeStrip, height(), strip);
    painter.fillRect(width() - kEdgeStrip, 0, kEdgeStrip, height(), strip);
    painter.fillRect(0, height() - kEdgeStrip, width(), kEdgeStrip, strip);
}

namespace {

// Turns the hit into the edges that move with the mouse; a corner gives two. Client gives none,
// and there is no case for the top edge alone.
Qt::Edges EdgesOf(TBlinkHit hit)
{
    switch (hit) {
    case TBlinkHit::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case TBlinkHit::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case TBlinkHit::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case TBlinkHit::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case TBlinkHit::Left:
        return Qt::LeftEdge;
    case TBlinkHit::Bottom:
        return Qt::BottomEdge;
    case TBlinkHit::Right:
        return Qt::RightEdge;
    default:
        return {};
    }
}

} // namespace

void TFormBlinkFull::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const TBlinkHit hit = BlinkHitTest(p.x(), p.y(), width(), height());
    if (hit == TBlinkHit::Client || event->button() != Qt::LeftButton) {
        vcl::TForm::mousePressEvent(event);
        return;
    }
    // Some platforms refuse a system resize: then the window follows the
    // mouse itself.
    if (windowHandle() != nullptr && windowHandle()->startSystemResize(EdgesOf(hit))) return;
    // A value other than Client means that a resize by hand is under way. The geometry and the
    // mouse position at the press are kept, and each move is measured from them, not from the move
    // before.
    manualResize_ = hit;
    resizeStart_ = geometry();
    resizePress_ = event->globalPosition().toPoint();
}

void TFormBlinkFull::mouseMoveEvent(QMouseEvent* event)
{
    if (manualResize_ == TBlinkHit::Client) {
        vcl::TForm::mouseMoveEvent(event);
        return;
    }
    const QPoint d = event->globalPosition().toPoint() - resizePress_;
    QRect r = resizeStart_;
    const Qt::Edges edges = EdgesOf(manualResize_);
    // The edge being dragged stops at the minimum size while the opposite one stays put. With left
    // 100, right 900 and a pull of 400, left becomes min(500, 900 - 652) = 248.
    if (edges & Qt::LeftEdge) r.setLeft(std::min(r.left() + d.x(), r.right() - kMinWidth));
    if (edges & Qt::RightEdge) r.setRight(std::max(r.right() + d.x(), r.left() + kMinWidth));
    if (edges & Qt::TopEdge) r.setTop(std::min(r.top() + d.y(), r.bottom() - kMinHeight));
    if (edges & Qt::BottomEdge) r.setBottom(std::max(r.bottom() + d.y(), r.top() + kMinHeight));
    setGeometry(r);
}

void TFormBlinkFull::mouseReleaseEvent(QMouseEvent* event)
{
    // Ends a resize by hand; after this, mouse moves go to the base class again.
    manualResize_ = TBlinkHit::Client;
    vcl::TForm::mouseReleaseEvent(event);
}

void TFormBlinkFull::ToggleFullScreen()
{
    // The flag alone is not enough: a full window may have been made smaller by its edges, and
    // then a double click fills the monitor again. From 1920 by 1080 the small window becomes 864
    // by 594, 100 pixels further right and down.
    if (FullScreen && width() >= MaxWidth - 20) {
        setGeometry(x() + 100, y() + 100, RoundClamped(0.45 * MaxWidth), RoundClamped(0.55 * MaxHeight));
        FullScreen = false;
    } else {
        FillMainMonitor();
        FullScreen = true;
    }
    update();
    ImPanel->Invalidate();
}

bool TFormBlinkFull::eventFilter(QObject* watched, QEvent* event)
{
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (watched == &PanelTop && mouse != nullptr) {
        if (event->type() == QEvent::MouseButtonDblClick && mouse->position().y() < PanelTop.height()) {
            ToggleFullScreen();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // Some platforms refuse a system move: then the window follows
            // the mouse itself.
            if (windowHandle() == nullptr || !windowHandle()->startSystemMove())
                panelTopPress_ = mouse->globalPosition().toPoint() - pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) &&
            !panelTopPress_.isNull()) {
            move(mouse->globalPosition().toPoint() - panelTopPress_);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) panelTopPress_ = {};
    }
    if ((watched == &PanelSave || watched == &LabSave) && mouse != nullptr) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The save panel is a child widget that the system cannot move, so it is dragged by
            // keeping its distance to the mouse.
            saveDragStart_ = mouse->globalPosition().toPoint() - PanelSave.pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove && mouse->buttons() != Qt::NoButton) {
            PanelSave.move(mouse->globalPosition().toPoint() - saveDragStart_);
            return true;
        }
    }
    return vcl::TForm::eventFilter(watched, event);
}

// ---- Closing and saving ----

void TFormBlinkFull::CloseKeepingAlignment()
{
    if (Count() != 2) return;
    KeepBlinkAlignment = true;
    // The matrix is copied out before the dialog ends. The result mrOk also differs from the
    // mrCancel of the other ways to close.
    KeptBlinkMatrix = Alignments[1];
    SetModalResult(vcl::mrOk);
}

TAnimationFormat TFormBlinkFull::CheckedFormat() const
{
    if (RBPng.isChecked()) return TAnimationFormat::Png;
    if (RBMpeg.isChecked()) return TAnimationFormat::Mpeg;
    return TAnimationFormat::Gif;
}

void TFormBlinkFull::SaveAnimation()
{
    const TAstroDocument* first = DocumentAt(0);
    // The limits are inclusive, so an image 1000 wide gives 0 to 999. The region replaces the
    // whole image only if its box is both enabled and checked, and it is normalized in a copy.
    TSelRect r{0, first->Width() - 1, 0, first->Height() - 1};
    if (CBSaveRectangle.isEnabled() && CBSaveRectangle.Checked()) {
        r = Region;
        r.Normalize();
    }
    const int32_t q = CBCompression.ItemIndex();
    // Raises "Compression quality" before anything is drawn or written.
    AnimationLevels(q);
    // The name first: a cancelled save leaves the frames, their selections
    // and their marks as they were.
    const TAnimationFormat format = CheckedFormat();
    const std::string file = AskAnimationFile(format, BlinkFullMemory().LastAnimationFolder);
    if (file.empty()) {
        PanelSave.setVisible(false);
        return;
    }
    // The display bitmaps themselves are saved, so the file has the alignment, palette, false
    // colours and copied annotations seen on screen.
    std::vector<const vcl::TBitmap*> frames;
    for (TAstroDocument* d : Documents)
        frames.push_back(d->DisplayBitmap());
    const bool marks = CBSaveMarks.isEnabled() && CBSaveMarks.Checked();
    // With both marks and region chosen, each document gets the region as its selection and
    // CropMarks on; this must happen before the marks are drawn below.
    if (marks && CBSaveRectangle.isEnabled() && CBSaveRectangle.Checked() && MarksDocument != nullptr) {
        MarksDocument->SelRect = r;
        MarksDocument->CropMarks = true;
        for (TAstroDocument* d : Documents) {
            d->SelRect = r;
            d->CropMarks = true;
        }
    }
    if (marks && MarksDocument != nullptr) {
        for (TAstroDocument* d : Documents) {
            // A document with its own astrometry draws its own marks; the rest get them from
            // MarksDocument.
            if (d == MarksDocument || d->HasAstrometry())
                d->DrawMarksIntoBitmap();
            else
                MarksDocument->DrawMarksIntoOtherBitmap(*d);
        }
    }
    vcl::UiServices().SetCursor(vcl::TCursorKind::Wait);
    const bool ok = SaveBlinkAnimation(format, frames, r.ToRect(), file,
                                       static_cast<int32_t>(TimerBlink.Interval()), q, AllFramesGrey());
    vcl::UiServices().SetCursor(vcl::TCursorKind::Default);
    // The marks were drawn into the bitmaps on view. The refresh rebuilds these without them and
    // switches CropMarks off again.
    if (marks) ApplyToAllFrames(0, {}, 8, "");
    PanelSave.setVisible(false);
    // The folder is remembered only after a successful save, so a failed one leaves the earlier
    // folder as the next suggestion.
    if (ok)
        BlinkFullMemory().LastAnimationFolder = std::filesystem::path(file).parent_path().string();
    else
        vcl::ShowWriteErrorBox();
}

void InstallBlinkFullWindow()
{
    vcl::TFormFactory<IFormBlinkFull>::Install(
        [] { return std::unique_ptr<IFormBlinkFull>(vcl::CreateForm<TFormBlinkFull>()); });
}

} // namespace ov

/*
 * Builds and runs the picture preview of the preprocessing window: an image panel beside the file
 * lists, the header list, and the arrangement of the list panels around them. A selected entry
 * goes through PreviewFile into the shared Preview session, RenderPreview draws the session's
 * image into previewSurface_, and PaintPreview copies that surface to the screen. Keys and wheel
 * reach the same session through an event filter and change either the zoom or the stretch.
 * ThreeMode, LayoutModeNormal, LayoutModePreview and Preview.PreviewMode together decide the
 * arrangement, which ApplyLayout recomputes after a change. BuildPreview has to run first, because
 * it creates ImgPanel and records the built sizes that later layouts start from.
 */
#include "preprocessing/fPreproc.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "documents/view/Dragger.h"
#include "documents/view/ImaPanel.h"
#include "imagefiles/FileInfo.h"
#include "imagefiles/OpenImageFile.h"
#include "preprocessing/TPreprocSession.h"
#include "ui/ListHelpers.h"
#include "ui/ListPainters.h"
#include "ui/Translate.h"
#include "vcl/QtInput.h"
#include "vcl/SystemColors.h"
#include "vcl/UiServices.h"

#include <QKeyEvent>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>

namespace ov {

namespace {

constexpr vcl::TColor kRejectCrossColor = 0x5080E0; // RGB (224, 128, 80)
constexpr int32_t kRejectCrossWidth = 5;
// 4210752 is 0x404040, a grey of 64 in each channel.
constexpr vcl::TColor kPreviewThumbColor = 4210752;
// The preview panel is a dark grey: 60/256 of the face colour.
constexpr uint32_t kPreviewShade = 60;
constexpr int32_t kStackButtonWidth = 80;
// The function key codes are consecutive, so F1 plus 11 is F12.
constexpr int32_t kVkF12 = vcl::VK_F1 + 11;

// Scales each colour byte on its own, so that no channel carries into its neighbour. A channel of
// 240 gives 240 * 60 = 14400, and shifted right by 8 that is 56.
vcl::TColor PreviewPanelColor()
{
    const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
    vcl::TColor colour = 0;
    for (int32_t shift : {0, 8, 16})
        colour |= ((((face >> shift) & 0xFF) * kPreviewShade) >> 8) << shift;
    return colour;
}

// Right and Bottom are exclusive edges here, so a plain difference is the size. Edges in the wrong
// order give an empty size instead of a negative one: {10, 4, 6, 20} becomes 0 wide and 16 high.
QRect QtRect(const TRect& r)
{
    return QRect(r.Left, r.Top, std::max(0, r.Right - r.Left), std::max(0, r.Bottom - r.Top));
}

// A line Width pixels across, as a thick pen draws it.
void PreviewThickLine(vcl::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width)
{
    // The copies are shifted sideways only, centred on the line. A width of 5 runs k from -2 to 2,
    // and an even width of 4 runs it from -2 to 1.
    for (int32_t k = -width / 2; k < width - width / 2; ++k) {
        canvas.MoveTo(x1 + k, y1);
        canvas.LineTo(x2 + k, y2);
    }
}

// The reject cross: both diagonals of the W x H panel.
void PaintRejectCross(vcl::TCanvas& canvas, int32_t w, int32_t h)
{
    canvas.Pen.Color = kRejectCrossColor;
    PreviewThickLine(canvas, 0, 0, w, h, kRejectCrossWidth);
    PreviewThickLine(canvas, w, 0, 0, h, kRejectCrossWidth);
}

// Hands the preview panel's keys, wheel and clicks to the window.
class TPreviewInput : public QObject
{
public:
    TPreviewInput(TFormPreproc& form, QObject* parent) : QObject(parent), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // The result decides who gets the key: true ends its handling here, false lets the
            // watched widget have it as usual.
            return form_.PreviewKeyDown(vcl::VirtualKeyOf(*key), key->modifiers());
        }
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // Without the focus, or with a purely horizontal movement, the wheel stays with the
            // widget.
            if (!form_.ImgPanel->hasFocus() || wheel->angleDelta().y() == 0) return false;
            // Only the sign of the angle counts, so one event is one step however far the wheel
            // turned. A negative angle is a turn towards the user.
            form_.PreviewWheel(wheel->angleDelta().y() < 0, wheel->modifiers(), wheel->buttons());
            return true;
        }
        case QEvent::MouseButtonPress:
            // The wheel is accepted only while the panel has the focus, so a click gives it that.
            // Returning false afterwards lets the press go on to the widget, where dragging
            // starts.
            form_.ImgPanel->setFocus();
            return false;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    TFormPreproc& form_;
};

} // namespace

// Creates the image panel, connects the preview's controls, then measures the page. The measuring
// must come before the closing ApplyLayout, which resizes the very widgets that are measured.
void TFormPreproc::BuildPreview()
{
    ImgPanel = new TImaPanel(&TabFiles);
    ImgPanel->Color = PreviewPanelColor();
    ImgPanel->UpdateColors();
    ImgPanel->SetBarsThumbColor(kPreviewThumbColor);
    ImgPanel->setFocusPolicy(Qt::StrongFocus);
    ImgPanel->setVisible(false);
    ImgPanel->OnPBoxPaint = [this](vcl::TComponent*) { PaintPreview(); };
    DragWithController(*ImgPanel);
    // One filter serves both the panel and its paint box, since either widget can be the one that
    // receives an event. The form owns it.
    auto* input = new TPreviewInput(*this, this);
    ImgPanel->installEventFilter(input);
    ImgPanel->PBox->installEventFilter(input);

    LabHeader.SetText("FITS Header");
    LBHeader.SetStyle(vcl::lbOwnerDrawFixed);
    LBHeader.OnDrawItem = [this](vcl::TComponent*, int32_t i, const TRect& r, vcl::TOwnerDrawState s) {
        DrawHeaderListItem(LBHeader, i, r, s);
    };
    LBHeader.setVisible(false);
    LabHeader.setVisible(false);

    // Right of the folder buttons, clear of them.
    PanBoxMode.setGeometry(214, 4, 48, 28);
    ButBoxMode.setGeometry(0, 0, 48, 28);
    ButBoxMode.SetText("Box");
    ButBoxMode.OnClick = [this](vcl::TComponent*) { ButBoxModeClick(); };
    // The position in this table is the number that ChooseBoxMode switches on, so the order of the
    // items must match its cases.
    const std::pair<vcl::TMenuItem*, const char*> boxItems[] = {{&BoxDark1, "Dark frame"},
                                                                {&BoxBias1, "Bias (Scaled darks)"},
                                                                {&BoxHeader1, "FITS Header"},
                                                                {&BoxNone1, "None"}};
    int32_t choice = 0;
    for (const auto& [item, caption] : boxItems) {
        item->SetCaption(caption);
        item->OnClick = [this, choice](vcl::TComponent*) { ChooseBoxMode(choice); };
        PMenuBox.Items().Add(item);
        ++choice;
    }

    // The position is the list kind passed to ButStackClick, with 0 standing for all panels
    // together. Reordering the table would make the buttons show the wrong panels.
    const std::pair<TXMButton*, const char*> stack[] = {{&ButStackAll, "All"},
                                                        {&ButStackDark, "Dark frames"},
                                                        {&ButStackFlat, "Flat fields"},
                                                        {&ButStackFDark, "F.Dark frames"},
                                                        {&ButStackBias, "Bias"}};
    int32_t x = 0;
    // The buttons start at 0, 82, 164, 246 and 328, which makes the strip 410 wide.
    // ApplyPreviewMode sizes PanStack from the same step.
    for (int32_t kind = 0; kind < 5; ++kind) {
        TXMButton* button = stack[kind].first;
        button->SetText(stack[kind].second);
        button->Tag = kind;
        button->setGeometry(x, 0, kStackButtonWidth, 26);
        button->OnClick = [this, kind](vcl::TComponent*) { ButStackClick(kind); };
        x += kStackButtonWidth + 2;
    }
    PanStack.setVisible(false);
    // Made after the page control, the stack panel goes before it.
    QObject::connect(&PageControl1, &QTabWidget::currentChanged, &PanStack,
                     [this](int page) { PanStack.setVisible(Preview.PreviewMode && page == kPageFiles); });

    ButPreview.OnClick = [this](vcl::TComponent*) { ButPreviewClick(); };
    // The focused list's entry is previewed (the browser previews its own).
    // The header list, made after the lists, goes before them: no signal of
    // a list being taken down gets here.
    for (int32_t kind = kListImages; kind <= kListBias; ++kind)
        QObject::connect(ListBox(kind), &QListWidget::currentRowChanged, &LBHeader,
                         [this, kind](int) { PreviewSelectedFile(kind); });
    // A change of the number in EdMode sets both arrangements at once.
    EdMode.OnChange = [this](vcl::TComponent*) { EdModeChange(); };

    // The shades stay hidden until MovePageContents sizes and shows them for preview.
    for (vcl::TPaintBox* box : {&PSOptions, &PSQuality, &PSExtra}) {
        box->setVisible(false);
        box->OnPaint = [this, box](vcl::TComponent*) { PaintPageShade(*box); };
    }

    // The arrangements start from the page as built: the row of the dark,
    // flat and flat-dark panels beside the folder list, the images panel
    // beside the file list, Panel1 where the images panel ends and below
    // the row, Panel2 at the page's right edge.
    folderWidth0_ = LBDir.width();
    fileWidth0_ = LBFiles.width();
    imagesWidth0_ = PanImages.width();
    panelWidth0_ = PanDark.width();
    fileListHeight0_ = LBFiles.height();
    // QRect's bottom() and right() are the last pixel inside, hence the 1 added here and below to
    // reach the exclusive edge.
    const int32_t rowBottom = LBDir.geometry().bottom() + 1;
    const int32_t imagesTop = rowBottom + 6;
    PanFlat.resize(PanFlat.width(), rowBottom - 4);
    PanImages.setGeometry(PanImages.x(), imagesTop, imagesWidth0_,
                          LBFiles.geometry().bottom() + 1 - imagesTop);
    // File list, gap of 4, images panel, gap of 4: a list ending at 200 with an images panel 300
    // wide puts Panel1 at 508.
    const int32_t panel1Left = LBFiles.geometry().right() + 1 + 4 + imagesWidth0_ + 4;
    Panel1.setGeometry(panel1Left, imagesTop, 1, 1);
    Panel2.setGeometry(PageControl1.width() - kRightMarkerInset, 4, 1, 1);
    // Both panels are invisible markers. Only their positions are read, by ApplyLayout and
    // ApplyPreviewMode.
    Panel1.setVisible(false);
    Panel2.setVisible(false);
    Preview.AutoZoom = GlobalOptions.Files.Autozoom;
    ApplyLayout();
}

void TFormPreproc::PreviewFormShow()
{
    Preview.StretchStep = 0;
    // The options are read at the first show only; later shows keep the arrangement chosen since.
    // The clamps bring stored values into range, so a stored preview arrangement of 0 becomes 1.
    if (!layoutRead_) {
        layoutRead_ = true;
        ThreeMode = std::clamp(GlobalOptions.Preprocessing.ThreeMode, 0, 2);
        LayoutModeNormal = std::clamp(GlobalOptions.Preprocessing.LayoutModeNormal, 0, 2);
        LayoutModePreview = std::clamp(GlobalOptions.Preprocessing.LayoutModePreview, 1, 2);
    }
    ApplyLayout();
    // ApplyLayout does this itself outside preview, so the call matters when the form is shown in
    // preview mode.
    ShowPanelsForMode(0);
}

void TFormPreproc::FormClose(vcl::TCloseAction&)
{
    // Nothing is written back unless PreviewFormShow has read the options; otherwise a close
    // without a show would overwrite them with values that never came from them.
    if (layoutRead_) {
        GlobalOptions.Preprocessing.ThreeMode = ThreeMode;
        GlobalOptions.Preprocessing.LayoutModeNormal = LayoutModeNormal;
        GlobalOptions.Preprocessing.LayoutModePreview = LayoutModePreview;
    }
    ReleaseLargePreview();
}

// Toggles between the window at its usual size and a preview filling the monitor's available area.
// The steps depend on each other: the window is resized first, then ApplyPreviewMode sets the file
// list and picture, and ApplyLayout reads those sizes.
void TFormPreproc::ButPreviewClick()
{
    // Saved on the first click only, which is always an entry into preview, so the bounds are
    // those of the normal window.
    if (!previewBoundsSaved_) {
        previewBoundsSaved_ = true;
        previewSavedBounds_ = geometry();
    }
    ResetPreviewImage();
    RenderPreview();
    Preview.PreviewMode = !Preview.PreviewMode;
    const bool entering = Preview.PreviewMode;
    if (entering) {
        const QScreen* monitor = screen();
        const QRect area = monitor != nullptr ? monitor->availableGeometry() : geometry();
        // Leaving preview fixes the window's size, so the limits must be lifted before the
        // geometry can grow again.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setGeometry(area);
        // The page control is resized first because its new height is the top of the bottom panel.
        PageControl1.resize(area.width(), area.height() - PanelBottom.height());
        PanelBottom.setGeometry(0, PageControl1.height(), area.width(), PanelBottom.height());
    } else {
        PageControl1.resize(previewSavedBounds_.width(), previewSavedBounds_.height() - PanelBottom.height());
        PanelBottom.setGeometry(0, PageControl1.height(), previewSavedBounds_.width(), PanelBottom.height());
        setFixedSize(previewSavedBounds_.size());
        setGeometry(previewSavedBounds_);
        PageControl1.setFocus();
    }
    ButPreview.SetDown(entering);
    ApplyPreviewMode();
    ApplyLayout();
    // In preview ApplyLayout leaves the choice of panel to its caller, so the one last picked with
    // a stack button is brought back here.
    if (entering && LayoutModePreview == 2) ShowPanelsForMode(stackKind_);
    // Worked out once, from the enlarged page control. Leaving must subtract exactly what entering
    // added, or the groups would drift with each toggle.
    if (entering && !pageOffsetKnown_) {
        pageOffsetKnown_ = true;
        const TPoint p = PreviewPageOffset(PageControl1.width(), PageControl1.height(), GBSave.width(),
                                           GBAlign.height(), GBSave.height(), PanelBottom.height());
        pageOffset_ = p;
    }
    MovePageContents(entering ? 1 : -1);
    // Activating the files page also shows PanStack through the page-change handler, if another
    // page was active.
    if (entering) PageControl1.SetActivePageIndex(kPageFiles);
}

// Shifts the contents of the three option pages by pageOffset_, with sign 1 on entering and -1 on
// leaving. The move is relative, so the calls must alternate.
void TFormPreproc::MovePageContents(int32_t sign)
{
    for (QWidget* page : {&TabOptions, &TabQuality, &TabExtra})
        for (QObject* child : page->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            // Children that are not widgets have no position, and the shades stay put because they
            // cover the whole page.
            if (widget == nullptr || widget == &PSOptions || widget == &PSQuality || widget == &PSExtra)
                continue;
            widget->move(widget->pos() + sign * QPoint(pageOffset_.x, pageOffset_.y));
        }
    for (vcl::TPaintBox* box : {&PSOptions, &PSQuality, &PSExtra}) {
        box->setVisible(Preview.PreviewMode);
        if (!Preview.PreviewMode) continue;
        box->setGeometry(0, 0, box->parentWidget()->width(), box->parentWidget()->height());
        // Kept beneath its siblings, so the shade does not hide the option groups.
        box->lower();
        box->Invalidate();
    }
}

void TFormPreproc::PaintPageShade(vcl::TPaintBox& box)
{
    // Everything outside the option groups' block is shaded.
    const QPoint align = GBAlign.mapTo(&TabOptions, QPoint(0, 0));
    const QPoint active = GBActive.mapTo(&TabOptions, QPoint(GBActive.width(), 0));
    const QPoint normalize = GBNormalize.mapTo(&TabQuality, QPoint(0, GBNormalize.height()));
    // The block is measured from groups on two different pages and used for all three shades, so
    // its frame looks the same on each page. With align.x() at 200 the left edge is 179.
    const TRect inner{align.x() - 21, align.y() - 15, active.x() + 21, normalize.y() + 17};
    vcl::TCanvas& canvas = box.Canvas();
    canvas.Brush.Color = vcl::clBtnShadow;
    const int32_t w = box.width(), h = box.height();
    // Full-width strips above and below the block, then the two sides between them, so no strip
    // overlaps another.
    canvas.FillRect({0, 0, w, inner.Top});
    canvas.FillRect({0, inner.Bottom, w, h});
    canvas.FillRect({0, inner.Top, inner.Left, inner.Bottom});
    canvas.FillRect({inner.Right, inner.Top, w, inner.Bottom});
}

// Sets what differs between the two modes on the files page. ApplyLayout has to follow, since it
// takes the file list's geometry as input.
void TFormPreproc::ApplyPreviewMode()
{
    const bool preview = Preview.PreviewMode;
    const int32_t pageHeight = TabFiles.height();
    if (preview) {
        LBFiles.resize(LBFiles.width(), pageHeight - 2 - LBFiles.y());
        const int32_t left = Panel1.x() + 8;
        // The picture takes the page from 8 pixels right of Panel1 to the right edge, but at least
        // 100 pixels. With Panel1 at 700 on a page 1900 wide, it starts at 708 and is 1192 wide.
        ImgPanel->setGeometry(left, 0, std::max(100, TabFiles.width() - left), pageHeight);
    } else {
        // Back to the height recorded in BuildPreview, not a computed one, so repeated toggles
        // cannot change it.
        LBFiles.resize(LBFiles.width(), fileListHeight0_);
        ImgPanel->resize(100, ImgPanel->height());
    }
    ImgPanel->setVisible(preview);
    PanBoxMode.setVisible(!preview);
    PanStack.setVisible(preview && PageControl1.ActivePageIndex() == kPageFiles);
    if (preview)
        PanStack.setGeometry(Panel1.x() - 5 * (kStackButtonWidth + 2), pageHeight - 30,
                             5 * (kStackButtonWidth + 2), 28);
    // The form sees the keys first in preview, so that the zoom keys work.
    KeyPreview = true;
}

// Collects the current geometry and modes, lets PreprocLayout compute the rectangles, then applies
// them. It can be repeated freely because the base widths come from the recorded values rather
// than from the last result.
void TFormPreproc::ApplyLayout()
{
    const bool preview = Preview.PreviewMode;
    TPreprocLayoutInput in;
    in.Preview = preview;
    in.Arrangement = preview ? LayoutModePreview : LayoutModeNormal;
    in.ThreeMode = ThreeMode;
    in.LayoutModeNormal = LayoutModeNormal;
    const QRect folder = LBDir.geometry();
    const QRect file = LBFiles.geometry();
    in.FolderList = {folder.x(), folder.y(), folder.x() + folder.width(), folder.y() + folder.height()};
    in.FileList = {file.x(), file.y(), file.x() + file.width(), file.y() + file.height()};
    in.FolderWidth0 = folderWidth0_;
    in.FileWidth0 = fileWidth0_;
    in.ImagesWidth0 = imagesWidth0_;
    in.PanelWidth0 = panelWidth0_;
    // Outside preview the list panels share the page up to the right
    // marker: a row of three panels, and the images panel with the one
    // beside it, reach the same right edge in every arrangement; the images
    // panel keeps its width as built where the header list takes the rest
    // of its row from Panel1 on. In preview they keep their widths as
    // built, left of the picture.
    if (!preview) {
        // The folder list's built width is used, as its current one may come from an earlier
        // layout. With Panel2 at 910 and the folder list at 4 with width 202, room is 700: list
        // panels get 233 and the images panel 467.
        const int32_t room = Panel2.x() - (LBDir.x() + folderWidth0_ + 4);
        in.PanelWidth0 = room / 3;
        const bool headerBeside = LayoutModeNormal == 0 && ThreeMode == 1;
        if (!headerBeside) in.ImagesWidth0 = room - in.PanelWidth0;
    }
    in.ImagesHeight = PanImages.height();
    in.FlatHeight = PanFlat.height();
    in.Panel1Left = Panel1.x();
    in.Panel1Top = Panel1.y();
    in.Panel2Right = Panel2.x();
    in.PageTop = 4;
    in.PageHeight = TabFiles.height() - 4;
    const TPreprocLayout out = PreprocLayout(in);

    LBDir.resize(out.FolderWidth, LBDir.height());
    LBFiles.resize(out.FileWidth, LBFiles.height());
    for (int32_t kind = 0; kind < 5; ++kind) {
        // The other panels are found as the parents of their lists, so each list must stay a
        // direct child of its panel.
        vcl::TPanel* panel =
            kind == 0 ? &PanImages : static_cast<vcl::TPanel*>(ListBox(kind)->parentWidget());
        panel->setGeometry(QtRect(out.Panels[kind]));
        // The lists grow with their panels.
        vcl::TListBox* list = ListBox(kind);
        // The bias list stops higher because GBScaledDarks occupies the foot of its panel. In a
        // panel 300 high the list gets 168, where another list would get 266.
        const int32_t below = kind == kListBias ? 132 : 34;
        list->resize(std::max(20, panel->width() - 8), std::max(20, panel->height() - below));
        ModeButton(kind)->move(panel->width() - ModeButton(kind)->width() - 4, ModeButton(kind)->y());
        // The list's name ends before its mode button.
        QWidget* name = labels_[static_cast<size_t>(kind)];
        name->resize(std::max(20, ModeButton(kind)->x() - name->x() - 4), name->height());
    }
    // Placed after the loop, since it depends on the new size of PanBias.
    GBScaledDarks.setGeometry(4, PanBias.height() - 100, PanBias.width() - 8, 96);
    // In arrangement 2 the bias panel is one of those ShowPanelsForMode picks from, so its
    // visibility is left alone here.
    if (in.Arrangement != 2) PanBias.setVisible(out.BiasShown);
    LBHeader.setGeometry(QtRect(out.Header));
    LBHeader.setVisible(out.HeaderShown);
    LabHeader.setGeometry(out.Header.Left, std::max(0, out.Header.Top - 20), 160, 18);
    LabHeader.setVisible(out.HeaderLabelShown);
    // In preview the caller decides which panels to show, because only it knows the chosen kind.
    if (!preview) ShowPanelsForMode(0);
}

// Sets the visibility of the four calibration panels. The loop starts at 1, so the images panel is
// left as it is.
void TFormPreproc::ShowPanelsForMode(int32_t kind)
{
    const std::array<bool, 5> shown =
        PanelsShownForMode(kind, Preview.PreviewMode, ThreeMode, LayoutModeNormal);
    for (int32_t k = 1; k < 5; ++k)
        ListBox(k)->parentWidget()->setVisible(shown[static_cast<size_t>(k)]);
}

void TFormPreproc::ButBoxModeClick()
{
    // A click that boxClicks_ regards as a quick repeat is dropped before the menu opens again.
    if (boxClicks_.IsQuickRepeat(&ButBoxMode)) return;
    boxClicks_.Start(&ButBoxMode);
    // The marks are derived from the modes at each opening. LayoutModeNormal 1 takes precedence;
    // with any other value ThreeMode decides, so exactly one item is checked while ThreeMode is 0
    // to 2.
    BoxDark1.SetChecked(LayoutModeNormal == 1);
    BoxBias1.SetChecked(LayoutModeNormal != 1 && ThreeMode == 0);
    BoxHeader1.SetChecked(LayoutModeNormal != 1 && ThreeMode == 1);
    BoxNone1.SetChecked(LayoutModeNormal != 1 && ThreeMode == 2);
    const QPoint at = ButBoxMode.mapToGlobal(QPoint(ButBoxMode.width(), ButBoxMode.height()));
    PMenuBox.Popup(at.x(), at.y());
}

// Translates a menu position into the two modes. The dark choice leaves ThreeMode untouched, while
// the others return LayoutModeNormal to 0.
void TFormPreproc::ChooseBoxMode(int32_t choice)
{
    LayoutModeNormal = 0;
    switch (choice) {
    case 0:
        LayoutModeNormal = 1;
        break;
    case 1:
        ThreeMode = 0;
        break;
    case 2:
        ThreeMode = 1;
        // While another box was chosen, PreviewFile did not call ShowFileHeader, so the first
        // switch to the header fills the list for the last file.
        if (!headerShownOnce_) {
            headerShownOnce_ = true;
            ShowFileHeader(Preview.LastPath);
        }
        break;
    default:
        ThreeMode = 2;
        break;
    }
    ApplyLayout();
}

void TFormPreproc::ButStackClick(int32_t kind)
{
    const int32_t arrangement = kind == 0 ? 1 : 2;
    // Remembered for ButPreviewClick, which shows this panel again on the next entry. Kind 0 is
    // not remembered, as it belongs to arrangement 1.
    if (kind != 0) stackKind_ = kind;
    if (LayoutModePreview != arrangement) {
        LayoutModePreview = arrangement;
        ApplyLayout();
    }
    // Comes after ApplyLayout, which can itself change the visibility of the bias panel.
    ShowPanelsForMode(kind);
}

void TFormPreproc::EdModeChange()
{
    const int32_t mode = EdMode.GetIntValue();
    // Values outside 0 to 2 are ignored, and the arrangement stays as it was.
    if (mode < 0 || mode > 2) return;
    LayoutModeNormal = mode;
    LayoutModePreview = mode;
    ApplyLayout();
}

// Passes the entry to the session, together with the means to open a file or find an open
// document, and refreshes the window according to the result. Unchanged and Beep end here without
// touching the header list or the picture.
void TFormPreproc::PreviewFile(const std::string& path)
{
    const auto open = [](const std::string& name, TAImage& image) { return OpenImageInto(name, image); };
    const auto find = [](const std::string& name) {
        return OVMasterImages != nullptr ? OVMasterImages->FindByDisplayName(name) : nullptr;
    };
    const bool preview = Preview.PreviewMode;
    switch (Preview.PreviewFile(path, open, find)) {
    case TPreprocPreview::TResult::Unchanged:
        return;
    case TPreprocPreview::TResult::Beep:
        vcl::UiServices().Beep();
        return;
    case TPreprocPreview::TResult::Remembered:
        break;
    case TPreprocPreview::TResult::Loaded:
    case TPreprocPreview::TResult::Failed:
        LBHeader.ClearItems();
        for (const std::string& line : Preview.HeaderLines)
            LBHeader.AddItem(QString::fromStdString(line));
        // The list now holds the session's lines, so the remembered path no longer describes it.
        // Clearing it keeps ShowFileHeader from skipping this file as already shown.
        Preview.LastHeaderPath.clear();
        RenderPreview();
        ImgPanel->PBox->Invalidate();
        break;
    }
    if (!preview && ThreeMode == 1) ShowFileHeader(path);
}

void TFormPreproc::PreviewSelectedFile(int32_t kind)
{
    vcl::TListBox* list = ListBox(kind);
    // Requiring the focus ignores row changes in lists the user is not working in, such as those
    // caused by filling them.
    if (list == nullptr || !list->hasFocus() || list->ItemCount() == 0 || list->ItemIndex() < 0) return;
    PreviewFile(list->Item(list->ItemIndex()).toStdString());
}

// Fills the header list for a file or an open document, and skips the work when the path is the
// one last shown. The path is stored before the early exits, so an entry without a header leaves
// the list empty.
void TFormPreproc::ShowFileHeader(const std::string& path)
{
    if (path == Preview.LastHeaderPath) return;
    Preview.LastHeaderPath = path;
    LBHeader.ClearItems();
    if (path.empty() || IsListSeparator(path)) return;
    std::vector<std::string> lines;
    if (IsDocumentEntry(path)) {
        TAstroDocument* document =
            OVMasterImages != nullptr ? OVMasterImages->FindByDisplayName(DocumentEntryText(path)) : nullptr;
        if (document == nullptr || !document->Image) return;
        // An open document supplies the header from memory; a plain file is described from its
        // path alone.
        FileInfoText(lines, path, &document->Image->Header);
    } else {
        FileInfoText(lines, path, nullptr);
    }
    for (const std::string& line : lines)
        LBHeader.AddItem(QString::fromStdString(line));
}

void TFormPreproc::ResetPreviewImage()
{
    Preview.ResetImage();
}

void TFormPreproc::ReleaseLargePreview()
{
    // A new surface is needed only when the session reports that it released something.
    if (Preview.ReleaseLarge()) RenderPreview();
}

// Redraws the surface and tells the panel its size. With no image, or when drawing fails, the
// panel keeps its size and zoom.
void TFormPreproc::RenderPreview()
{
    if (Preview.Image() == nullptr) return;
    if (!Preview.Render(previewSurface_)) return;
    // With AutoZoom each new picture is fitted to the panel; without it the current zoom carries
    // over, so successive files can be compared at the same scale.
    if (Preview.AutoZoom) {
        ImgPanel->SetImageSize(previewSurface_.Width(), previewSurface_.Height(), ImgPanel->GetZoom());
        ImgPanel->ZoomToFit();
    } else {
        ImgPanel->SetImageSizeAndZoom(previewSurface_.Width(), previewSurface_.Height(), ImgPanel->GetZoom());
    }
}

void TFormPreproc::PaintPreview()
{
    if (!Preview.PreviewMode || Preview.Image() == nullptr) return;
    ImgPanel->BlitBitmap(previewSurface_, 0, 0, true, 0);
    // The marked current browser file, when it is the one shown, is crossed out.
    const int32_t index = LBFiles.ItemIndex();
    // Only the file names are compared, without folders. The item's text is read only after
    // BrowserItemMarked has accepted the index.
    if (BrowserItemMarked(index) &&
        ExtractFileName(LBFiles.Item(index).toStdString()) == ExtractFileName(Preview.LastPath))
        PaintRejectCross(ImgPanel->PBox->Canvas(), ImgPanel->PBoxWidth, ImgPanel->PBoxHeight);
}

void TFormPreproc::RepaintPreview()
{
    // Does nothing until BuildPreview has created the panel.
    if (ImgPanel != nullptr) ImgPanel->PBox->Repaint();
}

void TFormPreproc::DrawRejectCross()
{
    PaintRejectCross(ImgPanel->PBox->Canvas(), ImgPanel->PBoxWidth, ImgPanel->PBoxHeight);
    // On the screen now: the pause that follows holds the event loop that
    // would paint it later.
    ImgPanel->PBox->repaint();
}

// Handles the zoom and stretch keys of the preview; the result tells the caller whether the key
// was used. Outside preview each key is passed on.
bool TFormPreproc::PreviewKeyDown(int32_t key, Qt::KeyboardModifiers modifiers)
{
    if (!Preview.PreviewMode) return false;
    PanHint.setVisible(false);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (key) {
    case vcl::VK_PRIOR:
    case vcl::VK_NEXT:
        // The page keys act as one wheel step, Page Down as a turn downwards, so Shift and Ctrl
        // have the same meaning as with the wheel.
        PreviewWheel(key == vcl::VK_NEXT, modifiers, Qt::NoButton);
        return true;
    case 'F':
        Preview.AutoZoom = true;
        ImgPanel->ZoomToFit();
        return true;
    case 'R':
    case vcl::VK_NUMPAD0:
        // Turned off so that RenderPreview keeps the chosen zoom for the next file instead of
        // fitting it.
        Preview.AutoZoom = false;
        ImgPanel->SetZoom(0);
        return true;
    case kVkF12:
        // F12 counts only with Ctrl, and then does the same as the multiply key.
        if (!modifiers.testFlag(Qt::ControlModifier)) return false;
        [[fallthrough]];
    case vcl::VK_MULTIPLY:
        ImgPanel->ZoomFitOrActual();
        Preview.AutoZoom = true;
        return true;
    case vcl::VK_ADD:
    case vcl::VK_OEM_PLUS:
        Preview.AutoZoom = false;
        ImgPanel->ZoomIn(shift);
        return true;
    case vcl::VK_SUBTRACT:
    case vcl::VK_OEM_MINUS:
        Preview.AutoZoom = false;
        ImgPanel->ZoomOut(shift);
        return true;
    default:
        return false;
    }
}

// One step of the wheel or a page key, which either zooms or changes the stretch, depending on the
// options and the modifiers held.
void TFormPreproc::PreviewWheel(bool down, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    const vcl::TShiftState shift = vcl::ShiftStateOf(modifiers, buttons);
    if (GlobalOptions.WheelZooms(shift)) {
        if (down)
            ImgPanel->ZoomOut(false);
        else
            ImgPanel->ZoomIn(false);
        return;
    }
    TAImage* image = Preview.Image();
    if (image == nullptr) return;
    // Counted only when there is an image to change; PreviewFormShow starts the count again from
    // 0.
    Preview.StretchStep += down ? 1 : -1;
    // In the wheel-zoom mode Ctrl belongs to the zoom, not to fine steps.
    const bool fine = shift.Contains(vcl::ssCtrl) && !GlobalOptions.WheelZoomMode;
    const bool moveBlack = shift.Contains(vcl::ssShift) || buttons.testFlag(Qt::MiddleButton);
    image->StepLevels(down ? 1 : -1, moveBlack, fine);
    // Rendered directly instead of through RenderPreview, so the panel's zoom is not fitted anew
    // at each step.
    Preview.Render(previewSurface_);
    ImgPanel->PBox->Invalidate();
}

} // namespace ov

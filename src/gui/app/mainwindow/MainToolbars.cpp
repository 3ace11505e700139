// The main window's toolbars, display bar and side panel.

#include "app/mainwindow/MainForm.h"

#include "app/mainwindow/MainMenuItems.h"
#include "app/mainwindow/MainWindowLayout.h"
#include "app/mainwindow/ToolbarGlyphs.h"
#include "base/Colors.h"
#include "base/FileNameHelpers.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/forms/LiveDialogs.h"
#include "documents/uAstroDoc.h"
#include "tools/ToolWindowForm.h"
#include "ui/ButtonGlyphs.h"
#include "ui/ButtonLook.h"
#include "ui/LibBitmap.h"
#include "ui/ScreenScale.h"
#include "ui/TDMFile.h"
#include "ui/Translate.h"
#include "vcl/QtColors.h"
#include "vcl/QtUiServices.h"
#include "vcl/ScreenAreas.h"
#include "vcl/SystemColors.h"
#include "vcl/TCustomForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ov {

namespace {

// The button face as the display bar draws it ($00RRGGBB).
uint32_t BarFace()
{
    // System colours hold red in the lowest byte, so the outer bytes are swapped: $00C8D0D4
    // becomes $00D4D0C8.
    return SwapRB(vcl::SysColor(vcl::clBtnFace));
}

// The names of the buttons the main window keeps for later checking and
// enabling.
constexpr std::string_view kKeptButtons[] = {"ProfileFree1", "MaskCreate1", "AnnCreate1",       "AnnHideAll1",
                                             "Undo1",        "PasteAsNew1", "FindCenterPlate2", "ZoomMode1"};

// The data module's strip for a glyph size: the dark one on a dark window.
const vcl::TBitmap* IconStrip(int32_t glyph, bool dark)
{
    // A null result, for a missing data module or a size without a strip, makes SetIconsMode keep
    // the pictures it has.
    const TDMFile* data = DMFile();
    if (data == nullptr) return nullptr;
    const std::pair<const TBMPDat*, const TBMPDat*> strips[] = {{&data->BMPIcon20, &data->BMPIconDark20},
                                                                {&data->BMPIcon24, &data->BMPIconDark24},
                                                                {&data->BMPIcon28, &data->BMPIconDark28},
                                                                {&data->BMPIcon36, &data->BMPIconDark36}};
    // The light strip's height decides the match, also for a dark window. Each dark strip must
    // therefore have the size of its light partner: glyph 24 on a dark window gives BMPIconDark24.
    for (const auto& [light, darkStrip] : strips)
        if (light->Bitmap().Height() == glyph) return &(dark ? darkStrip : light)->Bitmap();
    return nullptr;
}

// Cell Index of a strip with its key colour see-through.
QPixmap GlyphCell(const vcl::TBitmap& strip, int32_t index, uint32_t key)
{
    // Cells are square and lie side by side, so the strip's height is also the cell width: cell 3
    // of a strip 24 high starts at x = 72.
    const int32_t side = strip.Height();
    QImage cell =
        vcl::ImageOfBitmap(strip).copy(index * side, 0, side, side).convertToFormat(QImage::Format_ARGB32);
    for (int32_t y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
        // The alpha byte is masked out of the comparison, because the key holds red, green and
        // blue alone. Writing 0 makes the pixel fully transparent.
        for (int32_t x = 0; x < side; ++x)
            if ((line[x] & 0xFFFFFFu) == key) line[x] = 0;
    }
    return QPixmap::fromImage(cell);
}

} // namespace

// Fills the three toolbars from the name tables and places them in the window. Each button is tied
// to its menu item, so Item() must already know the names used here.
void TMainForm::BuildToolbars()
{
    QToolBar* bars[kToolbarCount] = {&TBTBMain, &TBTBSecond, &TBTBThird};
    const char* names[kToolbarCount] = {"TBTBMain", "TBTBSecond", "TBTBThird"};
    for (int32_t t = 0; t < kToolbarCount; ++t) {
        QToolBar& bar = *bars[t];
        bar.setObjectName(names[t]);
        bar.setToolButtonStyle(Qt::ToolButtonIconOnly);
        for (std::string_view name : ToolbarItems(t)) {
            if (name == "-") {
                bar.addSeparator();
                continue;
            }
            // Each toolbar name other than "-" has to be in the main menu table, since the result
            // is used without a test.
            const TMainMenuItem& def = *FindMainMenuItem(name);
            vcl::TMenuItem& item = Item(name);
            // An own toolbar caption wins over the one derived from the menu entry. Its suffix is
            // added after translation, so it is not part of the text that is looked up.
            const QString caption = def.ToolbarCaption.empty()
                                        ? QString::fromStdString(ToolbarButtonCaption(def))
                                        : QString::fromStdString(Translate(std::string(def.ToolbarCaption)) +
                                                                 std::string(def.ToolbarSuffix));
            // The hint joins a short and a long text with "|", the VCL form for the two parts of a
            // hint.
            buttons_.push_back(
                std::make_unique<vcl::TToolbarButton>(item, bar, caption, caption + "|" + item.Hint()));
            // buttons_ owns the button and this map just points to it. The pointer stays good when
            // the vector grows, since the button itself does not move.
            buttonOf_[std::string(name)] = buttons_.back().get();
        }
        // Bars can also be shown or hidden without Toolb1Click, and the signal keeps the menu's
        // check marks right then too.
        connect(&bar, &QToolBar::visibilityChanged, this, [this] { TBTBMainVisibleChanged(); });
    }
    addToolBar(Qt::TopToolBarArea, &TBTBMain);
    // The break starts a new row, so the second toolbar lies under the main one instead of beside
    // it.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, &TBTBSecond);
    addToolBar(Qt::LeftToolBarArea, &TBTBThird);
    // A kept name may be on none of the toolbars, hence the test. Qt shows a checked state just
    // for actions that are checkable.
    for (std::string_view kept : kKeptButtons)
        if (vcl::TToolbarButton* button = ButtonOf(kept)) button->Action().setCheckable(true);
}

// Sets up the docked tone bar. PBVisu passes its paint and mouse events on to the PBVisu methods
// of this form, which work on Visu.
void TMainForm::BuildDisplayBar()
{
    TBTWVisu.setObjectName("TBTWVisu");
    TBTWVisu.setWindowTitle(QString::fromStdString(Translate("Visualization")));
    TBTWVisu.setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    TBTWVisu.setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    PBVisu.setParent(&TonePanel);
    PBVisu.OnPaint = [this](vcl::TComponent*) { PBVisuPaint(); };
    PBVisu.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift, int32_t x,
                                int32_t y) { PBVisuMouseDown(button, shift, x, y); };
    PBVisu.OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t, int32_t y) {
        PBVisuMouseMove(y);
    };
    PBVisu.OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t) {
        PBVisuMouseUp();
    };
    PBVisu.OnDblClick = [this](vcl::TComponent*) { PBVisuDblClick(); };
    // Just the 16 is scaled: at 100 % the panel is 26 pixels wide, and SetIconsMode then gives the
    // dock 2 more, 28.
    TonePanel.setFixedWidth(ScaleByDpi(16) + 10);
    TBTWVisu.installEventFilter(this);
    TBTWVisu.setWidget(&TonePanel);
    addDockWidget(Qt::RightDockWidgetArea, &TBTWVisu);
    connect(&TBTWVisu, &QDockWidget::visibilityChanged, this, [this] { TBTBMainVisibleChanged(); });
    // Gives Visu and PBVisu their first size and picture, without waiting for a resize.
    TBTWVisuResize();
}

void TMainForm::BuildSidePanel()
{
    TBTWDock.setObjectName("TBTWDock");
    TBTWDock.setWindowTitle(QString::fromStdString(Translate("Side panel")));
    TBTWDock.setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    TBTWDock.setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    PBDockResize.setParent(&PanDock);
    PBDockResize.setFixedWidth(12);
    PBDockResize.setCursor(Qt::SplitHCursor);
    PanDock.setMinimumWidth(ScaleByDpi(265));
    PBDockResize.installEventFilter(this);
    // The grip lies on the panel's inner side.
    connect(&TBTWDock, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        // Docked on the left, the inner side is the right edge: a panel 265 wide puts the 12 pixel
        // grip at x = 253. Docked on the right it is x = 0.
        PBDockResize.move(area == Qt::LeftDockWidgetArea ? PanDock.width() - PBDockResize.width() : 0, 0);
        TBTWDockDockChanged();
    });
    TBTWDock.setWidget(&PanDock);
    // Beside the display bar, not under it: a column shared with the bar's
    // fixed width could not be resized.
    addDockWidget(Qt::RightDockWidgetArea, &TBTWDock, Qt::Horizontal);
    TBTWDock.hide();
}

namespace {

// The tool windows whose left edge lies on the panel's, on the screen.
std::vector<QPointer<QWidget>> ToolWindowsAt(int32_t panelLeft)
{
    // QPointer turns null when its window is destroyed, so a window closed between collecting and
    // aligning does no harm.
    std::vector<QPointer<QWidget>> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (dynamic_cast<TToolWindowForm*>(widget) != nullptr && widget->isVisible() &&
            CarriedByDock(widget->frameGeometry().left(), panelLeft))
            found.emplace_back(widget);
    return found;
}

} // namespace

// Notes which tool windows lie on the panel before its edge moves. Once the panel has a new place
// they could no longer be told from the others. AlignCarriedWindows is the second half.
void TMainForm::CollectCarriedWindows()
{
    // Kept relative to the main window, so that the panel's former place on the screen can still
    // be worked out after it has been docked elsewhere.
    panelOffsetX_ = PanDock.mapTo(this, QPoint(0, 0)).x();
    carried_ = ToolWindowsAt(PanDock.mapToGlobal(QPoint(0, 0)).x());
}

// Puts the collected windows on the panel's present left edge and gives them its width, leaving
// their top and height alone. The list is then emptied, so a second call without a new collection
// moves nothing.
void TMainForm::AlignCarriedWindows()
{
    const int32_t left = PanDock.mapToGlobal(QPoint(0, 0)).x();
    for (const QPointer<QWidget>& widget : carried_) {
        auto* tool = dynamic_cast<TToolWindowForm*>(widget.data());
        if (tool == nullptr) continue;
        tool->move(left, tool->frameGeometry().top());
        tool->resize(PanDock.width(), tool->height());
        // Comes after the move and the resize, so that it works from the final geometry.
        tool->ChildWindow.StoreOffset(*tool);
    }
    carried_.clear();
    panelOffsetX_ = PanDock.mapTo(this, QPoint(0, 0)).x();
}

// Works in screen coordinates because the grip moves along with the panel, and a position inside
// the grip would shift during the drag.
void TMainForm::PBDockResizeMouseDown(int32_t screenX)
{
    dockResize_ = true;
    dockResizeX_ = screenX;
    dockResizeWidth_ = PanDock.width();
    CollectCarriedWindows();
}

void TMainForm::PBDockResizeMouseMove(int32_t screenX)
{
    if (!dockResize_) return;
    const bool left = dockWidgetArea(&TBTWDock) == Qt::LeftDockWidgetArea;
    // Pulling towards the window's middle widens the panel on either side. Docked right, pressed
    // at 1000 and now at 960, dx is 40; docked left the same movement gives -40.
    const int32_t dx = left ? screenX - dockResizeX_ : dockResizeX_ - screenX;
    // Measured from the width at the press, not from the current one, so the steps of a drag do
    // not add up errors.
    const int32_t width = DockPanelWidth(dockResizeWidth_, dx, this->width(), ScaleByDpi);
    resizeDocks({&TBTWDock}, {width}, Qt::Horizontal);
}

// The tool windows follow at the release, not during the drag. The list comes from
// PBDockResizeMouseDown.
void TMainForm::PBDockResizeMouseUp()
{
    dockResize_ = false;
    AlignCarriedWindows();
}

// Relies on panelOffsetX_ still holding the offset from before the move; it must not be refreshed
// ahead of the collection here.
void TMainForm::TBTWDockDockChanged()
{
    // The windows were lined up on the panel where it was; they go where it
    // is once the new layout is in place.
    carried_ = ToolWindowsAt(mapToGlobal(QPoint(panelOffsetX_, 0)).x());
    QTimer::singleShot(0, this, [this] { AlignCarriedWindows(); });
}

// With the panel docked on the right, a change in the window's width shifts it, and the tool
// windows go along: from 1200 to 1300 they move 100 to the right. A negative lastWidth_ means that
// there is no earlier width yet, so the first call just records one.
void TMainForm::FormResize()
{
    const int32_t dw = width() - lastWidth_;
    if (lastWidth_ >= 0 && dw != 0 && TBTWDock.isVisible() &&
        dockWidgetArea(&TBTWDock) == Qt::RightDockWidgetArea)
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* tool = dynamic_cast<TToolWindowForm*>(widget)) {
                tool->move(tool->frameGeometry().left() + dw, tool->frameGeometry().top());
                tool->ChildWindow.StoreOffset(*tool);
            }
    lastWidth_ = width();
    // Refreshed even when no window was moved, since TBTWDockDockChanged needs the latest offset.
    panelOffsetX_ = PanDock.mapTo(this, QPoint(0, 0)).x();
}

// Menu items and toolbar buttons carry the same tags, so one handler can serve both. Any other
// sender, null included, gives 0.
int32_t TMainForm::SenderTag(const vcl::TComponent* sender)
{
    const auto* item = dynamic_cast<const vcl::TMenuItem*>(sender);
    const auto* button = dynamic_cast<const vcl::TToolbarButton*>(sender);
    return item != nullptr ? item->Tag : button != nullptr ? button->Tag : 0;
}

void TMainForm::Toolb1Click(vcl::TComponent* sender)
{
    const int32_t tag = SenderTag(sender);
    // The tag is the index: 1 to 3 are the toolbars, 4 the display bar, 5 the status bar and 6 the
    // side panel. Slot 0 is a filler, and the range test below keeps it from being used.
    QWidget* bars[] = {nullptr, &TBTBMain, &TBTBSecond, &TBTBThird, &TBTWVisu, statusBar(), &TBTWDock};
    if (tag < 1 || tag > 6) return;
    QWidget& bar = *bars[tag];
    bar.setVisible(!bar.isVisible());
    // Called directly because the status bar, unlike the toolbars and docks, has no visibility
    // signal to do it.
    TBTBMainVisibleChanged();
}

// Brings the check marks of Toolb1 to Toolb5 in line with the bars. The side panel is not among
// them.
void TMainForm::TBTBMainVisibleChanged()
{
    QWidget* bars[] = {&TBTBMain, &TBTBSecond, &TBTBThird, &TBTWVisu, statusBar()};
    // isHidden() tells whether the bar itself was hidden. isVisible() would also be false while
    // the main window is not yet shown or is minimized, and would clear the marks wrongly.
    for (int32_t i = 0; i < 5; ++i)
        Item("Toolb" + std::to_string(i + 1)).SetChecked(!bars[i]->isHidden());
}

// Chooses the glyph size from the mode, the screen scale and the screen size, then rebuilds the
// pictures. It must run again after a change of theme, since the dark or light strip depends on
// the window colour.
void TMainForm::SetIconsMode(int32_t mode)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a size of 1024 by 768 is assumed, so that a glyph size still comes
    // out.
    const QSize size = screen != nullptr ? screen->size() : QSize(1024, 768);
    const int32_t glyph =
        GlyphSizeOfIconsMode(IconsModeFor(mode, ScreenScalePercent(), size.width(), size.height()));
    for (QToolBar* bar : {&TBTBMain, &TBTBSecond, &TBTBThird})
        bar->setIconSize(QSize(glyph, glyph));
    if (const vcl::TBitmap* strip = IconStrip(glyph, IsDarkWindowColor())) {
        // All three start as copies of the strip, so they share its size and cell layout. The
        // disabled and hot ones are then redrawn from it.
        TBILMain = *strip;
        TBILDisabled = *strip;
        TBILHot = *strip;
        // GlyphTransparentColor gives the key in the order of QRgb, as GlyphCell compares it.
        // MakeDisabledGlyph takes a TColor, so red and blue are swapped for it.
        const vcl::TColor key = SwapRB(GlyphTransparentColor(*strip));
        MakeDisabledGlyph(*strip, TBILDisabled, key, true);
        MakeDisabledGlyph(*strip, TBILHot, key, false);
        ApplyToolbarGlyphs();
    }
    TBTWVisu.setFixedWidth(TonePanel.width() + 2);
}

// Cuts each button's normal, disabled and hot picture out of the three strips. SetIconsMode has to
// fill them first; the key found in the normal strip serves for all three.
void TMainForm::ApplyToolbarGlyphs()
{
    const uint32_t key = GlyphTransparentColor(TBILMain);
    for (const auto& [name, button] : buttonOf_) {
        vcl::TMenuItem& item = button->Item();
        item.ImageIndex = ToolbarGlyphIndex(name);
        // A negative index means that there is no glyph for the command, and its icons stay as
        // they are.
        if (item.ImageIndex < 0) continue;
        QIcon icon;
        icon.addPixmap(GlyphCell(TBILMain, item.ImageIndex, key), QIcon::Normal);
        icon.addPixmap(GlyphCell(TBILDisabled, item.ImageIndex, key), QIcon::Disabled);
        icon.addPixmap(GlyphCell(TBILHot, item.ImageIndex, key), QIcon::Active);
        button->Action().setIcon(icon);
        // The menu item shows the same icon as its button.
        item.Action().setIcon(icon);
    }
}

void TMainForm::SetButtonsMode(int32_t mode)
{
    SetLookBuild(LookBuildOfButtonsMode(mode));
    // The look is a setting shared by the drawn buttons, so those already on the screen have to be
    // repainted to show it.
    vcl::RefreshAllDrawnButtons();
}

// The colours are worked out from the current system colours as well as the percentage, which is
// why UIRed2Click calls this again after a theme change.
void TMainForm::SetDesktopBrightness(double percent)
{
    const TDesktopColors colors =
        DesktopColorsFor(percent, vcl::SysColor(vcl::clAppWorkSpace), vcl::SysColor(vcl::clBtnFace));
    MdiArea.setBackground(vcl::ToQColor(colors.Workspace));
    QPalette palette = PanDock.palette();
    palette.setColor(QPalette::Window, vcl::ToQColor(colors.Panel));
    // Qt fills a child widget with its palette colour just when this is switched on; without it
    // the new panel colour could stay unseen.
    PanDock.setAutoFillBackground(true);
    PanDock.setPalette(palette);
}

void TMainForm::TBTWVisuResize()
{
    // The floor of 2 keeps the bitmap from getting an empty or negative size: a dock 15 high would
    // otherwise give -5.
    const int32_t height = std::max(TBTWVisu.height() - 20, 2);
    TonePanel.setFixedHeight(height);
    // The bitmap gets its new size before UpdateDisplayBar renders into it.
    Visu.SetSize(TonePanel.width(), height, BarFace());
    PBVisu.setGeometry(0, 0, TonePanel.width(), height);
    UpdateDisplayBar();
}

// Loads the active document's display state into the bar, renders it and asks for a repaint;
// PBVisuPaint then copies the finished bitmap. Without a document or image a null pointer is
// passed on.
void TMainForm::UpdateDisplayBar()
{
    TAstroDocument* document = ActiveDocument();
    Visu.LoadFromImage(document != nullptr ? document->Image.get() : nullptr);
    Visu.Render(BarFace());
    PBVisu.update();
}

// The bar takes a copy of the active document's palette, or plain grey when no document is open.
// The palette is set before UpdateDisplayBar, so that the new picture already uses it.
void TMainForm::UpdatePaletteBar()
{
    if (TAstroDocument* document = ActiveDocument())
        document->Image->Visu.Palette.AssignTo(Visu.Palette);
    else
        Visu.Palette.SetKind(TAPalette::kGray, 0);
    UpdateDisplayBar();
    UpdateLastPaletteItem();
}

void TMainForm::UpdateLastPaletteItem()
{
    const std::string& last = GlobalOptions.Misc.LastPalette;
    vcl::TMenuItem* item = FindItem("PalLast1");
    // Until a palette has been remembered the item is left as it is. Afterwards it shows the file
    // name without its folder.
    if (last.empty() || item == nullptr) return;
    item->SetCaption(QString::fromStdString(std::string(ExtractFileName(last))));
    item->SetVisible(true);
}

void TMainForm::PBVisuPaint()
{
    // A paint event may come before the bitmap exists.
    if (Visu.Bitmap.Bitmap) PBVisu.Canvas().Draw(0, 0, vcl::ImageOfBitmap(*Visu.Bitmap.Bitmap));
}

void TMainForm::PBVisuMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    if (button != vcl::mbLeft && button != vcl::mbRight) return;
    // While the histogram filter dialog is live, Press is told to work in steps.
    const bool stepOnly = LiveDialog(TLiveDialog::HistoFilter) != nullptr;
    Visu.Press(button == vcl::mbRight, shift.Contains(vcl::ssCtrl), x, y, stepOnly, ActiveDocument());
    // A redraw is needed just when the press has left a handle set.
    if (Visu.Handle != 0) {
        Visu.Render(BarFace());
        PBVisu.update();
    }
}

void TMainForm::PBVisuMouseMove(int32_t y)
{
    Visu.Drag(y, ActiveDocument());
}

void TMainForm::PBVisuMouseUp()
{
    Visu.EndDrag();
    // Rendered after EndDrag, so the picture shows the bar in its released state.
    Visu.Render(BarFace());
    PBVisu.update();
}

void TMainForm::PBVisuDblClick()
{
    // The double click counts when its press was on the strip and a document window is active.
    // Going through the menu item with its enabled test keeps this path in step with the menu.
    if (Visu.PressedOnStrip() && ActiveMDIChild() != nullptr)
        if (vcl::TMenuItem* open = FindItem("PalOpen1"); open != nullptr && open->Enabled()) open->Click();
}

// Adjusts the bounds in place while a tool window is moved near the panel; with the panel hidden
// they stay as given. The rule itself is in SnapBoundsToDock, which gets a scene in screen
// coordinates and two lookups instead of widgets.
void TMainForm::SnapToDock(TRect& bounds, bool borderless)
{
    if (!TBTWDock.isVisible()) return;
    const QPoint topLeft = PanDock.mapToGlobal(QPoint(0, 0));
    TDockSnapScene scene;
    // Right and bottom are left plus width and top plus height, one past the last pixel: a panel
    // of 265 by 600 at (1000, 100) gives 1000, 100, 1265, 700.
    scene.Panel = {topLeft.x(), topLeft.y(), topLeft.x() + PanDock.width(), topLeft.y() + PanDock.height()};
    scene.Snap = ScaleByDpi(50);
    scene.OnPanel = [this](int32_t x, int32_t y) {
        return PanDock.rect().contains(PanDock.mapFromGlobal(QPoint(x, y)));
    };
    scene.WindowAt = [](int32_t x, int32_t y, TRect& frame) {
        const QWidget* widget = QApplication::widgetAt(QPoint(x, y));
        // No widget of this program lies at the point. False tells the caller that the frame was
        // not filled in.
        if (widget == nullptr) return false;
        frame = vcl::WindowRect(widget->window()->frameGeometry());
        return true;
    };
    SnapBoundsToDock(bounds, borderless, scene);
}

} // namespace ov

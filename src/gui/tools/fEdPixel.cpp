/*
 * Builds the pixel-editing dialog, lays out its panels and passes input and results between the
 * widgets and the model object Editor. User actions reach Editor through the lambdas attached in
 * BuildControls; Editor answers through OnRefresh and OnRepaint, which lead to ShowState and to a
 * redraw of the grid by PaintGrid. The flag filling_ marks values written by code, so the change
 * handlers do not send them back as user input. Execute stores the document and position before
 * the form is shown, because FormShow lays out the grid and then starts the editor on them.
 */
#include "tools/fEdPixel.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "base/TickTimer.h"
#include "documents/uAstroDoc.h"
#include "tools/fPrinter.h"
#include "ui/Translate.h"
#include "ui/TranslatedText.h"
#include "vcl/ControlColors.h"
#include "vcl/FormFactory.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtColors.h"
#include "vcl/QtInput.h"
#include "vcl/QtUiServices.h"
#include "vcl/TPrinterSetupDialog.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kEdPixelHelp = 214;
constexpr uint32_t kEdPixelBlinkMs = 700;
// Heights of the top and bottom panels. LayoutGrid, GridArea and paintEvent all work from them, so
// panels, grid and frame stay in step when one changes; the y positions of controls inside the
// panels are fixed numbers and do not follow.
constexpr int32_t kEdPixelTopH = 29;
constexpr int32_t kEdPixelBotH = 46;
// RGB(96, 96, 96), the same in either byte order.
constexpr vcl::TColor kEdPixelBrushGrey = 0x606060;

// An edit of one channel: the value edits (0 grey, 1 red, 2 green, 3 blue)
// and the brush edits (0 red, 1 green, 2 blue).
struct TEdPixelChannelEdit
{
    TNumEdit* edit;
    int32_t channel;
};

// Gives the button number handed to Editor: 1 for right, 2 for middle, and 0 for left or whatever
// else arrives.
int32_t EdPixelButtonIndex(vcl::TMouseButton button)
{
    if (button == vcl::mbRight) return 1;
    if (button == vcl::mbMiddle) return 2;
    return 0;
}

// The origin picture of a coordinate mode: two axes from the origin corner
// (bottom-left for modes 0 and 1, top-left for 2 and 3) with its number.
QPixmap EdPixelOriginPixmap(int32_t mode, bool dark)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor ink = dark ? QColor(220, 220, 220) : QColor(32, 32, 32);
    painter.setPen(ink);
    // The vertical axis is the same in all modes; only the horizontal one moves. Mode 3 draws it
    // at y 2 and writes the digit 1, mode 0 draws it at y 17 and writes 0.
    const bool top = mode >= 2;
    const int32_t y0 = top ? 2 : 17;
    painter.drawLine(2, y0, 17, y0);
    painter.drawLine(2, 2, 2, 17);
    painter.fillRect(1, y0 - 1, 3, 3, ink);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.drawText(QRect(6, top ? 5 : 4, 12, 10), Qt::AlignCenter, mode % 2 == 0 ? "0" : "1");
    painter.end();
    return pixmap;
}

QIcon EdPixelOriginIcon(int32_t mode, bool dark)
{
    return QIcon(EdPixelOriginPixmap(mode, dark));
}

void ShowEdPixelOrigin(TXMButton& button, int32_t mode)
{
    const std::unique_ptr<vcl::TBitmap> bitmap = vcl::BitmapOfImage(
        EdPixelOriginPixmap(mode, IsDarkSkin()).toImage().convertToFormat(QImage::Format_RGB32));
    // Without a bitmap the button keeps the picture it had.
    if (bitmap) button.SetBitmap(*bitmap);
}

// Edits share one row, so only x and width vary. The call sets Increment to 1, so a caller wanting
// another step, as EdPaintOpacity does with 5, must set it afterwards.
void SetupEdPixelEdit(TNumEdit& edit, int32_t x, int32_t width)
{
    edit.setGeometry(x, 12, width, 22);
    edit.Increment = 1;
    edit.SetPrecision(9);
}

} // namespace

TFormEdPixel::TFormEdPixel(QWidget* parent) : vcl::TForm(parent)
{
    BuildControls();
}

// Runs once from the constructor. The lambdas capture this and refer to members, so they stay
// valid as long as the form; the callbacks from Editor to the form are attached later, in
// FormCreate.
void TFormEdPixel::BuildControls()
{
    setWindowTitle(TranslatedText("Edit pixels"));
    resize(737, 447);
    setMinimumSize(418, 320);
    HelpContext = kEdPixelHelp;
    Position = vcl::poMainFormCenter;

    TopPanel.SetBevelOuter(vcl::bvNone);
    // One row per toolbar button, in order from left to right. An empty icon or caption is
    // skipped, and a null action means the button gets its own handler after the loop.
    struct TTopButton
    {
        TXMButton* button;
        const char* icon;
        const char* caption;
        const char* hint;
        std::function<void()> action;
    };
    const TTopButton buttons[] = {
        {&ButLeft, "47_MenuLeft", "", "Left", [this] { Editor.ScrollLeft(); }},
        {&ButRight, "42_MenuRight", "", "Right", [this] { Editor.ScrollRight(); }},
        {&ButUp, "32_MenuUp", "", "Up", [this] { Editor.ScrollUp(); }},
        {&ButDown, "31_MenuDown", "", "Down", [this] { Editor.ScrollDown(); }},
        {&ButZin, "", "+", "Zoom in", [this] { Editor.ZoomIn(); }},
        {&ButZout, "", "-", "Zoom out", [this] { Editor.ZoomOut(); }},
        {&ButNeg, "", "\u25D0", "Palette", [this] { Editor.ToggleDarkLook(); }},
        {&ButLumP, "", "L+", "Brighter", [this] { Editor.StepLuminance(true); }},
        {&ButLumM, "", "L-", "Darker", [this] { Editor.StepLuminance(false); }},
        {&ButCoords, "", "", "Origin", nullptr},
        {&ButPaint, "", "Paint", "Paint", [this] { Editor.ButPaintClick(); }},
        {&ButClone, "", "Clone", "Clone", [this] { Editor.ButCloneClick(); }},
        {&ButUndoRedo, "11_Undo", "", "Undo/Redo", [this] { Editor.SwapBackup(); }},
        {&ButUndoAll, "", "\u21B6\u21B6", "Undo all", [this] { ButUndoAllClick(); }},
        {&ButBlink, "03_Compare", "", "Blink with original", nullptr},
        {&ButPreview, "21_Preview", "", "Preview on image", [this] { Editor.ButPreviewClick(); }},
        {&ButPrint, "", "\u2399", "Print", [this] { ButPrintClick(); }},
        {&ButHelp, "01_Help", "", "Help", [this] { ShowHelpContext(HelpContext); }},
    };
    // Each button starts one pixel after the one before it. Ten narrow buttons of 27 bring x from
    // 4 to 284 for ButPaint; the two wide ones of 46 then put ButClone at 331 and ButUndoRedo at
    // 378.
    int32_t x = 4;
    for (const TTopButton& b : buttons) {
        const bool wide = b.button == &ButPaint || b.button == &ButClone;
        b.button->setGeometry(x, 2, wide ? 46 : 27, 25);
        x += (wide ? 46 : 27) + 1;
        if (*b.icon) b.button->SetIconName(b.icon);
        if (*b.caption) b.button->SetCaption(TranslatedText(b.caption));
        b.button->SetHint(TranslatedText(b.hint));
        // Without focus on click, the toolbar leaves the keyboard with the grid or the edit that
        // has it.
        b.button->setFocusPolicy(Qt::NoFocus);
        // The action is copied into the handler because the table is a local that is gone when
        // this method returns.
        if (b.action) b.button->OnClick = [action = b.action](vcl::TComponent*) { action(); };
    }
    ButBlink.OnClick = [this](vcl::TComponent*) {
        Editor.ButBlinkClick();
        // Editor decides whether blinking is on; the timer and the pressed look are copied from it
        // after the click, so the three agree.
        TimerBlink.SetEnabled(Editor.Blinking);
        ButBlink.SetDown(Editor.Blinking);
    };
    static TTickTimer coordsRepeat;
    ButCoords.OnClick = [this](vcl::TComponent*) {
        // A click that coordsRepeat counts as a quick repeat on this button opens no menu. The
        // object is static, so it keeps its state between clicks and needs no capture.
        if (coordsRepeat.IsQuickRepeat(&ButCoords)) return;
        const QPoint below = ButCoords.mapToGlobal(QPoint(0, ButCoords.height()));
        PMCoords.Popup(below.x(), below.y());
        coordsRepeat.Start(&ButCoords);
    };

    const std::string origin = " " + Translate("Origin");
    const struct
    {
        vcl::TMenuItem* item;
        int32_t mode;
    } origins[] = {{&Origin0, 0}, {&Origin1, 1}, {&OriginSep, -1}, {&Origin2, 2}, {&Origin3, 3}};
    for (const auto& o : origins) {
        PMCoords.Items().Add(o.item);
        // Mode -1 marks the separator, which gets the caption "-" and neither a Tag nor a click
        // handler.
        if (o.mode < 0) {
            o.item->SetCaption(QStringLiteral("-"));
            continue;
        }
        // Even modes count from 0,0 and odd ones from 1,1; the icon set in FormCreate tells the
        // top corner from the bottom one.
        o.item->SetCaption(QString::fromStdString(origin + (o.mode % 2 == 0 ? "  0,0" : "  1,1")));
        o.item->Tag = o.mode;
        o.item->OnClick = [this, mode = o.mode](vcl::TComponent*) { OriginClick(mode); };
    }

    GridPanel.setFocusPolicy(Qt::StrongFocus);
    // Qt reports moves without a pressed button only when tracking is on; the brush outline needs
    // them to follow a hovering mouse.
    GridPanel.setMouseTracking(true);
    GridPanel.OnPaint = [this](vcl::TComponent*) { PaintGrid(); };
    GridPanel.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                   int32_t x, int32_t y) {
        // Taking the focus first sends later keys to the grid, and ValueEditChange then ignores
        // changes in an edit that has lost it.
        GridPanel.setFocus();
        Editor.MouseDown(EdPixelButtonIndex(button), shift, x, y);
        // The pointer is hidden while the model reports a drag; the release handler below brings
        // it back.
        if (Editor.Dragging())
            GridPanel.setCursor(Qt::BlankCursor);
        else if (Editor.ToolActive())
            ShowToolMouse(x, y);
    };
    GridPanel.OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t y) {
        // Read before MouseMove, so the test uses the state in which the move arrived, even if the
        // model changes it.
        const bool dragging = Editor.Dragging();
        Editor.MouseMove(x, y);
        if (Editor.ToolActive() && !dragging) ShowToolMouse(x, y);
    };
    GridPanel.OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                 int32_t x, int32_t y) {
        Editor.MouseUp(EdPixelButtonIndex(button), shift, x, y);
        GridPanel.unsetCursor();
        // The release can change the state of the model, so the blink controls and the brush edits
        // are filled from it again.
        TimerBlink.SetEnabled(Editor.Blinking);
        ButBlink.SetDown(Editor.Blinking);
        ShowBrushColour();
        GridPanel.Repaint();
    };
    GridPanel.OnKeyDown = [this](vcl::TComponent*, int32_t& key, vcl::TShiftState shift) {
        // Noted before the key is set to zero, which happens when Editor has handled it; the brush
        // edits are then refreshed in either case.
        const bool colourKey = key == 'C';
        if (Editor.KeyDown(key, shift)) key = 0;
        if (colourKey) ShowBrushColour();
    };
    GridPanel.OnKeyPress = [this](vcl::TComponent*, char16_t& key) {
        // Characters from 128 up are dropped, since the cast to char could not carry them as they
        // are.
        if (key < 128) Editor.KeyPress(static_cast<char>(key));
    };

    BotPanel.SetBevelOuter(vcl::bvNone);
    LabXY.setGeometry(8, 14, 120, 18);
    SetupEdPixelEdit(EdL, 130, 100);
    LabRGB.SetText(TranslatedText("RGB ="));
    LabRGB.setGeometry(240, 14, 40, 18);
    SetupEdPixelEdit(EdR, 282, 80);
    SetupEdPixelEdit(EdG, 364, 80);
    SetupEdPixelEdit(EdB, 446, 80);
    const TEdPixelChannelEdit values[] = {{&EdL, 0}, {&EdR, 1}, {&EdG, 2}, {&EdB, 3}};
    for (const auto& v : values) {
        // The table entry is captured by value: the array dies with this method, while the edit it
        // points to is a member of the form.
        v.edit->OnChange = [this, v](vcl::TComponent*) { ValueEditChange(*v.edit, v.channel); };
        v.edit->OnEnter = [this](vcl::TComponent*) { Editor.ValueEditEntered(); };
    }
    ButOk.SetCaption(TranslatedText("OK"));
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    ButCa.SetCaption(TranslatedText("Cancel"));
    ButCa.OnClick = [this](vcl::TComponent*) { SetModalResult(vcl::mrCancel); };

    ToolPanel.SetBevelOuter(vcl::bvNone);
    // Hidden until a tool is on. LayoutGrid gives it the same rectangle as BotPanel, so it covers
    // that panel when ShowState shows it.
    ToolPanel.hide();
    const struct
    {
        vcl::TLabel* label;
        const char* caption;
        int32_t x;
        int32_t width;
    } labels[] = {{&LabLX, "X", 6, 12},        {&LabX, "-", 20, 40},
                  {&LabLY, "Y", 62, 12},       {&LabY, "-", 76, 40},
                  {&LabR, "R", 120, 12},       {&LabG, "G", 196, 12},
                  {&LabB, "B", 272, 12},       {&LabelNoise, "Noise", 348, 40},
                  {&Label9, "Brush", 450, 40}, {&LabOpacity, "Opacity", 590, 50}};
    for (const auto& l : labels) {
        l.label->SetText(TranslatedText(l.caption));
        l.label->setGeometry(l.x, 14, l.width, 18);
    }
    SetupEdPixelEdit(EdPaintR, 132, 62);
    SetupEdPixelEdit(EdPaintG, 208, 62);
    SetupEdPixelEdit(EdPaintB, 284, 62);
    const TEdPixelChannelEdit paints[] = {{&EdPaintR, 0}, {&EdPaintG, 1}, {&EdPaintB, 2}};
    for (const auto& p : paints)
        p.edit->OnChange = [this, p](vcl::TComponent*) { PaintEditChange(*p.edit, p.channel); };
    SetupEdPixelEdit(EdPaintNoise, 390, 56);
    EdPaintNoise.MinValue = 0;
    EdPaintNoise.MaxValue = 1e18;
    EdPaintNoise.OnChange = [this](vcl::TComponent*) {
        Editor.Noise = static_cast<float>(EdPaintNoise.Value());
    };
    // The order of the items matters: BrushShapeChange takes index 1 as the square.
    CBBrushShape.AddItem(TranslatedText("Circle"));
    CBBrushShape.AddItem(TranslatedText("Square"));
    CBBrushShape.SetItemIndex(0);
    CBBrushShape.setGeometry(492, 12, 54, 22);
    CBBrushShape.OnChange = [this](vcl::TComponent*) { BrushShapeChange(); };
    SetupEdPixelEdit(EdBrushSize, 548, 40);
    EdBrushSize.MinValue = 1;
    EdBrushSize.MaxValue = 100;
    EdBrushSize.AlwaysInteger = true;
    EdBrushSize.setMaxLength(3);
    // Shape, size and opacity get their first values before their OnChange is attached, so this
    // filling does not pass through the handlers to Editor.
    EdBrushSize.SetValue(3);
    EdBrushSize.OnChange = [this](vcl::TComponent*) { BrushShapeChange(); };
    SetupEdPixelEdit(EdPaintOpacity, 642, 48);
    EdPaintOpacity.MinValue = 0;
    EdPaintOpacity.MaxValue = 100;
    EdPaintOpacity.Increment = 5;
    EdPaintOpacity.AlwaysInteger = true;
    EdPaintOpacity.SetValue(100);
    EdPaintOpacity.OnChange = [this](vcl::TComponent*) {
        Editor.Opacity = static_cast<float>(EdPaintOpacity.Value());
    };
    ButExitPaint.SetCaption(TranslatedText("Back"));
    ButExitPaint.setGeometry(694, 10, 40, 26);
    ButExitPaint.OnClick = [this](vcl::TComponent*) { Editor.ButExitPaintClick(); };

    TimerBlink.SetInterval(kEdPixelBlinkMs);
    TimerBlink.SetEnabled(false);
    TimerBlink.OnTimer = [this](vcl::TComponent*) {
        // A tick that arrives while the form is hidden does nothing.
        if (isVisible()) Editor.BlinkTick();
    };
}

void TFormEdPixel::FormCreate()
{
    // Two levels of answer from the model: OnRefresh refills all the controls and redraws,
    // OnRepaint only redraws the grid.
    Editor.OnRefresh = [this] { ShowState(); };
    Editor.OnRepaint = [this] { GridPanel.Repaint(); };
    Editor.ResetBrushes();
    // Mode 0 must match the picture given to ButCoords at the end; later changes go through
    // OriginClick, which sets both.
    Editor.OriginMode = 0;
    Editor.DarkLook = IsDarkSkin();
    ButCoords.SetCaption(QString());
    const bool dark = IsDarkSkin();
    Origin0.Action().setIcon(EdPixelOriginIcon(0, dark));
    Origin1.Action().setIcon(EdPixelOriginIcon(1, dark));
    Origin2.Action().setIcon(EdPixelOriginIcon(2, dark));
    Origin3.Action().setIcon(EdPixelOriginIcon(3, dark));
    ShowEdPixelOrigin(ButCoords, 0);
}

vcl::TModalResult TFormEdPixel::Execute(TAstroDocument* document, int32_t x, int32_t y)
{
    // Without a document the form is not shown, and the caller gets the same answer as after
    // Cancel.
    if (document == nullptr) return vcl::mrCancel;
    Editor.Document = document;
    Editor.CentreX = x;
    Editor.CentreY = y;
    return ShowModal();
}

void TFormEdPixel::FormShow()
{
    toolMouse_.reset();
    // The layout comes first because it passes the grid size to Editor, which has to be known when
    // Start runs.
    LayoutGrid();
    Editor.Start();
    // Keeps the form wide enough for the Cancel button. At a width of 737 the button starts at 651
    // and is 75 wide; right() is its last pixel, 725, so the minimum becomes 726.
    setMinimumWidth(std::max(minimumWidth(), ButCa.geometry().right() + 1));
    const bool colour = Editor.Document->IsColor();
    const struct
    {
        TNumEdit* edit;
        TNumEdit* paint;
        vcl::TColor tint;
    } planes[] = {{&EdR, &EdPaintR, RedBackColor()},
                  {&EdG, &EdPaintG, GreenBackColor()},
                  {&EdB, &EdPaintB, BlueBackColor()}};
    // On a grey image the plane edits are disabled, set to zero and lose their tint. The paint
    // edits stay usable, because PaintEditChange spreads one value over all three.
    for (const auto& p : planes) {
        p.edit->setEnabled(colour);
        vcl::SetControlColor(*p.edit, colour ? p.tint : vcl::clWindow);
        vcl::SetControlColor(*p.paint, colour ? p.tint : vcl::clWindow);
        if (!colour) {
            // Without the flag this zero could be taken for a value typed by the user.
            filling_ = true;
            p.edit->SetValue(0);
            filling_ = false;
        }
    }
    for (QWidget* w : std::initializer_list<QWidget*>{&LabR, &LabG, &LabB})
        w->setVisible(colour);
    LabRGB.setVisible(colour);
    ShowBrushColour();
    ShowState();
    // Keys go to the grid from the start, not to the first edit of the form.
    GridPanel.setFocus();
}

void TFormEdPixel::FormClose(vcl::TCloseAction&)
{
    // The timer stops before the editor does, so no blink tick follows Stop.
    TimerBlink.SetEnabled(false);
    Editor.Stop();
    ButBlink.SetDown(false);
}

void TFormEdPixel::ButOkClick()
{
    // Input still pending in the model is committed before the result ends the dialog.
    Editor.CommitTyping();
    SetModalResult(vcl::mrOk);
}

void TFormEdPixel::ButUndoAllClick()
{
    // The question is made from the hint of the button, so both use the same words. Any answer but
    // OK leaves the edits alone.
    const std::string text = Translate(ButUndoAll.Hint().toStdString()) + " ?";
    if (vcl::AskOkCancel(windowTitle().toStdString(), text) != vcl::IDOK) return;
    Editor.UndoAll();
}

void TFormEdPixel::ButPrintClick()
{
    if (EnsureFormPrinter().ShowModal() != vcl::mrOk) return;
    // Taken after the printer dialog has been accepted, this is a picture of the whole form with
    // its child controls, as it looks now.
    const QImage picture = grab().toImage();
    QPainter painter(&vcl::Printer());
    const QRect page = painter.viewport();
    // The picture grows or shrinks to the largest size that fits. One of 737 by 447 on a page of
    // 4000 by 6000 becomes 4000 by 2426, placed at the top left.
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(page.topLeft(), size), picture);
}

void TFormEdPixel::OriginClick(int32_t mode)
{
    ShowEdPixelOrigin(ButCoords, mode);
    Editor.SetOriginMode(mode);
    // The numbers shown belong to the former origin, so they are cleared until the next mouse move
    // over the grid fills them in.
    LabX.setText(QStringLiteral("-"));
    LabY.setText(QStringLiteral("-"));
}

void TFormEdPixel::ShowState()
{
    if (!Editor.Document) return;
    LabXY.setText(QString::fromStdString(Editor.CursorText()));
    // Each SetValue below could raise OnChange; the flag makes ValueEditChange return before it
    // writes the value back to the image.
    filling_ = true;
    EdL.SetValue(Editor.CursorGray());
    if (Editor.Document->IsColor()) {
        const TAImage::TRgb p = Editor.CursorRGB();
        EdG.SetValue(p.G);
        EdR.SetValue(p.R);
        EdB.SetValue(p.B);
    }
    filling_ = false;
    ButPaint.SetDown(Editor.PaintDown());
    ButClone.SetDown(Editor.CloneDown());
    ButBlink.SetDown(Editor.Blinking);
    ButUndoRedo.setEnabled(Editor.UndoEnabled);
    ButUndoAll.setEnabled(Editor.UndoEnabled);
    // The panel is touched only when a tool has been switched on or off, not on every refresh.
    if (ToolPanel.isVisible() != Editor.ToolActive()) {
        ToolPanel.setVisible(Editor.ToolActive());
        // Raised because it shares its rectangle with BotPanel. When the tool goes off, the
        // remembered position is dropped, so the next tool does not begin with an old outline.
        if (Editor.ToolActive())
            ToolPanel.raise();
        else
            toolMouse_.reset();
    }
    GridPanel.Repaint();
}

void TFormEdPixel::ShowBrushColour()
{
    filling_ = true;
    // On a grey image the green component stands for the brush in the red edit too, so all three
    // edits show one number.
    EdPaintR.SetValue(Editor.Document && !Editor.Document->IsColor() ? Editor.BrushG : Editor.BrushR);
    EdPaintG.SetValue(Editor.BrushG);
    EdPaintB.SetValue(Editor.BrushB);
    filling_ = false;
}

void TFormEdPixel::ValueEditChange(TNumEdit& edit, int32_t channel)
{
    // Only typing counts: values filled in by code, edits without focus and changes while a tool
    // is on are ignored.
    if (filling_ || !edit.hasFocus() || Editor.ToolActive()) return;
    Editor.SetCursorValue(channel, edit.Value());
    filling_ = true;
    // Only the edits the user is not typing in are refilled, so the text under the caret stays
    // untouched. A new grey value on a colour image updates red, green and blue; a new plane value
    // updates EdL.
    if (channel == 0 && Editor.Document->IsColor()) {
        const TAImage::TRgb p = Editor.CursorRGB();
        EdR.SetValue(p.R);
        EdG.SetValue(p.G);
        EdB.SetValue(p.B);
    } else if (channel != 0) {
        EdL.SetValue(Editor.CursorGray());
    }
    filling_ = false;
    ButUndoRedo.setEnabled(Editor.UndoEnabled);
    ButUndoAll.setEnabled(Editor.UndoEnabled);
}

// Writes one component of the brush. On a grey image, typing 500 in any of the three edits sets
// all components to 500 and fills the other two edits; the flag stops their change events at the
// first line.
void TFormEdPixel::PaintEditChange(TNumEdit& edit, int32_t channel)
{
    if (filling_) return;
    const float v = static_cast<float>(edit.Value());
    (channel == 0 ? Editor.BrushR : channel == 1 ? Editor.BrushG : Editor.BrushB) = v;
    // A grey image paints one value: the red edit stands for all three.
    if (Editor.Document && !Editor.Document->IsColor() && edit.hasFocus()) {
        Editor.BrushR = Editor.BrushG = Editor.BrushB = v;
        filling_ = true;
        for (TNumEdit* other : {&EdPaintR, &EdPaintG, &EdPaintB})
            if (other != &edit) other->SetValue(v);
        filling_ = false;
    }
}

void TFormEdPixel::ShowToolMouse(int32_t x, int32_t y)
{
    // PaintGrid draws the outlines at this position in grid panel pixels; the labels instead show
    // the image pixel under it, converted to the chosen origin.
    toolMouse_ = TPoint{x, y};
    const TPoint pixel = Editor.CellAt(x, y);
    const TPoint shown = Editor.DisplayCoords(pixel.x, pixel.y);
    LabX.setText(QString::number(shown.x));
    LabY.setText(QString::number(shown.y));
    GridPanel.Repaint();
}

void TFormEdPixel::BrushShapeChange()
{
    Editor.Square = CBBrushShape.ItemIndex() == 1;
    // The edit has limits of its own, but the model must not see a value outside them while one is
    // being typed: 0 gives 1 and 150 gives 100.
    Editor.Size = std::clamp(EdBrushSize.GetIntValue(), 1, 100);
    // The mouse is usually over the edits now, so the changed brush is shown in the middle of the
    // grid.
    toolMouse_ = TPoint{GridPanel.width() / 2, GridPanel.height() / 2};
    GridPanel.Repaint();
}

void TFormEdPixel::PaintGrid()
{
    const vcl::TBitmap& bitmap = Editor.GridBitmap;
    // The QImage wraps the memory of GridBitmap without copying it, reading rows downward from
    // ScanLine(0). It must not outlive the bitmap, nor may the bitmap change size while it is in
    // use.
    const QImage view(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.BytesPerRow(),
                      QImage::Format_RGB32);
    vcl::TCanvas& canvas = GridPanel.Canvas();
    canvas.Draw(0, 0, view);
    // The position is empty after FormShow and after a tool is switched off, until the mouse moves
    // or the brush changes.
    if (!Editor.ToolActive() || !toolMouse_) return;
    // Away from the mouse (after a change of the brush) the brush alone is
    // shown, in the paint tool's grey.
    const std::vector<TPixelEditor::TBrushOutline> outlines =
        GridPanel.underMouse()
            ? Editor.ToolOutlines(toolMouse_->x, toolMouse_->y)
            : std::vector{Editor.BrushOutline(toolMouse_->x, toolMouse_->y, kEdPixelBrushGrey)};
    // A clear brush leaves the cells inside the outline visible.
    canvas.Brush.Style = vcl::bsClear;
    for (const TPixelEditor::TBrushOutline& o : outlines) {
        canvas.Pen.Color = o.Color;
        canvas.Pen.Style = vcl::psDot;
        if (o.Square)
            canvas.Rectangle(o.Left, o.Top, o.Right, o.Bottom);
        else
            canvas.Ellipse(o.Left, o.Top, o.Right, o.Bottom);
    }
    // The canvas belongs to the panel, so the pen and brush are set back for whatever is drawn on
    // it next.
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.Brush.Style = vcl::bsSolid;
}

// Fits whole cells into the free space and centres them. For a form of 737 by 447 the space is 716
// by 363; with cells of 20 by 20 that makes 35 by 18 cells, 700 by 360 pixels, at 18, 34. CellW
// and CellH must not be zero.
QRect TFormEdPixel::GridArea() const
{
    const int32_t spareW = width() - 21;
    const int32_t spareH = height() - kEdPixelBotH - kEdPixelTopH - 9;
    // At least one cell remains, even when the space is smaller than a cell.
    const int32_t w = std::max(1, spareW / Editor.CellW) * Editor.CellW;
    const int32_t h = std::max(1, spareH / Editor.CellH) * Editor.CellH;
    return {(spareW - w) / 2 + 10, (spareH - h) / 2 + kEdPixelTopH + 4, w, h};
}

void TFormEdPixel::LayoutGrid()
{
    TopPanel.setGeometry(0, 0, width(), kEdPixelTopH);
    BotPanel.setGeometry(0, height() - kEdPixelBotH, width(), kEdPixelBotH);
    ToolPanel.setGeometry(BotPanel.geometry());
    // Below a width of 580 the buttons stop moving left.
    const int32_t right = std::max(width(), 580);
    ButOk.setGeometry(right - 168, 10, 75, 26);
    ButCa.setGeometry(right - 86, 10, 75, 26);
    const QRect area = GridArea();
    GridPanel.setGeometry(area);
    // The model gets exactly the size of the panel, so its bitmap and the mouse positions refer to
    // the same area.
    Editor.SetGridSize(area.width(), area.height());
    GridPanel.Repaint();
    // The frame is drawn by the form itself in paintEvent, so the form needs a repaint besides
    // that of the panel.
    update();
}

void TFormEdPixel::resizeEvent(QResizeEvent* event)
{
    vcl::TForm::resizeEvent(event);
    LayoutGrid();
}

void TFormEdPixel::paintEvent(QPaintEvent* event)
{
    vcl::TForm::paintEvent(event);
    // A sunken frame round the grid area.
    QPainter painter(this);
    const int32_t top = kEdPixelTopH + 2;
    const int32_t bottom = height() - kEdPixelBotH - 3;
    const int32_t left = 6;
    const int32_t right = width() - 7;
    // Shadow at the top and left with the light colour at the right and bottom gives the sunken
    // look.
    painter.setPen(vcl::ToQColor(vcl::SysColor(vcl::clBtnShadow)));
    painter.drawLine(left, top, right, top);
    painter.drawLine(left, top, left, bottom);
    painter.setPen(vcl::ToQColor(vcl::SysColor(vcl::clWindow)));
    painter.drawLine(right, top, right, bottom);
    painter.drawLine(left, bottom, right, bottom);
}

void TFormEdPixel::wheelEvent(QWheelEvent* event)
{
    const vcl::TShiftState shift = vcl::ShiftStateOf(event->modifiers(), event->buttons());
    // The model also learns whether an edit is active or the grid has the focus, and its answer
    // tells whether it used the wheel. An unused event goes to the base class.
    if (Editor.Document &&
        Editor.MouseWheel(event->angleDelta().y(), shift, ActiveIsEdit(), GridPanel.hasFocus()))
        event->accept();
    else
        vcl::TForm::wheelEvent(event);
}

void InstallFormEdPixel()
{
    // The form is built only when the factory calls the lambda, and the unique_ptr passes
    // ownership to the caller.
    vcl::TFormFactory<IFormEdPixel>::Install(
        [] { return std::unique_ptr<IFormEdPixel>(vcl::CreateForm<TFormEdPixel>(nullptr)); });
}

} // namespace ov

/*
 * Lets the user place a pasted image by typing, by taking a position from another image or by a
 * joystick picture, with each way ending in Engine.Compute. The last two go through MoveTo, which
 * writes both edits and then computes. A press on the joystick stores the start position, moves
 * drag relative to it, and a release without movement counts as a click. The Dragging flag keeps
 * ParameterChange from computing on its own meanwhile.
 */
#include "dialogs/fPasteInto.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "base/Colors.h"
#include "documents/drawing/LightenBitmap.h"
#include "documents/uAstroDoc.h"
#include "vcl/QtUiServices.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <QPainter>
#include <QPolygon>

namespace ov {

namespace {

constexpr int32_t kJoystickWidth = 77;
constexpr int32_t kJoystickHeight = 79;

// The joystick: a shaded disc with the four direction arrows.
QImage JoystickPicture()
{
    QImage picture(kJoystickWidth, kJoystickHeight, QImage::Format_RGB32);
    picture.fill(QColor(212, 208, 200));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The centre is (38.5, 39.5), so radii of 36 and 37 leave a margin of 2.5 pixels on every
    // side.
    const QPointF centre(kJoystickWidth / 2.0, kJoystickHeight / 2.0);
    // The focal point sits 8 pixels up and left of the centre, which puts the highlight there.
    QRadialGradient shade(centre, 36.0, centre - QPointF(8, 8));
    shade.setColorAt(0.0, QColor(250, 250, 250));
    shade.setColorAt(1.0, QColor(120, 120, 120));
    painter.setPen(QPen(QColor(64, 64, 64), 1.0));
    painter.setBrush(shade);
    painter.drawEllipse(centre, 36.0, 37.0);
    painter.setBrush(QColor(48, 48, 48));
    // Arrow tips lie 4 pixels from the edges: the left one at x = 4, the right one at 77 - 5 = 72,
    // with 76 as the last column.
    const int32_t cx = kJoystickWidth / 2, cy = kJoystickHeight / 2;
    painter.drawPolygon(QPolygon({QPoint(cx, 4), QPoint(cx - 7, 14), QPoint(cx + 7, 14)}));
    painter.drawPolygon(QPolygon({QPoint(cx, kJoystickHeight - 5), QPoint(cx - 7, kJoystickHeight - 15),
                                  QPoint(cx + 7, kJoystickHeight - 15)}));
    painter.drawPolygon(QPolygon({QPoint(4, cy), QPoint(14, cy - 7), QPoint(14, cy + 7)}));
    painter.drawPolygon(QPolygon({QPoint(kJoystickWidth - 5, cy), QPoint(kJoystickWidth - 15, cy - 7),
                                  QPoint(kJoystickWidth - 15, cy + 7)}));
    painter.drawEllipse(QPointF(cx, cy), 6.0, 6.0);
    return picture;
}

} // namespace

TFormPasteInto::TFormPasteInto(QWidget* parent) : TLiveFilterForm(parent), joystick_(JoystickPicture())
{
    SetCaption("Paste into image");
    HelpContext = 204;
    AttachFrame(Engine);
    Label1.SetText("X , Y");
    BindEdit(TPasteIntoEngine::kX, EdX);
    BindEdit(TPasteIntoEngine::kY, EdY);
    LabOpacity.SetText("Opacity");
    BindEdit(TPasteIntoEngine::kOpacity, EdOpacity);
    LabOffset.SetText("Offset");
    BindEdit(TPasteIntoEngine::kOffset, EdOffset);
    LabMode.SetText("Mode");
    for (const char* text : TPasteIntoEngine::kModeTexts)
        CbMode.AddItem(text);
    ButGetXY.SetText("...");
    ButGetXY.SetHint("Get from image ...");
    // Each edit is captured so that ParameterChange can check whether that one has the focus.
    for (TNumEdit* edit : {&EdX, &EdY, &EdOpacity, &EdOffset})
        edit->OnChange = [this, edit](vcl::TComponent*) { ParameterChange(*edit); };
    CbMode.OnChange = [this](vcl::TComponent*) { ParameterChange(CbMode); };
    ButGetXY.OnClick = [this](vcl::TComponent*) { ButGetXYClick(); };
    ImageJoystick.setCursor(Qt::PointingHandCursor);
    ImageJoystick.OnPaint = [this](vcl::TComponent*) { PaintJoystick(); };
    ImageJoystick.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t x,
                                       int32_t y) { ImageJoystickMouseDown(x, y); };
    ImageJoystick.OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t y) {
        ImageJoystickMouseMove(x, y);
    };
    ImageJoystick.OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t x,
                                     int32_t y) { ImageJoystickMouseUp(x, y); };
    Label1.setGeometry(10, 21, 60, 18);
    EdX.setGeometry(72, 18, 70, 22);
    EdY.setGeometry(146, 18, 70, 22);
    ButGetXY.setGeometry(220, 18, 28, 22);
    LabOpacity.setGeometry(10, 49, 60, 18);
    EdOpacity.setGeometry(72, 46, 70, 22);
    LabOffset.setGeometry(10, 77, 60, 18);
    EdOffset.setGeometry(72, 74, 70, 22);
    LabMode.setGeometry(10, 105, 60, 18);
    CbMode.setGeometry(72, 102, 144, 22);
    ImageJoystick.setGeometry(264, 18, kJoystickWidth, kJoystickHeight);
    FinishLayout(4);
}

void TFormPasteInto::SetDocument(const TLiveLaunch& launch)
{
    const TPastePlacement at = Engine.Place(launch.Document, launch.X, launch.Y);
    // A launch without a positive limit falls back to 30000 in both directions. The limits are set
    // before the values, so the position is entered under the new range.
    const double limit = launch.Limit > 0 ? launch.Limit : 30000;
    for (TNumEdit* edit : {&EdX, &EdY}) {
        edit->MinValue = -limit;
        edit->MaxValue = limit;
    }
    EdX.SetValue(at.X);
    EdY.SetValue(at.Y);
    EdOpacity.SetValue(Engine.ShownValue(TPasteIntoEngine::kOpacity));
    EdOffset.SetValue(0.0);
    CbMode.SetIndexClamped(TPasteIntoEngine::ShownMode());
    // Taking a position from another image needs a second one to be open.
    ButGetXY.SetVisible(OVMasterImages->Count() > 1);
    // Computed explicitly, because ParameterChange computes only for a focused control on a
    // visible form.
    Engine.Compute();
}

void TFormPasteInto::FormShow()
{
    // Runs once per form, since a second pass would lighten the already lightened joystick again.
    if (shown_) return;
    shown_ = true;
    if (!IsDarkSkin()) return;
    const std::unique_ptr<vcl::TBitmap> bitmap = vcl::BitmapOfImage(joystick_);
    if (!bitmap) return;
    LightenBitmap(*bitmap);
    joystick_ = vcl::ImageOfBitmap(*bitmap);
    ImageJoystick.Invalidate();
}

void TFormPasteInto::PaintJoystick()
{
    ImageJoystick.Canvas().Draw(0, 0, joystick_);
}

void TFormPasteInto::ParameterChange(QWidget& control)
{
    Engine.OtherChanged();
    // Values set by code only mark the change. During a drag MoveTo does the computing, so the
    // edits it writes must not add passes of their own.
    if (control.hasFocus() && isVisible() && !Dragging) Engine.Compute();
}

void TFormPasteInto::MoveTo(const TPastePlacement& at)
{
    EdX.SetValue(at.X);
    EdY.SetValue(at.Y);
    // Comes after both edits are set, so it works with the complete new position.
    Engine.Compute();
}

void TFormPasteInto::ButGetXYClick()
{
    TAstroDocument* other = OVMasterImages->ChooseImage(Engine.Document, "", "", 0);
    // The choice may be modal: the dialog may have closed with its document.
    TPastePlacement at;
    // Closed is tested first, so nothing more of the dialog is used once it has closed. The corner
    // in at is used only when PasteCornerFrom succeeds.
    if (Engine.Closed() || other == nullptr || !PasteCornerFrom(*other, at)) return;
    EdX.setFocus();
    MoveTo(at);
}

void TFormPasteInto::ImageJoystickMouseDown(int32_t x, int32_t y)
{
    Dragging = true;
    Moved = false;
    pressX_ = x;
    pressY_ = y;
    // The position at the press is kept so that every move starts from it and rounding can't add
    // up over a drag.
    startX_ = EdX.GetIntValue();
    startY_ = EdY.GetIntValue();
}

void TFormPasteInto::ImageJoystickMouseMove(int32_t x, int32_t y)
{
    if (!Dragging || Engine.Document == nullptr) return;
    // Once set, this stays true until the next press, so dragging back to the starting point
    // doesn't turn into a click.
    if (x != pressX_ || y != pressY_) Moved = true;
    // The whole offset since the press is passed: pressed at (40, 40) and now at (46, 37) gives 6
    // and -3, along with the zoom factor.
    MoveTo(JoystickDrag(startX_, startY_, x - pressX_, y - pressY_, Engine.Document->ZoomFactor()));
}

void TFormPasteInto::ImageJoystickMouseUp(int32_t x, int32_t y)
{
    // A click is judged by where it fell on the picture, hence the widget's size; it starts from
    // the current edits.
    if (Dragging && !Moved)
        MoveTo(JoystickClick(EdX.GetIntValue(), EdY.GetIntValue(), x, y, ImageJoystick.width(),
                             ImageJoystick.height()));
    // Cleared last, so the edits written by MoveTo still fall under the drag test in
    // ParameterChange.
    Dragging = false;
}

int32_t TFormPasteInto::ListIndex(int32_t)
{
    // The index is ignored because this dialog has a single list.
    return CbMode.ItemIndex();
}

} // namespace ov

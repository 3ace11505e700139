// The atlas window's planning panels under its top panel, and the first of
// them, the mosaic planner: a grid of camera frames over the chart's centre
// whose panel centres go to the clipboard.

#include "atlas/fChart.h"

#include "atlas/MosaicPlanner.h"
#include "base/options/TOVOptions.h"
#include "platform/UserLocale.h"
#include "tools/TAsk1f.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/Application.h"
#include "vcl/KeyState.h"
#include "vcl/UiServices.h"

#include <QLabel>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace ov {

namespace {

// The height, side and gap are unscaled sizes that pass through ScaleByDpi before use. The label
// size is in points and goes to the font as it is.
constexpr int32_t kPlanningPanelHeight = 30;
constexpr int32_t kPlanningButtonSide = 26;
constexpr int32_t kPlanningGap = 4;
constexpr int32_t kPlanningLabelPoints = 10;

} // namespace

// Builds all three panels first and lays them out afterwards, because the label widths depend on
// the texts and the minimum width set by the panel builders. A control added to a panel must also
// be listed in its strip to get a place.
void TFormChart::BuildPlanningPanels()
{
    PMenuChart.Items().Add(&Mosaic1);
    PMenuChart.Items().Add(&Images1);
    Mosaic1.SetCaption("Mosaic");
    Images1.SetCaption("Overlapped images");
    Mosaic1.OnClick = [this](vcl::TComponent*) { Mosaic1Click(); };
    Images1.OnClick = [this](vcl::TComponent*) { Images1Click(); };
    Rotator1.OnClick = [this](vcl::TComponent*) { Rotator1Click(); };
    BuildMosaicPanel();
    BuildImagesPanel();
    BuildRotatorPanel();

    // Each strip lines its controls up from the left, and lies just below
    // the top panel (PanelTopResize keeps it there).
    QFont labelFont = LabRota.font();
    // One font, derived from that of LabRota, serves the labels of all the strips, so they match
    // whatever font the other labels started with.
    labelFont.setPointSize(kPlanningLabelPoints);
    const std::pair<vcl::TPanel*, std::vector<QWidget*>> strips[] = {
        {&PanelMosaic,
         {&LabMosaX, &ButMosaXMinus, &ButMosaXPlus, &LabMosaY, &ButMosaYMinus, &ButMosaYPlus, &ButMosaRotPlus,
          &ButMosaRotMinus, &ButMosaMenu}},
        {&PanelImages,
         {&ButImagesLeft, &ButImagesRight, &ButImagMenu, &ButImagesAdd, &ButImagesHide, &ButImageBlink}},
        {&PanelRotator, {&ButRotatorMinus, &ButRotatorPlus, &LabRota, &ButRotaMenu}}};
    const int32_t height = ScaleByDpi(kPlanningPanelHeight);
    for (const auto& [panel, widgets] : strips) {
        panel->SetBevelOuter(vcl::bvNone);
        // The running left edge. At a scale of one, with six buttons 26 wide, the images strip
        // puts them at 4, 34, 64, 94, 124 and 154 and ends with x at 184, which becomes the
        // panel's width with the closing gap included.
        int32_t x = ScaleByDpi(kPlanningGap);
        for (QWidget* widget : widgets) {
            // Labels take the size of their text. The other widgets get a fixed height and at
            // least that width, so a button already made wider for its caption keeps its width.
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                label->setFont(labelFont);
                label->adjustSize();
            } else {
                widget->resize(std::max(widget->width(), ScaleByDpi(kPlanningButtonSide)),
                               ScaleByDpi(kPlanningButtonSide));
            }
            // Centres the widget vertically: a button 26 high in a strip 30 high lies 2 from the
            // top.
            widget->move(x, (height - widget->height()) / 2);
            x += widget->width() + ScaleByDpi(kPlanningGap);
        }
        panel->setGeometry(0, PanelTop.height(), x, height);
    }
}

// Flips the engine's flag through the reference, then brings the menu check and the panel in line
// with it. At most one planning panel stays open. With Images open, showing Mosaic calls
// Images1Click, which comes back here and turns its flag to false; the nested call then skips the
// block below, so the recursion ends after one level.
void TFormChart::TogglePlanningPanel(bool& visible, vcl::TMenuItem& item, vcl::TPanel& panel)
{
    visible = !visible;
    item.SetChecked(visible);
    panel.setVisible(visible);
    // The others close through their own toggles, which end what they run.
    if (visible) {
        if (&panel != &PanelMosaic && Engine.MosaicVisible) Mosaic1Click();
        if (&panel != &PanelImages && Engine.ImagesVisible) Images1Click();
        if (&panel != &PanelRotator && Engine.RotatorVisible) Rotator1Click();
    }
    // Runs after showing and after hiding, since both change the room taken below the top panel.
    PlaceErrorLabel();
}

// Opens the menu at the button's lower left corner. The menu wants screen coordinates, hence the
// mapping.
void TFormChart::PopupUnder(vcl::TPopupMenu& menu, const QWidget& button)
{
    const QPoint at = button.mapToGlobal(QPoint(0, button.height()));
    menu.Popup(at.x(), at.y());
}

void TFormChart::BuildMosaicPanel()
{
    LabMosaX.setText(QStringLiteral("X"));
    LabMosaY.setText(QStringLiteral("Y"));
    const std::pair<TSMyButton*, const char*> buttons[] = {{&ButMosaXMinus, "-"},  {&ButMosaXPlus, "+"},
                                                           {&ButMosaYMinus, "-"},  {&ButMosaYPlus, "+"},
                                                           {&ButMosaRotPlus, "<"}, {&ButMosaRotMinus, ">"}};
    // All six buttons share one handler, which looks the sender up in its own table. A new button
    // has to be entered in both places.
    for (const auto& [button, caption] : buttons) {
        button->SetCaption(QString::fromLatin1(caption));
        button->OnClick = [this](vcl::TComponent* sender) { ButMosaXMinusClick(sender); };
    }
    ButMosaRotPlus.SetHint(QStringLiteral("Rotate"));
    ButMosaRotMinus.SetHint(QStringLiteral("Rotate"));
    for (vcl::TMenuItem* item : {&MosaicOverlap1, &MosaicCopy1, &MosaicCopy2, &MosaicCopy3, &MosaicClose1})
        PMMosaic.Items().Add(item);
    MosaicOverlap1.SetCaption("Overlap");
    MosaicCopy1.SetCaption("Copy to clipboard");
    MosaicCopy2.SetCaption("Copy (for Spreadsheet)");
    MosaicCopy3.SetCaption("Copy (for telescope list)");
    MosaicClose1.SetCaption("Close");
    MosaicOverlap1.OnClick = [this](vcl::TComponent*) { MosaicOverlap1Click(); };
    // The three copy items differ only in the text format, which MosaicCopy1Click picks by the
    // sender.
    for (vcl::TMenuItem* item : {&MosaicCopy1, &MosaicCopy2, &MosaicCopy3})
        item->OnClick = [this](vcl::TComponent* sender) { MosaicCopy1Click(sender); };
    MosaicClose1.OnClick = [this](vcl::TComponent*) { Mosaic1Click(); };
}

// The null sender matches no button, so the call below changes no grid setting beyond clamping it.
// It then redraws, which also removes the frames when the panel was closed, and shows the status
// text only when it was opened.
void TFormChart::Mosaic1Click()
{
    TogglePlanningPanel(Engine.MosaicVisible, Mosaic1, PanelMosaic);
    ButMosaXMinusClick(nullptr);
}

void TFormChart::ButMosaXMinusClick(vcl::TComponent* sender)
{
    const std::pair<const TSMyButton*, TMosaicButton> buttons[] = {
        {&ButMosaXMinus, TMosaicButton::XMinus},   {&ButMosaXPlus, TMosaicButton::XPlus},
        {&ButMosaYMinus, TMosaicButton::YMinus},   {&ButMosaYPlus, TMosaicButton::YPlus},
        {&ButMosaRotPlus, TMosaicButton::RotPlus}, {&ButMosaRotMinus, TMosaicButton::RotMinus}};
    // A null or unknown sender gives the end of the table, which is the case without a press.
    const auto pressed = std::find_if(std::begin(buttons), std::end(buttons),
                                      [sender](const auto& b) { return b.first == sender; });
    // A press clamps the grid itself; without one (the panel shown) only the
    // clamp runs.
    if (pressed != std::end(buttons))
        PressMosaicButton(Engine, pressed->second, vcl::CtrlPressed(), vcl::ShiftPressed());
    else
        ClampMosaicGrid(Engine);
    Redraw();
    // With the panel hidden, the status bar is left to other texts, such as the one written on
    // mouse moves.
    if (!Engine.MosaicVisible) return;
    // Lets the pending messages, such as a repaint, run before the text is written, so that a
    // status text they set does not replace the mosaic's. The grid is read after this call, so the
    // text reflects what those messages may have changed.
    vcl::ProcessMessages();
    const TObservatoryOptions& observatory = GlobalOptions.Observatory;
    SBInfo.SetText(
        QString::fromStdString(MosaicStatusText(Engine, observatory.CCDFieldX, observatory.CCDFieldY)));
}

// The dialog works in whole percent, the engine in a fraction: 15 is stored as 0.15, and the
// limits 0 and 50 keep it between 0 and 0.5. Cancelling leaves the old overlap.
void TFormChart::MosaicOverlap1Click()
{
    TAsk1f* ask = Ask1f();
    if (ask == nullptr) return;
    ask->SetupInt(Translate("Overlap"), "%", 0, 50, 10, 1, true, 0);
    if (ask->ShowModal() != vcl::mrOk) return;
    Engine.MosaicOverlap = ask->IntValue / 100.0;
    Redraw();
}

void TFormChart::MosaicCopy1Click(vcl::TComponent* sender)
{
    TMosaicCopy kind = TMosaicCopy::Plain;
    if (sender == &MosaicCopy2) kind = TMosaicCopy::Spreadsheet;
    if (sender == &MosaicCopy3) kind = TMosaicCopy::TelescopeList;
    const TObservatoryOptions& observatory = GlobalOptions.Observatory;
    // The centres are worked out at the moment of the copy from the chart, the grid and the camera
    // field in the options, so they follow the chart's present centre.
    const std::vector<TSkyRaDec> centres =
        MosaicCentres(*Engine.Chart, Engine, observatory.CCDFieldX, observatory.CCDFieldY);
    // Only the spreadsheet copy follows the user's locale, where 12.5 may have to read 12,5 to be
    // taken as a number. The other two formats keep the point.
    const char separator = kind == TMosaicCopy::Spreadsheet ? platform::UserDecimalSeparator() : '.';
    // The grid's size goes along with the centres: 3 columns by 2 rows pass 6 panels and 2 rows.
    const std::string text =
        MosaicCopyText(kind, centres, Engine.MosaicCols * Engine.MosaicRows, Engine.MosaicRows, separator);
    vcl::UiServices().SetClipboardText(text);
}

} // namespace ov

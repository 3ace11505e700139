/*
 * Lets the user choose which devices to connect and which of their windows to open, then starts
 * the run. The table rows_ ties each device entry to its controls, and layout, loading and reading
 * back all loop over it. FormCreate draws the two glyphs first, because LoadChoices puts them on
 * the buttons. On Connect the controls are turned into two bit masks and handed to RunConnectAll,
 * whose outcome decides whether the dialog closes.
 */
#include "devicewindows/fGUIConnectAll.h"

#include "base/Colors.h"
#include "devicewindows/IDeviceBridge.h"
#include "ui/LibBitmap.h"

#include <cstdlib>

namespace ov {

namespace {

constexpr int32_t kConnectAllRow = 22;
constexpr int32_t kConnectAllWidth = 220;
constexpr int32_t kConnectAllGlyph = 16;
constexpr uint32_t kGlyphBackground = 0xFFFFFFu;
constexpr uint32_t kGlyphYes = 0x00A000u;
constexpr uint32_t kGlyphNo = 0xC00000u;

// A tick (yes) or a cross (no), two pixels wide, on a white background that
// the button makes transparent.
vcl::TBitmap ShowGlyph(bool yes)
{
    vcl::TBitmap glyph(kConnectAllGlyph, kConnectAllGlyph, vcl::TPixelFormat::pf32bit);
    for (int32_t y = 0; y < kConnectAllGlyph; ++y) {
        // Rows are counted from the bottom, so a small y lies low in the picture and the tick's
        // corner points down.
        uint32_t* row = glyph.Pixels32FromBottom(y);
        for (int32_t x = 0; x < kConnectAllGlyph; ++x) {
            bool on = false;
            if (x >= 2 && x <= 13 && y >= 2 && y <= 13) {
                // The tick's arms meet at x = 6, where 10 - 6 and 6 - 2 both give y = 4. The left
                // arm starts at (2, 8) and the right one ends at (13, 11). The cross follows the
                // two diagonals x = y and x + y = 15.
                if (yes)
                    on = x <= 6 ? std::abs(y - (10 - x)) <= 1 : std::abs(y - (x - 2)) <= 1;
                else
                    on = std::abs(x - y) <= 1 || std::abs(x + y - 15) <= 1;
            }
            row[x] = on ? (yes ? kGlyphYes : kGlyphNo) : kGlyphBackground;
        }
    }
    return glyph;
}

} // namespace

// Each row pairs an entry of kConnectAllRows with its controls by position, so a change of order
// there needs the same change here. The pointers refer to this form's own members, and a null
// button marks a camera.
TFormGUIConnectAll::TFormGUIConnectAll(QWidget* parent)
    : TForm(parent), rows_{{{&kConnectAllRows[0], &CBMainCamera, nullptr},
                            {&kConnectAllRows[1], &CBGuideCamera, nullptr},
                            {&kConnectAllRows[2], &CBFilterWheel, &ButFilterWheel},
                            {&kConnectAllRows[3], &CBTelescope, &ButTelescope},
                            {&kConnectAllRows[4], &CBFocuser, &ButFocuser},
                            {&kConnectAllRows[5], &CBFocuser2, &ButFocuser2},
                            {&kConnectAllRows[6], &CBRotator, &ButRotator},
                            {&kConnectAllRows[7], &CBSwitches1, &ButSwitches1},
                            {&kConnectAllRows[8], &CBSwitches2, &ButSwitches2},
                            {&kConnectAllRows[9], &CBCover, &ButCover},
                            {&kConnectAllRows[10], &CBSafetyMonitor, &ButSafetyMonitor},
                            {&kConnectAllRows[11], &CBWeather, &ButWeather},
                            {&kConnectAllRows[12], &CBDome, &ButDome}}}
{
    vcl::TForm::SetCaption("Connect all");
}

void TFormGUIConnectAll::BuildLayout()
{
    // Thirteen rows of 22 pixels bring top from 8 to 294. The gap makes it 302, and the window is
    // 302 + 36 = 338 high.
    int32_t top = 8;
    for (const TRowControls& row : rows_) {
        row.Box->SetText(row.Row->Caption);
        row.Box->setGeometry(12, top, 150, kConnectAllRow - 2);
        if (row.Show != nullptr) {
            TXMButton& button = *row.Show;
            button.setGeometry(170, top, 28, kConnectAllRow - 2);
            button.SetHint("Show dialog window");
            // The captured reference is to a member button, not to the loop variable, so it stays
            // valid as long as the form.
            button.OnClick = [this, &button](vcl::TComponent*) { ButTelescopeClick(button); };
            row.Box->OnClick = [this](vcl::TComponent*) { CBTelescopeClick(); };
        }
        top += kConnectAllRow;
    }
    top += 8;
    ButConnect.SetText("Connect");
    ButConnect.SetDefault(true);
    ButConnect.setGeometry(12, top, 90, 26);
    ButConnect.OnClick = [this](vcl::TComponent*) { ButConnectClick(); };
    ButCancel.SetText("Cancel");
    ButCancel.Cancel = true;
    // Ends the modal dialog without calling ButConnectClick, so the choices are dropped.
    ButCancel.ModalResult = vcl::mrCancel;
    ButCancel.setGeometry(kConnectAllWidth - 102, top, 90, 26);
    setFixedSize(kConnectAllWidth, top + 36);
}

void TFormGUIConnectAll::FormCreate()
{
    bmpYes_ = ShowGlyph(true);
    bmpNo_ = ShowGlyph(false);
    // The glyphs are adapted before LoadChoices assigns them to the buttons.
    if (IsDarkSkin()) {
        InvertGlyphGrey(bmpYes_);
        InvertGlyphGrey(bmpNo_);
    }
    BuildLayout();
    LoadChoices();
    PrepareLook();
}

void TFormGUIConnectAll::LoadChoices()
{
    const TConnectAllChoices choices = LoadConnectAllChoices();
    for (const TRowControls& row : rows_) {
        row.Box->SetChecked(choices.IsTicked(*row.Row));
        if (row.Show == nullptr) continue;
        // The Tag has to be set before DrawShowButton, which picks the glyph from it.
        row.Show->Tag = choices.ShowsWindow(*row.Row) ? 1 : 0;
        DrawShowButton(*row.Show);
    }
    UpdateShowButtons();
}

// Only the visibility changes. A hidden button keeps its Tag, so ticking the device again brings
// back the earlier choice.
void TFormGUIConnectAll::UpdateShowButtons()
{
    for (const TRowControls& row : rows_)
        if (row.Show != nullptr) row.Show->setVisible(row.Box->Checked());
}

void TFormGUIConnectAll::ToggleShowButton(TXMButton& button)
{
    button.Tag = button.Tag == 0 ? 1 : 0;
    DrawShowButton(button);
}

void TFormGUIConnectAll::DrawShowButton(TXMButton& button)
{
    button.SetBitmap(button.Tag != 0 ? bmpYes_ : bmpNo_);
    button.CenterGlyph();
}

TConnectAllChoices TFormGUIConnectAll::Choices() const
{
    TConnectAllChoices choices;
    for (const TRowControls& row : rows_) {
        // A row with Bit 3 gives 1 << 3 = 8, and ticking rows with bits 0 and 3 gives the mask 9.
        const int32_t bit = 1 << row.Row->Bit;
        if (row.Box->Checked()) choices.Ticked |= bit;
        if (row.Show != nullptr && row.Show->Tag != 0) choices.ShowWindows |= bit;
    }
    return choices;
}

void TFormGUIConnectAll::ButConnectClick()
{
    IDeviceBridge* bridge = DeviceBridge();
    // Without a bridge the click does nothing and the dialog stays open.
    if (bridge == nullptr) return;
    // The run lets messages through after each device: a second click must
    // not start a second run inside it.
    ButConnect.setEnabled(false);
    const TConnectAllOutcome outcome = RunConnectAll(Choices(), *bridge);
    ButConnect.setEnabled(true);
    // For this outcome the dialog stays open with the main camera ticked, and the user can press
    // Connect again. Any other outcome closes it with mrOk.
    if (outcome == TConnectAllOutcome::TickMainCamera)
        CBMainCamera.SetChecked(true);
    else
        SetModalResult(vcl::mrOk);
}

} // namespace ov

/*
 * Shows the palette from which the user picks a mask tool, a combine mode and the tool's settings,
 * and starts actions on the active document's mask. The choices live in GlobalOptions, not in the
 * form: a click writes the option and ShowToolState then redraws the pressed buttons and panels
 * from it. Actions look up the active document at the moment of the click, so the palette is tied
 * to no document. Smoothing and the formula run as modal dialogs with the palette hidden. The form
 * registers itself through SetFormMask when built and withdraws when destroyed.
 */
#include "tools/fMaskTools.h"

#include "app/HelpTopics.h"
#include "app/commands/EditMode.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterMask.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "tools/DialogControls.h"
#include "tools/MaskToolsPalette.h"
#include "tools/fMaskFormula.h"
#include "tools/fMaskSmooth.h"
#include "ui/Look.h"
#include "ui/ScreenScale.h"
#include "ui/TranslatedText.h"
#include "vcl/Application.h"

#include <QRect>

#include <iterator>

namespace ov {

namespace {

constexpr int32_t kMaskToolsHelp = 652;
// These offsets are added to window positions as they are, without ScaleByDpi.
constexpr int32_t kPaletteOffsetX = 250;
constexpr int32_t kPaletteOffsetY = 180;
constexpr int32_t kDialogOffset = 40;

} // namespace

TFormMask::TFormMask(QWidget* parent) : vcl::TForm(parent)
{
    SetCaption(TranslatedText("Mask"));
    HelpContext = kMaskToolsHelp;
    const int32_t b = ScaleByDpi(28);
    const int32_t h = ScaleByDpi(22);
    // The width is 7 buttons of 28 plus 5 inside and 5 outside the group on either side: 196 + 20
    // = 216. The height has to hold the second action row, which ends at 226.
    setFixedSize(ScaleByDpi(7 * 28 + 20), ScaleByDpi(230));

    GroupTool.SetText(TranslatedText("Tool"));
    GroupTool.setGeometry(ScaleByDpi(5), ScaleByDpi(2), ScaleByDpi(7 * 28 + 10), ScaleByDpi(50));
    // Must stay in the order of ToolButtons, because the index joins the name, the button and the
    // number stored in MaskTool.
    const char* toolNames[] = {"Rectangle", "Ellipse", "Path", "Fill", "Value", "Move", "Brush"};
    const auto tools = ToolButtons();
    for (size_t i = 0; i < tools.size(); ++i) {
        TXMButton& button = *tools[i];
        button.SetCaption(TranslatedText(std::string_view(toolNames[i]).substr(0, 2)));
        button.SetHint(TranslatedText(toolNames[i]));
        const auto tool = static_cast<int32_t>(i);
        button.OnClick = [this, tool](vcl::TComponent*) { ToolClick(tool); };
    }
    // The strip's order on screen is not the tools' numbering.
    int32_t x = ScaleByDpi(5);
    // The brush, for example, is tool 6 but stands fourth. Reordering this list moves buttons
    // without changing what they select.
    for (TXMButton* button :
         {&ButRectangle, &ButEllipse, &ButPath, &ButBrush, &ButFill, &ButPick, &ButMove}) {
        button->setGeometry(x, ScaleByDpi(18), b, b);
        x += b;
    }
    JoinButtonRow({&ButRectangle, &ButEllipse, &ButPath, &ButBrush, &ButFill, &ButPick, &ButMove});

    GroupMode.SetText(TranslatedText("Mode"));
    GroupMode.setGeometry(ScaleByDpi(5), ScaleByDpi(54), ScaleByDpi(7 * 28 + 10), ScaleByDpi(50));
    const char* modeNames[] = {"Replace", "Add", "Subtract", "Intersect"};
    const auto modes = ModeButtons();
    x = ScaleByDpi(5);
    for (size_t i = 0; i < modes.size(); ++i) {
        TXMButton& button = *modes[i];
        button.SetCaption(TranslatedText(std::string_view(modeNames[i]).substr(0, 3)));
        button.SetHint(TranslatedText(modeNames[i]));
        // Four mode buttons of 49 fill the same 196 as the seven tool buttons of 28, so both rows
        // end at about the same place.
        button.setGeometry(x, ScaleByDpi(18), ScaleByDpi(49), b);
        x += ScaleByDpi(49);
        const auto mode = static_cast<int32_t>(i);
        button.OnClick = [this, mode](vcl::TComponent*) { ModeClick(mode); };
    }
    JoinButtonRow({&ButReplace, &ButAdd, &ButSub, &ButIntersect});

    // The three panels share one rectangle, and ShowToolState decides which of them is visible for
    // the tool.
    const QRect panel(ScaleByDpi(5), ScaleByDpi(108), ScaleByDpi(7 * 28 + 10), ScaleByDpi(58));
    for (vcl::TPanel* p : {&PanelFill, &PanelBrush, &PanelMove}) {
        p->setGeometry(panel);
        p->SetBevelOuter(vcl::bvNone);
    }
    LabTolerance.SetCaption(TranslatedText("Tolerance"));
    LabTolerance.setGeometry(ScaleByDpi(5), ScaleByDpi(18), ScaleByDpi(80), h);
    SetUpNumEdit(EdTolerance, 0, 1e15, 1, 0.0, false, 0);
    // The stored value is loaded before OnChange is assigned, so loading does not write the option
    // back.
    EdTolerance.SetValue(GlobalOptions.Filters.MaskTolerance);
    EdTolerance.setGeometry(ScaleByDpi(90), ScaleByDpi(18), ScaleByDpi(110), h);
    EdTolerance.OnChange = [this](vcl::TComponent*) {
        GlobalOptions.Filters.MaskTolerance = EdTolerance.GetValue();
    };

    SetUpNumEdit(EdBrushSize, 1, 1000, masktools::BrushSizeIncrement(GlobalOptions.BrushSize), 0.0, false, 0);

    // Also set before its handler: BrushChange reads CBBrushFigure, which has no items yet, and
    // would store figure 0.
    EdBrushSize.SetValue(GlobalOptions.BrushSize);
    EdBrushSize.AlwaysInteger = true;
    EdBrushSize.setGeometry(ScaleByDpi(5), ScaleByDpi(18), ScaleByDpi(80), h);
    EdBrushSize.OnChange = [this](vcl::TComponent*) { BrushChange(); };
    CBBrushFigure.AddItem(TranslatedText("Circle"));
    CBBrushFigure.AddItem(TranslatedText("Square"));
    CBBrushFigure.SetItemIndex(0);
    CBBrushFigure.setGeometry(ScaleByDpi(95), ScaleByDpi(18), ScaleByDpi(100), h);
    CBBrushFigure.OnChange = [this](vcl::TComponent*) { BrushChange(); };

    const std::pair<TXMButton*, const char*> arrows[] = {
        {&ButL, "<"}, {&ButR, ">"}, {&ButU, "^"}, {&ButD, "v"}};
    x = ScaleByDpi(5);
    for (const auto& [arrow, caption] : arrows) {
        arrow->SetCaption(QString::fromLatin1(caption));
        arrow->setGeometry(x, ScaleByDpi(18), ScaleByDpi(24), ScaleByDpi(24));
        x += ScaleByDpi(26);
        // A plain pointer is copied because a structured binding such as arrow cannot be captured
        // by a lambda before C++20.
        TXMButton* pressed = arrow;
        arrow->OnClick = [this, pressed](vcl::TComponent*) { ShiftClick(*pressed); };
    }
    LabPixels.SetCaption(TranslatedText("Pixels"));
    LabPixels.setGeometry(ScaleByDpi(115), ScaleByDpi(20), ScaleByDpi(40), h);
    SetUpNumEdit(EdMove, 1, 50, 1, 0.0, false, 0);
    EdMove.SetValue(1);
    EdMove.AlwaysInteger = true;
    EdMove.setGeometry(ScaleByDpi(155), ScaleByDpi(18), ScaleByDpi(50), h);

    const std::pair<TXMButton*, const char*> actions[] = {
        {&ButSmooth, "Smooth"}, {&ButFormula, "Formula"}, {&ButInvert, "Invert"}, {&ButUndo, "Undo/Redo"}};
    // Two rows, so "Undo/Redo" is whole; the help button starts the second.
    const QRect actionPlaces[] = {
        {5, 172, 98, 26}, {105, 172, 98, 26}, {31, 200, 72, 26}, {105, 200, 98, 26}};
    for (size_t i = 0; i < std::size(actions); ++i) {
        const QRect& place = actionPlaces[i];
        actions[i].first->SetCaption(TranslatedText(actions[i].second));
        actions[i].first->setGeometry(ScaleByDpi(place.x()), ScaleByDpi(place.y()), ScaleByDpi(place.width()),
                                      ScaleByDpi(place.height()));
    }
    ButSmooth.OnClick = [this](vcl::TComponent*) { ButSmoothClick(); };
    ButFormula.OnClick = [this](vcl::TComponent*) { ButFormulaClick(); };
    ButInvert.OnClick = [](vcl::TComponent*) {
        if (OVMasterMask != nullptr) OVMasterMask->Invert(nullptr);
    };
    ButUndo.OnClick = [this](vcl::TComponent*) { ButUndoClick(); };
    ButHelp.SetCaption(QStringLiteral("?"));
    ButHelp.setGeometry(ScaleByDpi(5), ScaleByDpi(200), ScaleByDpi(24), ScaleByDpi(24));
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kMaskToolsHelp); };

    // Without a main window the palette is left where the form's default puts it.
    if (const QWidget* main = vcl::ApplicationMainWindow())
        PlaceAt(main->x() + kPaletteOffsetX, main->y() + kPaletteOffsetY);
    QKLang1.TranslateOwner();
    ShowToolState();
    // Comes last, so that whoever asks for the palette through FormMask finds it fully built.
    SetFormMask(this);
}

TFormMask::~TFormMask()
{
    // The test keeps an older palette, destroyed late, from clearing the registration of a newer
    // one.
    if (FormMask() == this) SetFormMask(nullptr);
}

// The position in this array is the tool's number in GlobalOptions.MaskTool, so a change of order
// changes the meaning of stored options. ShowToolState and the click handlers both rely on it.
std::array<TXMButton*, 7> TFormMask::ToolButtons()
{
    return {&ButRectangle, &ButEllipse, &ButPath, &ButFill, &ButPick, &ButMove, &ButBrush};
}

// As with the tools, the index is the stored number, here MaskCombine: 2 is ButSub.
std::array<TXMButton*, 4> TFormMask::ModeButtons()
{
    return {&ButReplace, &ButAdd, &ButSub, &ButIntersect};
}

// Sets the state of all tool and mode buttons from the options, so it can be called after any
// change to them. A stored number without a button leaves its row with none pressed.
void TFormMask::ShowToolState()
{
    const auto tools = ToolButtons();
    for (size_t i = 0; i < tools.size(); ++i)
        tools[i]->SetDown(static_cast<int32_t>(i) == GlobalOptions.MaskTool);
    const auto modes = ModeButtons();
    for (size_t i = 0; i < modes.size(); ++i)
        modes[i]->SetDown(static_cast<int32_t>(i) == GlobalOptions.MaskCombine);
    const masktools::TPanels panels = masktools::PanelsFor(GlobalOptions.MaskTool);
    PanelFill.setVisible(panels.Fill);
    PanelBrush.setVisible(panels.Brush);
    PanelMove.setVisible(panels.Move);
}

void TFormMask::EnableButtons(bool enabled)
{
    // Tools, modes, arrows and help stay usable; this list holds just the four actions on the
    // whole mask.
    for (TXMButton* button : {&ButSmooth, &ButInvert, &ButFormula, &ButUndo})
        button->setEnabled(enabled);
}

void TFormMask::ToolClick(int32_t tool)
{
    GlobalOptions.MaskTool = static_cast<uint8_t>(tool);
    ShowToolState();
}

void TFormMask::ModeClick(int32_t mode)
{
    GlobalOptions.MaskCombine = static_cast<uint8_t>(mode);
    ShowToolState();
}

void TFormMask::BrushChange()
{
    // ItemIndex is negative when nothing is selected; max turns that into 0, since -1 cast to
    // uint8_t would be stored as 255.
    GlobalOptions.BrushFigure = static_cast<uint8_t>(std::max(CBBrushFigure.ItemIndex(), 0));
    GlobalOptions.BrushSize = EdBrushSize.GetIntValue();
    // The step depends on the size, so it is worked out again after each change.
    EdBrushSize.Increment = masktools::BrushSizeIncrement(GlobalOptions.BrushSize);
    if (TAstroDocument* document = ActiveDocument()) document->RedrawView();
}

void TFormMask::ShiftClick(TXMButton& arrow)
{
    // Down is the fallback: a button other than ButL, ButR or ButU counts as Down.
    const masktools::TShiftArrow direction = &arrow == &ButL   ? masktools::TShiftArrow::Left
                                             : &arrow == &ButR ? masktools::TShiftArrow::Right
                                             : &arrow == &ButU ? masktools::TShiftArrow::Up
                                                               : masktools::TShiftArrow::Down;
    masktools::ShiftMask(ActiveDocument(), direction, EdMove.GetIntValue());
}

// Runs the given work while the palette is out of the way. The work must be finished when run
// returns, as a modal dialog is, because the palette comes back right after it. A palette that was
// hidden already stays hidden.
template <class F> void TFormMask::WithPaletteHidden(F run)
{
    const bool shown = isVisible();
    if (shown) hide();
    run();
    if (shown) vcl::TForm::Show();
}

void TFormMask::ButSmoothClick()
{
    TAstroDocument* document = ActiveDocument();
    if (document == nullptr || !document->Image->HasActiveMask()) return;
    // The position is read before the palette is hidden, and the dialog opens 40 to the right and
    // below it.
    const QPoint at(x() + kDialogOffset, y() + kDialogOffset);
    WithPaletteHidden([&] {
        // The mask is saved before the dialog exists, so the undo state is the mask before any
        // smoothing. The dialog itself lives until the end of this block, and its run with it.
        document->Image->Mask.SaveToUndo();
        TFormMaskSmooth dialog(*document);
        dialog.PlaceAt(at.x(), at.y());
        dialog.ShowModal();
    });
}

void TFormMask::ButFormulaClick()
{
    TAstroDocument* document = ActiveDocument();
    if (document == nullptr) return;
    const QPoint at(x() + kDialogOffset, y() + kDialogOffset);
    WithPaletteHidden([&] {
        TAMask& mask = document->Image->Mask;
        // Unlike smoothing, a formula can start without a mask, so one is allocated first;
        // SaveToUndo then has a mask to save.
        if (!document->Image->HasActiveMask()) mask.Allocate();
        mask.SaveToUndo();
        // Created at the first use and kept in formula_. Setup still runs each time, because the
        // active document may have changed since.
        if (!formula_) formula_ = std::make_unique<TFormMaskFormula>();
        formula_->Setup(*document);
        formula_->PlaceAt(at.x(), at.y());
        formula_->ShowModal();
    });
}

void TFormMask::ButUndoClick()
{
    masktools::UndoRedo(ActiveDocument());
}

void TFormMask::FormClose(vcl::TCloseAction& action)
{
    action = vcl::caHide;
    // Closing the palette also leaves mask mode; in another mode the edit mode is not touched.
    if (GlobalOptions.InMaskMode()) SetEditMode(0);
}

void InstallFormMask()
{
    // Nothing is created here: the palette is built when the factory is called, with the main
    // window of that moment as its parent.
    SetMaskToolsFactory([]() -> IFormMask* { return new TFormMask(vcl::ApplicationMainWindow()); });
}

} // namespace ov

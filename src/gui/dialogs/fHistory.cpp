/*
 * Shows a list of processing steps as painted rows and offers commands on it. SetDocument or
 * OpenClick decides what View holds, ShownList gives the list for the painting and the commands,
 * and a change ends in a repaint of PanList. A history read from a file pins the window so that
 * document changes do not replace it. Header commands go to HeaderTarget, which need not be the
 * source of the shown list.
 */
#include "dialogs/fHistory.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "base/Colors.h"
#include "base/history/HistoryFile.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "tools/ToolWindowMaker.h"
#include "ui/TranslatedText.h"
#include "vcl/Application.h"
#include "vcl/KeyCodes.h"
#include "vcl/SystemColors.h"
#include "vcl/UiServices.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

namespace ov {

namespace {

constexpr int32_t kHistoryHelp = 311;

// Shared by Save and Open, so both start in the same folder with the same filter; Save adds the
// overwrite question.
vcl::TFileDialogParams HistoryDialogParams()
{
    vcl::TFileDialogParams params;
    params.Filter = std::string(kHistoryFileFilter);
    params.DefaultExt = "his";
    params.InitialDir = GlobalOptions.HistoryDir();
    return params;
}

} // namespace

TFormHistory::TFormHistory(QWidget* parent)
    : TToolWindowOf(HistoryWindows(), kHistoryWindowValues, Sizes(), parent), PanList(new THandlePanel(this))
{
    resize(335, 163);
    setMinimumSize(270, 88);
    PanList->OnPaint = [this](vcl::TComponent*) { PaintList(); };
    PanList->OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                int32_t y) {
        // The right button opens the menu here, so the event filter needs to handle only the
        // keyboard's request.
        if (button == vcl::mbRight) PopupAt({x, y});
    };
    PanList->installEventFilter(this);

    const struct
    {
        vcl::TMenuItem* item;
        QString caption;
        std::function<void()> action;
    } menu[] = {
        {&SaveItem, TranslatedText("Save"), [this] { SaveClick(); }},
        {&OpenItem, TranslatedText("Open"), [this] { OpenClick(); }},
        {&CopyItem, TranslatedText("Copy to clipboard"), [this] { CopyClick(); }},
        {&SaveHeaderItem, TranslatedText("Save to FITS header"), [this] { SaveHeaderClick(); }},
        {&ResetHeaderItem, TranslatedText("Reset FITS header"), [this] { ResetHeaderClick(); }},
        {&CreateMacroItem, TranslatedText("Create macro"), [this] { CreateMacroClick(); }},
        {&FontP1, TranslatedText("Font") + QStringLiteral(" +"), [this] { FontStep(1); }},
        {&FontM1, TranslatedText("Font") + QStringLiteral(" -"), [this] { FontStep(-1); }},
        {&HelpItem, TranslatedText("Help"), [] { ShowHelpContext(kHistoryHelp); }},
    };
    for (const auto& m : menu) {
        m.item->SetCaption(m.caption);
        // The action is copied into the handler because the menu table is gone once the
        // constructor ends.
        m.item->OnClick = [action = m.action](vcl::TComponent*) { action(); };
        PMenu.Items().Add(m.item);
    }
}

// One object for all windows of this class, made at first use and kept until the program ends.
TToolWindowSizes& TFormHistory::Sizes()
{
    static TToolWindowSizes sizes;
    return sizes;
}

void TFormHistory::FormCreate()
{
    StartFrame(*PanList);
}

void TFormHistory::FormShow()
{
    // The font step is kept outside the form and may have changed since the last show, so the row
    // height is measured again first.
    SetListFont();
    TToolWindowForm::FormShow();
}

void TFormHistory::SetDocument(TAstroDocument* document)
{
    // OpenClick pins the window when it loads a file; such a window turns down documents before
    // anything else is touched.
    if (View.KeepsFileHistory(ChildWindow.Pinned)) return;
    // Its own document too: the history has grown.
    if (!TakeDocument(document, true)) return;
    View.TakeDocument(document);
    PanList->Repaint();
}

void TFormHistory::ClearContent()
{
    PanList->Repaint();
}

TAstroDocument* TFormHistory::HeaderTarget() const
{
    // After a file was opened the window has no document of its own, so its history is written to
    // the active document. The result may still be null, and the callers check for it.
    return Document() != nullptr ? Document() : ActiveDocument();
}

void TFormHistory::PrepareMenu()
{
    const THistoryView::TEnabling e = View.Enabling(Document(), HeaderTarget());
    SaveItem.SetEnabled(e.Save);
    CopyItem.SetEnabled(e.Copy);
    SaveHeaderItem.SetEnabled(e.SaveHeader);
    ResetHeaderItem.SetEnabled(e.ResetHeader);
    CreateMacroItem.SetEnabled(e.CreateMacro);
}

void TFormHistory::PopupAt(QPoint local)
{
    // The items are enabled anew at each opening, since the list or the active document may have
    // changed meanwhile.
    PrepareMenu();
    const QPoint at = PanList->mapToGlobal(local);
    PMenu.Popup(at.x(), at.y());
}

void TFormHistory::SaveClick()
{
    // The command checks for itself, since it can also be called without the menu that would have
    // disabled it.
    if (ShownList().Count() == 0) return;
    vcl::TFileDialogParams params = HistoryDialogParams();
    params.OverwritePrompt = true;
    if (!vcl::UiServices().SaveFileDialog(params)) return;
    THistoryView::SaveFile(ShownList(), params.FileName);
}

void TFormHistory::OpenClick()
{
    vcl::TFileDialogParams params = HistoryDialogParams();
    if (!vcl::UiServices().OpenFileDialog(params)) return;
    // A cancelled dialog or a failed read returns before the document is dropped, so the window
    // keeps its document and pin state.
    if (!View.OpenFile(params.FileName)) return;
    ForgetDocument();
    ChildWindow.Pinned = true;
    UpdateCaption();
    PanList->Repaint();
}

void TFormHistory::CopyClick()
{
    if (ShownList().Count() == 0) return;
    vcl::UiServices().SetClipboardText(HistoryClipboardText(ShownList()));
}

void TFormHistory::SaveHeaderClick()
{
    TAstroDocument* target = HeaderTarget();
    if (target == nullptr || ShownList().Count() == 0) return;
    std::vector<std::string> lines;
    ShownList().SaveToStrings(lines);
    target->WriteHistoryToHeader(&lines);
    target->NotifyHeaderWindows(true);
}

void TFormHistory::ResetHeaderClick()
{
    TAstroDocument* target = HeaderTarget();
    if (target == nullptr) return;
    target->DeleteHeaderHistory();
    target->NotifyHeaderWindows(true);
}

void TFormHistory::CreateMacroClick()
{
    const THistoryList& shown = ShownList();
    // A macro needs at least one filter step; a list with entries but no filters starts nothing.
    if (shown.Count() == 0 || shown.FilterCount() == 0) return;
    auto copy = std::make_unique<THistoryList>();
    // The macro definer gets a copy of its own, so it does not depend on the shown list, which may
    // go away while it runs.
    CopyHistory(shown, *copy);
    MacroSourceHistory() = std::move(copy);
    View.MacroMarking = true;
    PanList->Repaint();
    // The window may have closed meanwhile (its document went).
    QPointer<TFormHistory> self(this);
    // The destructor ends the marking on every way out, exceptions included. It must be declared
    // after self, which it refers to, so that it is destroyed first. The source history is
    // released even when the window is gone; only the form's own state needs the null test.
    struct TEndMarking
    {
        QPointer<TFormHistory>& form;
        ~TEndMarking()
        {
            MacroSourceHistory().reset();
            if (form.isNull()) return;
            form->View.MacroMarking = false;
            form->PanList->Repaint();
        }
    } end{self};
    TOVMasterModalCommand::DefineMacro();
}

void TFormHistory::FontStep(int32_t step)
{
    // The step stays between -1 and 2: another plus at 2 leaves it at 2.
    HistoryFontStep() = std::clamp(HistoryFontStep() + step, -1, 2);
    SetListFont();
    PanList->Repaint();
}

void TFormHistory::SetListFont()
{
    // PaintList derives the row height from TextHeight, so a font change without this call would
    // leave rows of the old height.
    TextHeight = ToolTextHeight(ToolListFont(HistoryFontStep()));
}

void TFormHistory::ScrollBy(int32_t step)
{
    // View gets the number of entries to scroll within, and the list is painted again only when it
    // reports a move.
    if (View.ScrollBy(step, ShownList().Count())) PanList->Repaint();
}

void TFormHistory::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    if (key == vcl::VK_DOWN || key == vcl::VK_UP) {
        ScrollBy(key == vcl::VK_DOWN ? 1 : -1);
        // The arrows end here and do not reach the base class; other keys do.
        return;
    }
    TToolWindowForm::FormKeyDown(key, shift);
}

bool TFormHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanList) {
        if (event->type() == QEvent::Wheel) {
            // Only the sign of the wheel movement counts: -120 and -15 both scroll one row down.
            ScrollBy(static_cast<QWheelEvent*>(event)->angleDelta().y() < 0 ? 1 : -1);
            return true;
        }
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            // A keyboard request has no useful mouse position, so the menu opens at a fixed point
            // of the list.
            PopupAt({100, 50});
            return true;
        }
    }
    return TToolWindowOf::eventFilter(watched, event);
}

void TFormHistory::PaintList()
{
    vcl::TCanvas& canvas = PanList->Canvas();
    const vcl::TColor window = vcl::SysColor(vcl::clWindow);
    const vcl::TColor back = ColorBlend(window, vcl::SysColor(vcl::clBtnFace), 144);
    const vcl::TColor line = DarkAddColor(ColorSub(back, 0x141414), 0x404040);
    const vcl::TColor highlight = DarkAddColor(window, 0x303030);
    THistoryList& list = ShownList();
    // The display texts are filled before the rows are drawn, because the loop below reads them
    // from the items.
    FillHistoryDisplayTexts(list);
    canvas.Font = ToolListFont(HistoryFontStep());
    canvas.Pen.Color = line;
    // With a TextHeight of 16 a row takes 20 pixels: the text starts 2 below the top, and the
    // separator is drawn on the last pixel line, 19 below it.
    const int32_t rowHeight = TextHeight + 4;
    const int32_t width = PanList->width();
    // Rows are painted down to the bottom edge even when the list is shorter. RowEntry gives a
    // negative index for a row without an entry, which then gets only background and separator.
    for (int32_t top = 0, r = 0; top < PanList->height(); top += rowHeight, ++r) {
        const int32_t index = View.RowEntry(list.Count(), r);
        canvas.Brush.Style = vcl::bsSolid;
        canvas.Brush.Color = index >= 0 && View.RowHighlighted(r) ? highlight : back;
        canvas.FillRect({0, top, width, top + rowHeight - 1});
        if (index >= 0) {
            const THistoryItem* item = list.GetItem(index);
            // While the macro definer is open, steps of the kind kFilterKindOther are greyed.
            const bool grey = View.MacroMarking && item->FilterKind == kFilterKindOther;
            canvas.Font.Color = grey ? vcl::clGrayText : vcl::clWindowText;
            canvas.Brush.Style = vcl::bsClear;
            canvas.TextOut(0, top + 2, QString::fromStdString(item->DisplayText));
        }
        canvas.MoveTo(0, top + rowHeight - 1);
        canvas.LineTo(width, top + rowHeight - 1);
    }
}

// Registers two functions, one that creates the window and one that shows it. A new window starts
// at the main window's position if there is one. The cast to a reference throws if the interface
// belongs to another class, so both functions must stay with the same form type.
void InstallHistoryWindow()
{
    ToolWindowMaker<IFormHistory>() = {
        []() -> IFormHistory* {
            auto* form = vcl::CreateForm<TFormHistory>(vcl::ApplicationMainWindow());
            if (const QWidget* main = vcl::ApplicationMainWindow()) form->move(main->pos());
            return form;
        },
        [](IFormHistory& w) { dynamic_cast<TFormHistory&>(w).ShowToolWindow(); }};
}

} // namespace ov

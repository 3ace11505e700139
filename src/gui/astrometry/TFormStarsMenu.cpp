// The Stars window's popup menu.

#include "astrometry/TFormStars.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "astrometry/IFormText.h"
#include "astrometry/StarGridFields.h"
#include "astrometry/StarWindowCommands.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "ui/IMainForm.h"
#include "ui/MenuHelpers.h"

#include <QTableView>

namespace ov {

namespace {

constexpr int32_t kStarsHelpTopic = 308;

} // namespace

// Each row gives the parent item, the item, its caption and its handler. A null parent places the
// item at the top level, and a null handler marks a submenu header or a "-" separator. The
// handlers capture the form itself, so the menu must not outlive it.
void TFormStars::BuildMenu()
{
    BuildPopupMenu(PMMenu,
                   {
                       {nullptr, &Edit1, "Edit star", [this] { Edit1Click(); }},
                       {nullptr, &Delete1, "Delete", nullptr},
                       {&Delete1, &DeleteCurrent1, "Selected", [this] { DeleteCurrent1Click(); }},
                       {&Delete1, &DeleteToLast1, "To the last", [this] { DeleteToLast1Click(); }},
                       {&Delete1, &DeleteAll1, "All", [this] { DeleteAll1Click(); }},
                       {nullptr, &CopyClipboard1, "Copy to clipboard", nullptr},
                       {&CopyClipboard1, &CopySelected1, "Selected", [this] { CopyStarLines(Table, false); }},
                       {&CopyClipboard1, &CopyAll1, "All", [this] { CopyStarLines(Table, true); }},
                       {&CopyClipboard1, &N1, "-", nullptr},
                       {&CopyClipboard1, &CopyCell1, "Selected cell",
                        [this] { CopyStarCell(Table, FieldOfColumn(CurrentColumn())); }},
                       {&CopyClipboard1, &CopyRaDecMag1, "R.A. Dec Mag", [this] { CopyRaDecMag(Table); }},
                       {nullptr, &CalibReset1, "Reset calibration", nullptr},
                       {&CalibReset1, &CalibResetCurrent1, "Selected", [this] { CalibResetClick(false); }},
                       {&CalibReset1, &CalibResetAll1, "All", [this] { CalibResetClick(true); }},
                       {nullptr, &Simbad1, "Simbad web site", [this] { OpenStarInSimbad(Table); }},
                       {nullptr, &MPCreport1, "MPC Report", [this] { StarMPCReport(Table); }},
                       {nullptr, &N2, "-", nullptr},
                       {nullptr, &Find1, "Find stars", [this] { Find1Click(); }},
                       {nullptr, &Statistics1, "Statistics", [this] { ShowStarStatistics(Table); }},
                       {nullptr, &Separation1, "Separation", [this] { ShowStarSeparation(Table); }},
                       {nullptr, &AddToDatabase1, "Add to database", [this] { AddStarsToDatabase(Table); }},
                       {nullptr, &N3, "-", nullptr},
                       {nullptr, &Open1, "Open", [this] { Open1Click(); }},
                       {nullptr, &Save1, "Save", [this] { Save1Click(); }},
                       {nullptr, &CopyFrom1, "Copy from other image", [this] { CopyFrom1Click(); }},
                       {nullptr, &N4, "-", nullptr},
                       {nullptr, &Fields1, "Fields", nullptr},
                       {nullptr, &Markstars1, "Mark stars", [this] { Markstars1Click(); }},
                       {nullptr, &N5, "-", nullptr},
                       {nullptr, &Help1, "Help", [] { ShowHelpContext(kStarsHelpTopic); }},
                   });
    const std::array<vcl::TMenuItem*, 9> fields = FieldItems();
    const std::span<const TStarFieldItem> items = StarFieldItems();
    // Pairs the nine field items with StarFieldItems by position, so that table must hold at least
    // nine entries in the order of FieldItems. The index is captured by value, which lets each
    // handler keep its own number for FieldClick.
    for (size_t i = 0; i < fields.size(); ++i)
        BuildPopupMenu(PMMenu, {{&Fields1, fields[i], items[i].Caption, [this, i] { FieldClick(i); }}});
    // Markstars1Click flips this check and passes the new state on, so the first click after this
    // line asks for the marks to be hidden.
    Markstars1.SetChecked(true);
    PMMenu.OnPopup = [this] { PMMenuPopup(); };
    DG->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so it is mapped through the
    // viewport. Mapping through DG itself would shift the menu by the size of the headers.
    QObject::connect(DG, &QWidget::customContextMenuRequested, [this](const QPoint& at) {
        const QPoint global = DG->viewport()->mapToGlobal(at);
        PMMenu.Popup(global.x(), global.y());
    });
}

// Runs at each opening of the menu and works out the item states afresh, so the commands that
// change the list need not update the menu themselves.
void TFormStars::PMMenuPopup()
{
    // Without an image list the count is 0, and StarMenuState decides from it whether copying from
    // another image is offered.
    const int32_t windows = OVMasterImages != nullptr ? OVMasterImages->Count() : 0;
    const TStarMenuState state = StarMenuState(Table, windows, PhotometryDatabaseText() != nullptr);
    // Open and Find are not in this list, so an empty star list does not disable them here.
    for (vcl::TMenuItem* item :
         {&Edit1, &Markstars1, &Delete1, &CalibReset1, &Save1, &CopyClipboard1, &Statistics1})
        item->SetEnabled(state.HasStars);
    Separation1.SetEnabled(state.Separation);
    CopyFrom1.SetEnabled(state.CopyFrom);
    AddToDatabase1.SetEnabled(state.AddToDatabase);
    Simbad1.SetEnabled(state.Simbad);
    const std::array<vcl::TMenuItem*, 9> fields = FieldItems();
    const std::span<const TStarFieldItem> items = StarFieldItems();
    // Option is a pointer to a member of GlobalOptions.Stars, so the checks follow the options
    // even when they were changed outside this menu.
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i]->SetChecked(GlobalOptions.Stars.*items[i].Option);
}

void TFormStars::Edit1Click()
{
    if (Document() == nullptr) return;
    if (EditCurrentStar(Table, StarEditor())) ReloadGrid();
}

// The row is read before the deletion, which may move Table.Row, so the reload can return to the
// same position. A false result leaves the grid as it is.
void TFormStars::DeleteCurrent1Click()
{
    const int32_t row = Table.Row;
    if (DeleteChosenStars(Table)) ReloadAndSelect(row);
}

void TFormStars::DeleteToLast1Click()
{
    const int32_t row = Table.Row;
    if (DeleteToLast(Table)) ReloadAndSelect(row);
}

// Reloads without restoring a row, since after deleting everything there is no position to return
// to.
void TFormStars::DeleteAll1Click()
{
    DeleteAllStars(Table);
    ReloadGrid();
}

void TFormStars::CalibResetClick(bool all)
{
    if (Document() == nullptr) return;
    ResetStarCalibration(Table, all);
    ReloadGrid();
}

void TFormStars::CopyFrom1Click()
{
    if (!CopyStarsFromOtherImage(Table)) return;
    // A successful copy hands the window its own document again instead of only reloading the
    // grid. A copy that reports false changes nothing here.
    if (TAstroDocument* document = Document()) SetDocument(document, true);
}

// The reload does not depend on the outcome of OpenStarFileInto, so the grid shows whatever the
// table holds afterwards, at the row remembered from before.
void TFormStars::Open1Click()
{
    const int32_t row = Table.Row;
    if (Document() == nullptr) return;
    OpenStarFileInto(Table);
    ReloadAndSelect(row);
}

void TFormStars::Save1Click()
{
    SaveStarFileFrom(Table);
}

// The check mark is not touched here, because PMMenuPopup reads it back from the options at the
// next opening.
void TFormStars::FieldClick(size_t item)
{
    const std::span<const TStarFieldItem> items = StarFieldItems();
    if (Document() != nullptr && item < items.size()) ToggleStarFieldItem(items[item]);
}

void TFormStars::Markstars1Click()
{
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    Markstars1.SetChecked(!Markstars1.Checked());
    document->ShowStarMarks(Markstars1.Checked(), false);
}

// Goes through the main window's menu item by its name, so the string must match that item.
// Without a document or a main window nothing happens.
void TFormStars::Find1Click()
{
    IMainForm* main = ApplicationMainForm();
    if (Document() != nullptr && main != nullptr) main->RunMenuItem("FindStars1");
}

} // namespace ov

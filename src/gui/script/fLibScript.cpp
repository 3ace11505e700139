/*
 * Lets the user edit eight script slots, each a name and a file, in a modal dialog. FormShow loads
 * the slots from the global options; ButOkClick checks them together, stores them and has the main
 * and script windows update their menus. The form is kept between showings, as is the folder of
 * the last file choice. Slots are numbered 1 to 8, while the edit arrays count from 0.
 */
#include "script/fLibScript.h"

#include "base/options/TOVOptions.h"
#include "script/ScriptDialogRules.h"
#include "script/fScript.h"
#include "ui/IMainForm.h"
#include "ui/TranslatedText.h"
#include "vcl/TLabel.h"
#include "vcl/UiServices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>

namespace ov {

namespace {

// A QPointer turns null by itself when the form is deleted elsewhere, so the null test in
// ShowLibScriptDialog stays correct.
QPointer<TFormLibScript> gLibScriptDialog;
// The first "..." of the program's life starts in the scripts folder; later
// ones where the last choice was made.
std::string gLibScriptFolder;

// The options hold separate fields, so a table of pointers maps the number to its field, and the
// returned reference can be assigned to. The number must be 1 to 8 and is not checked: 3 picks
// names[2], which is ScriptName3.
std::string& LibraryNameField(int32_t n)
{
    TFilterOptions& f = GlobalOptions.Filters;
    std::string* const names[] = {&f.ScriptName1, &f.ScriptName2, &f.ScriptName3, &f.ScriptName4,
                                  &f.ScriptName5, &f.ScriptName6, &f.ScriptName7, &f.ScriptName8};
    return *names[n - 1];
}

std::string& LibraryFileField(int32_t n)
{
    TFilterOptions& f = GlobalOptions.Filters;
    std::string* const files[] = {&f.ScriptFile1, &f.ScriptFile2, &f.ScriptFile3, &f.ScriptFile4,
                                  &f.ScriptFile5, &f.ScriptFile6, &f.ScriptFile7, &f.ScriptFile8};
    return *files[n - 1];
}

} // namespace

TFormLibScript::TFormLibScript(QWidget* parent) : vcl::TForm(parent)
{
    Position = vcl::poMainFormCenter;
}

void TFormLibScript::FormCreate()
{
    SetText(TranslatedText("Script"));
    auto* grid = new QGridLayout(this);
    auto* nameLabel = new vcl::TLabel(this);
    nameLabel->SetText(TranslatedText("Name"));
    auto* fileLabel = new vcl::TLabel(this);
    fileLabel->SetText(TranslatedText("File"));
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(fileLabel, 0, 1);
    for (int32_t i = 0; i < 8; ++i) {
        EdName[static_cast<size_t>(i)] = new vcl::TEdit(this);
        EdFile[static_cast<size_t>(i)] = new vcl::TEdit(this);
        EdFile[static_cast<size_t>(i)]->setMinimumWidth(320);
        ButOpen[static_cast<size_t>(i)] = new vcl::TButton(this);
        ButOpen[static_cast<size_t>(i)]->SetText("...");
        // The index is captured by value because the loop variable is gone when the click comes.
        // Row index 0 reports slot 1.
        ButOpen[static_cast<size_t>(i)]->OnClick = [this, i](vcl::TComponent*) { ButOpenClick(i + 1); };
        grid->addWidget(EdName[static_cast<size_t>(i)], i + 1, 0);
        grid->addWidget(EdFile[static_cast<size_t>(i)], i + 1, 1);
        grid->addWidget(ButOpen[static_cast<size_t>(i)], i + 1, 2);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    ButOk.SetText(TranslatedText("OK"));
    ButOk.SetDefault(true);
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    ButCa.SetText(TranslatedText("Cancel"));
    ButCa.Cancel = true;
    // Cancel closes through its modal result alone. OK has none set, because ButOkClick may refuse
    // and keep the dialog open.
    ButCa.ModalResult = vcl::mrCancel;
    buttons->addWidget(&ButOk);
    buttons->addWidget(&ButCa);
    // Row 0 holds the headings and rows 1 to 8 the slots, so the buttons take row 9 across all
    // three columns.
    grid->addLayout(buttons, 9, 0, 1, 3);
    PrepareLook();
}

// Reloads the edits at each showing, since the form is reused and would otherwise bring back text
// the user had cancelled.
void TFormLibScript::FormShow()
{
    for (int32_t n = 1; n <= 8; ++n) {
        EdName[static_cast<size_t>(n - 1)]->SetText(
            QString::fromStdString(GlobalOptions.Filters.GetScriptName(n)));
        EdFile[static_cast<size_t>(n - 1)]->SetText(
            QString::fromStdString(GlobalOptions.Filters.GetScriptFile(n)));
    }
}

void TFormLibScript::ButOkClick()
{
    // The texts are gathered and checked before anything is stored, so a refusal leaves all eight
    // slots in the options unchanged.
    std::array<TLibrarySlotEdit, 8> edits;
    for (size_t i = 0; i < 8; ++i)
        edits[i] = {EdName[i]->Text().toStdString(), EdFile[i]->Text().toStdString()};
    // Zero means accepted; otherwise the result is the refused slot's number, so 2 puts the focus
    // on EdName[1].
    if (const int32_t refused = CheckLibrarySlots(edits, Translate("Script"))) {
        EdName[static_cast<size_t>(refused - 1)]->setFocus();
        vcl::UiServices().MessageBox(Translate("Macro"), Translate("Please choose a name for the Script."),
                                     vcl::MB_OK | vcl::MB_ICONINFORMATION);
        // No modal result is set on this path, so the dialog stays open for correction.
        return;
    }
    for (int32_t n = 1; n <= 8; ++n) {
        LibraryNameField(n) = edits[static_cast<size_t>(n - 1)].Name;
        LibraryFileField(n) = edits[static_cast<size_t>(n - 1)].File;
        EdName[static_cast<size_t>(n - 1)]->SetText(QString::fromStdString(LibraryNameField(n)));
        EdFile[static_cast<size_t>(n - 1)]->SetText(QString::fromStdString(LibraryFileField(n)));
    }
    // The menus are updated after the last slot is stored, so they can read the complete new set.
    // Either window may be absent.
    if (IMainForm* main = ApplicationMainForm()) main->UpdateScriptMenu();
    if (TFormScript* script = ScriptWindow()) script->UpdateLibraryMenu();
    SetModalResult(vcl::mrOk);
}

void TFormLibScript::ButOpenClick(int32_t n)
{
    vcl::TFileDialogParams params;
    if (gLibScriptFolder.empty()) gLibScriptFolder = GlobalOptions.ScriptDir();
    params.InitialDir = gLibScriptFolder;
    params.Filter = "Text files  *.txt|*.txt|All files  *.*|*.*";
    if (!vcl::UiServices().OpenFileDialog(params)) return;
    const size_t slash = params.FileName.find_last_of('/');
    // The slash is kept: for "/home/a/x.txt" it is found at 7, and the first 8 characters give
    // "/home/a/". A name without a slash leaves the folder as it was.
    if (slash != std::string::npos) gLibScriptFolder = params.FileName.substr(0, slash + 1);
    EdFile[static_cast<size_t>(n - 1)]->SetText(QString::fromStdString(params.FileName));
    EdName[static_cast<size_t>(n - 1)]->setFocus();
}

vcl::TModalResult ShowLibScriptDialog()
{
    if (gLibScriptDialog.isNull()) gLibScriptDialog = vcl::CreateForm<TFormLibScript>();
    return gLibScriptDialog->ShowModal();
}

void DestroyLibScriptDialog()
{
    // Deleting null does nothing and the QPointer clears itself, so a repeated call has no effect
    // and a later showing creates a new form.
    delete gLibScriptDialog.data();
}

} // namespace ov

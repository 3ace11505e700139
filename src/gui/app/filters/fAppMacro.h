#pragma once

#include "app/filters/AppMacroRules.h"
#include "app/filters/AutoProcessorWindows.h"
#include "documents/forms/IFormAppMacro.h"
#include "ui/Favourites.h"
#include "ui/FileSystemControls.h"
#include "ui/QKButton.h"
#include "ui/TQKLang.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TMenus.h"
#include "vcl/TPanel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov {

// The window in which a batch run is chosen: the input images (from the
// folder browser, the open images, the image browser and drops), the macro
// slot or library script, and where and how the results go. One instance
// serves "Apply Macro" and "Apply Script" for the whole run, so the list and
// the choices survive from one batch to the next.
class TFormAppMacro : public vcl::TForm, public IFormAppMacro, public IAppMacroDialog
{
public:
    static constexpr int32_t kMacroHelpContext = 708;
    static constexpr int32_t kScriptHelpContext = 852;

    explicit TFormAppMacro(QWidget* parent = nullptr);
    ~TFormAppMacro() override;

    vcl::TGroupBox GBInput{this};
    TMyDrvComboBox CBDrive{&GBInput};
    TMyDirListBox LBDir{&GBInput};
    TMyFilComboBox CBFilter{&GBInput};
    TMyFileListBox LBFiles{&GBInput};
    vcl::TListBox LBImages{&GBInput};
    vcl::TLabel LabImage{&GBInput};
    TXMButton ButInputDir{&GBInput};
    TXMButton ButRefresh{&GBInput};
    TXMButton ButFav{&GBInput};
    TXMButton ButRe{&GBInput};
    vcl::TGroupBox Macr_{this};
    vcl::TListBox LBSel{&Macr_};
    vcl::TGroupBox GBOutput{this};
    TMyRadButton RBMemory{&GBOutput};
    TMyRadButton RBDisk{&GBOutput};
    TMyRadButton RBFolder{&GBOutput};
    vcl::TEdit EdFileFolder{&GBOutput};
    TXMButton ButFolder{&GBOutput};
    vcl::TComboBox CBFileFormat{&GBOutput};
    TMyChkBox CBShowImages{&GBOutput};
    TMyChkBox CBSaveImages{&GBOutput};
    TMyChkBox CBRename{&GBOutput};
    vcl::TEdit EdFileSeq{&GBOutput};
    vcl::TEdit EdFileNum{&GBOutput};
    TMyChkBox CBKeepDate{&GBOutput};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    vcl::TPanel PanHint{this};
    vcl::TPopupMenu PMenu{this};
    vcl::TMenuItem Delete1{this};
    vcl::TMenuItem DeleteAll1{this};
    vcl::TMenuItem N1{this};
    vcl::TMenuItem Copy1{this};
    vcl::TMenuItem CopyAll1{this};
    vcl::TMenuItem Cut1{this};
    vcl::TMenuItem Paste1{this};
    vcl::TPopupMenu PMFav{this};
    TQKLang QKLang1{this};

    TFavourites Favourites;

    // IAppMacroDialog
    void SetInputFolder(const std::string& folder) override;
    void SetFileFilter(const std::string& filter) override;
    void SetScriptMode(bool scriptMode) override { scriptMode_ = scriptMode; }
    vcl::TModalResult ShowModal() override { return vcl::TForm::ShowModal(); }
    TBatchChoices Choices() const override;

    // IFormAppMacro: the document's entry leaves the image list.
    void DocumentClosing(TAstroDocument* document) override { RemoveDocumentEntry(document); }
    void RemoveDocumentEntry(TAstroDocument* document);

    // The image list's entries, in order.
    std::vector<std::string> ImageEntries() const;
    // Adds Names (from the browser or a drop) as a drop on the image list.
    void AddNames(const std::vector<std::string>& names);
    // Adds the file list's selected files, skipping marked ones.
    void AddSelectedFiles();
    // Adds all files of Folder (not its subfolders), sorted by name; a file
    // that is no image ends the batch at its turn with the "Open" box.
    // Folder becomes the input folder of the next opening (AppMacroDir).
    void AddFolderFiles(const std::string& folder);
    TAppMacroOutput Output() const;
    void UpdateOutputControls();
    void UpdateOkButton();
    void UpdateImageLabel();

    // Handlers.
    void ButOkClick();
    void LBFilesKeyDown(int32_t& key, vcl::TShiftState shift);
    void LBImagesKeyDown(int32_t& key, vcl::TShiftState shift);
    void PMenuPopup();
    void FavouriteClick(int32_t tag);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildControls();
    void ConnectHandlers();
    void AppendEntries(const std::vector<std::string>& names);
    // Files dropped from outside (a file manager) at Event's position, which
    // is Receiver's: on the image list they are added, elsewhere the input
    // folder moves to the first one's folder.
    void DropFiles(QDropEvent& event, const QWidget& receiver);
    bool IsMarked(int32_t index) const;
    void ToggleMark(int32_t index);
    void MoveFileFocus(int32_t delta);
    void ShowListPosition(const vcl::TListBox& list);
    // A file name wider than the file list shows whole in the hint panel.
    void ShowLongName(const QListWidgetItem* item);

    bool scriptMode_ = false;
    std::array<int32_t, 2> lastEntry_{0, 0};
    QString title_;
    bool swallowNextKey_ = false;
    uint32_t lastFavClick_ = 0;
    uint32_t lastRightClick_ = 0;
    // The menu items made from tables, freed with the form.
    std::vector<std::unique_ptr<vcl::TMenuItem>> madeItems_;
};

// The batch commands reach the window through vcl::TFormFactory.
void InstallFormAppMacro();

} // namespace ov

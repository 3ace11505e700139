#pragma once

#include "vcl/Events.h"
#include "vcl/FileDialogParams.h"
#include "vcl/QtUiServices.h"
#include "vcl/TComponent.h"

#include <QImage>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QFileDialog;

namespace ov {

namespace vcl {
class TCheckBox;
class TLabel;
class TMemo;
class TPaintBox;
class TPanel;
} // namespace vcl

// Open dialogs with a preview area beside the standard controls: the Qt
// file dialog (not the desktop's own, so the area can sit in its layout)
// with a panel the dialog owns. The dialog only builds and places the
// panel; the owner fills it in OnSelectionChange, reading SelectedFile.
// With OldStyleDialog the plain open dialog runs, without preview.
//
//   TOpenAstroDialog dialog;
//   dialog.Filter = "FITS files|*.fit;*.fits";
//   dialog.OnSelectionChange = [&](vcl::TComponent*) { Preview(dialog.SelectedFile()); };
//   if (dialog.Execute()) Open(dialog.FileName);
//
// The preview controls belong to no form, so a form's translation does not
// reach their captions.
class TOpenPreviewDialog : public vcl::TComponent
{
public:
    ~TOpenPreviewDialog() override;

    std::string Title;
    std::string Filter;
    int32_t FilterIndex = 1;
    std::string InitialDir;
    std::string DefaultExt;
    // On OK the (first) chosen file and every chosen file.
    std::string FileName;
    std::vector<std::string> Files;
    bool MultiSelect = false;
    // The plain dialog without the preview area.
    bool OldStyleDialog = false;

    // The file the dialog shows as selected while it runs.
    const std::string& SelectedFile() const { return selected_; }
    // Called each time another file is selected while the dialog runs.
    vcl::TNotifyEvent OnSelectionChange;
    // Runs the dialog; a test answers it without showing it.
    vcl::TDialogRunner Runner = vcl::ExecDialog;

    // Runs the dialog; true when the user chose a file.
    bool Execute();

    // The preview area, shown inside the dialog while it runs.
    vcl::TPanel& PicturePanel() const { return *picturePanel_; }
    // The dialog while it runs, else null.
    QFileDialog* RunningDialog() const { return running_; }
    // The folder the dialog showed when it closed last; empty before.
    const std::string& LastFolder() const { return lastFolder_; }

protected:
    TOpenPreviewDialog();

    // Puts the preview panel into the dialog's layout.
    virtual void PlacePanel(QFileDialog& dialog) = 0;
    // The dialog is shown.
    virtual void DialogShown() {}

    std::unique_ptr<vcl::TPanel> picturePanel_;

private:
    std::string selected_;
    std::string lastFolder_;
    QPointer<QFileDialog> running_;
};

// The image open dialog: below the standard controls a thumbnail, a
// one-line summary and the FITS header of the selected file.
class TOpenAstroDialog : public TOpenPreviewDialog
{
public:
    TOpenAstroDialog();
    ~TOpenAstroDialog() override;

    vcl::TPaintBox& PicturePaintBox() const { return *paintBox_; }
    vcl::TCheckBox& CheckPreview() const { return *checkPreview_; }
    vcl::TLabel& HeaderLabel() const { return *headerLabel_; }
    vcl::TMemo& FITS_Header() const { return *header_; }

    // Places the memo, the check box and the label in a panel of the
    // current size: the memo from x 220 (228 before the first placement)
    // to 12 pixels from the right, down to 4 pixels above the bottom; the
    // check box and the label to 16 pixels from the right.
    void PlacePreviewControls();

protected:
    void PlacePanel(QFileDialog& dialog) override;
    void DialogShown() override { PlacePreviewControls(); }

private:
    vcl::TPaintBox* paintBox_;
    vcl::TCheckBox* checkPreview_;
    vcl::TLabel* headerLabel_;
    vcl::TMemo* header_;
};

// The palette open dialog: right of the standard controls a narrow
// "Palette:" panel whose colour area the owner paints. Its Filter starts as
// the list of the picture formats; the forms set their own.
class TOpenPaletteDialog : public TOpenPreviewDialog
{
public:
    TOpenPaletteDialog();
    ~TOpenPaletteDialog() override;

    vcl::TLabel& PictureLabel() const { return *pictureLabel_; }
    vcl::TPanel& PaintPanel() const { return *paintPanel_; }
    vcl::TPaintBox& PaintBox() const { return *paintBox_; }
    // Emptied each time the dialog is shown.
    QImage Picture;

protected:
    void PlacePanel(QFileDialog& dialog) override;
    void DialogShown() override { Picture = QImage(); }

private:
    vcl::TLabel* pictureLabel_;
    vcl::TPanel* paintPanel_;
    vcl::TPaintBox* paintBox_;
};

} // namespace ov

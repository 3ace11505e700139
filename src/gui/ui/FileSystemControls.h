#pragma once

#include "ui/FileControlRules.h"
#include "ui/FolderEntries.h"
#include "vcl/Events.h"
#include "vcl/TComboBox.h"
#include "vcl/TListBox.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QFont;

namespace ov {

namespace vcl {
class TEdit;
class TLabel;
} // namespace vcl

// The drive, folder, filter and file controls of the image browser, the
// macro-apply window and the preprocessing window. They behave as the
// platform's file controls do (Drive, Directory, Mask, FileType, FileName
// and ShowGlyphs; the drive list drives its folder list, which drives its
// file list and label; the filter list sets the file list's mask; each calls
// OnChange when its value changes, set by the user or by code) and draw
// their items themselves. On Linux the drives are the mounted volumes, "/"
// standing for the system drive.
//
//   DriveCombo->DirList = DirList;
//   DirList->FileList = FileList;
//   FilterCombo->FileList = FileList;
//   FilterCombo->SetFilter("FITS files|*.fit*;*.fts;*.fz|All files|*.*");
//   DirList->SetDirectory(folder);

// Two unit-wide switches, off at start, that the main window switches on
// while it is created: the modern style (highlights of FileCtlHighlightColor,
// no focus frame, item heights from the font) and file names shortened to
// the list's width.
void SetFileControlsModernStyle(bool on);
void SetFileControlsShortenText(bool on);
bool FileControlsModernStyle();
bool FileControlsShortenText();

// The text height of Font from its metrics.
int32_t FontTextHeight(const QFont& font);

// The 16 x 16 glyphs of the file controls (transparent where the glyph's
// bottom-left colour was).
enum class TFileGlyph : uint8_t
{
    ClosedFolder,
    OpenFolder,
    Removable,
    Optical,
    Fixed,
    Network,
    UnknownFile
};
const QImage& FileControlGlyph(TFileGlyph glyph);

// A mounted volume as the drive list shows it.
struct TVolume
{
    std::string RootPath;
    std::string Name;
    std::string FsType;
};
// Where the drive list finds the volumes: the mounted volumes of the
// system unless a test gives its own lister (empty: the system's again).
using TVolumeLister = std::function<std::vector<TVolume>()>;
void SetVolumeLister(TVolumeLister lister);

class TMyFileListBox;
class TMyDirListBox;

// The drive list: a mounted volume's root per item, with its glyph.
class TMyDrvComboBox : public vcl::TComboBox
{
public:
    explicit TMyDrvComboBox(QWidget* parent = nullptr);
    ~TMyDrvComboBox() override;

    // The chosen volume's root ("/" at start).
    const std::string& Drive() const { return drive_; }
    // Chooses the volume of Root; a linked folder list goes to it.
    void SetDrive(const std::string& root);
    // Rebuilds the list and chooses the current drive again; when its root
    // folder is gone (a card taken out), "/" instead.
    void RefreshDrives();

    QPointer<TMyDirListBox> DirList;
    vcl::TNotifyEvent OnChange;

protected:
    void DrawItem(int32_t index, const TRect& rect, vcl::TOwnerDrawState state) override;

private:
    struct TDriveItem;
    void Change();

    std::string drive_ = "/";
    std::vector<TDriveItem> drives_;
};

// The folder list: "/" and the folders of the current path (open folders),
// then the subfolders of the current folder. A double click or Enter on an
// item makes its folder the current one.
class TMyDirListBox : public vcl::TListBox
{
public:
    explicit TMyDirListBox(QWidget* parent = nullptr);

    const std::string& Directory() const { return directory_; }
    // Lists Folder (made absolute; a folder that cannot be read lists its
    // path alone); linked controls follow, then OnChange.
    void SetDirectory(const std::string& folder);
    // The folder that item Index stands for.
    std::string ItemFolder(int32_t index) const;
    // Goes to Root (the drive list chose it).
    void SetDrive(const std::string& root) { SetDirectory(root); }

    QPointer<TMyFileListBox> FileList;
    QPointer<vcl::TLabel> DirLabel;
    vcl::TNotifyEvent OnChange;

protected:
    void DrawItem(int32_t index, const TRect& rect, vcl::TOwnerDrawState state) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadFolders();
    void ApplyItemHeight();

    std::string directory_;
    // The path items come first: "/" and each folder of the path.
    std::vector<std::string> pathItems_;
};

// The filter list: "description|mask|description|mask..." items; the mask
// of the chosen one goes to a linked file list.
class TMyFilComboBox : public vcl::TComboBox
{
public:
    explicit TMyFilComboBox(QWidget* parent = nullptr);

    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& filter);
    // The mask of the chosen item ("*.*" with none).
    QString Mask() const;

    QPointer<TMyFileListBox> FileList;
    vcl::TNotifyEvent OnChange;

protected:
    void DrawItem(int32_t index, const TRect& rect, vcl::TOwnerDrawState state) override;

private:
    void Change();
    void ApplyItemHeight();

    QString filter_;
    QStringList masks_;
};

// The file list: the entries of Directory that match Mask and FileType
// (see ReadFolderEntries), sorted. An item whose object is the list itself
// is a marker item, drawn struck through.
class TMyFileListBox : public vcl::TListBox
{
public:
    explicit TMyFileListBox(QWidget* parent = nullptr);

    const std::string& Directory() const { return directory_; }
    void SetDirectory(const std::string& folder);
    const QString& Mask() const { return mask_; }
    void SetMask(const QString& mask);
    TFileType FileType() const { return fileType_; }
    void SetFileType(TFileType fileType);
    bool ShowGlyphs() const { return showGlyphs_; }
    void SetShowGlyphs(bool show);
    // The focused file with its folder; empty with none. Setting it chooses
    // the item of that name (its folder becomes the directory).
    std::string FileName() const;
    void SetFileName(const std::string& path);

    // Lists the folder anew and calls the change notification.
    void ReadFileNames();

    // Shows the focused file's name, or the mask with none.
    QPointer<vcl::TEdit> FileEdit;
    vcl::TNotifyEvent OnChange;

protected:
    void DrawItem(int32_t index, const TRect& rect, vcl::TOwnerDrawState state) override;

private:
    void Change();
    void ApplyItemHeight();

    std::string directory_;
    QString mask_ = QStringLiteral("*.*");
    TFileType fileType_ = ftNormal;
    bool showGlyphs_ = false;
};

} // namespace ov

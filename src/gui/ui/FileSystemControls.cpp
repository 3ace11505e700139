/*
 * Fills, links and paints the drive, folder, filter and file lists. A choice flows downwards: a
 * drive sets the folder list's directory, a folder passes its path to the label and the file list,
 * and a filter passes its mask to the file list. Linked controls are updated before a control's
 * own OnChange runs, so a handler sees them current; a link that is unset or whose control is gone
 * is skipped. Two switches shared by all the lists select the look. Item heights are worked out
 * from them at construction, so the switches belong before the lists are created.
 */
#include "ui/FileSystemControls.h"

#include "ui/PaintImageCaption.h"
#include "vcl/ControlColors.h"
#include "vcl/TCanvas.h"
#include "vcl/TEdit.h"
#include "vcl/TLabel.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QStorageInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ov {

namespace {

// The glyph side, and the item height without the modern style.
constexpr int32_t kGlyphSide = 16;
// The marker line of a file list.
constexpr vcl::TColor kMarkerLineColor = 0x404040;
// The colours of a highlighted entry without the modern style.
constexpr vcl::TColor kClassicHighlight = 0xFFE0E0;
constexpr vcl::TColor kClassicTriangle = 0x606060;

struct TFileControlSwitches
{
    bool ModernStyle = false;
    bool ShortenText = false;
};

// A function static exists from its first use, so the switches can be set or read from any unit's
// start-up code.
TFileControlSwitches& Switches()
{
    static TFileControlSwitches switches;
    return switches;
}

TVolumeLister& VolumeLister()
{
    static TVolumeLister lister;
    return lister;
}

std::vector<TVolume> SystemVolumes()
{
    std::vector<TVolume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !storage.isReady()) continue;
        const std::string root = storage.rootPath().toStdString();
        const std::string type = storage.fileSystemType().toStdString();
        if (IsUserVolume(root, type)) volumes.push_back({root, storage.name().toStdString(), type});
    }
    return volumes;
}

// The glyph an item carries as its object.
struct TGlyphObject : vcl::TObject
{
    // Derives from TObject so that a list item can carry it; the file list finds it again with a
    // dynamic_cast when it paints.
    explicit TGlyphObject(TFileGlyph glyph) : Glyph(glyph) {}
    TFileGlyph Glyph;
};

// Folder items all point to this one static object, so nothing is allocated per entry and
// refilling a list leaves nothing to free.
TGlyphObject& FolderGlyphObject()
{
    static TGlyphObject folder(TFileGlyph::ClosedFolder);
    return folder;
}

TGlyphObject& UnknownFileGlyphObject()
{
    static TGlyphObject file(TFileGlyph::UnknownFile);
    return file;
}

TFileGlyph GlyphOfDrive(TDriveKind kind)
{
    switch (kind) {
    case TDriveKind::Removable:
        return TFileGlyph::Removable;
    case TDriveKind::Optical:
        return TFileGlyph::Optical;
    case TDriveKind::Network:
        return TFileGlyph::Network;
    // Shares its glyph with the return after the switch, so a value outside the enumeration is
    // also shown as a fixed drive.
    case TDriveKind::Fixed:
        break;
    }
    return TFileGlyph::Fixed;
}

// The brush and font of an entry drawn highlighted in the modern style;
// without it the list has set the platform's highlight already.
void UseHighlight(vcl::TCanvas& canvas, vcl::TOwnerDrawState state, bool strong)
{
    // Focus alone is enough for a highlight, even when the entry is not selected. Callers fill the
    // row after this call, because the fill uses the brush set here.
    if (!FileControlsModernStyle() || (state & (vcl::odSelected | vcl::odFocused)) == 0) return;
    canvas.Brush.Color = FileCtlHighlightColor((state & vcl::odFocused) != 0, strong);
    canvas.Font.Color = vcl::clWindowText;
}

// The glyph at X, centred in the rows of Rect.
void DrawGlyph(vcl::TCanvas& canvas, const QImage& glyph, int32_t x, const TRect& rect)
{
    canvas.Draw(x, rect.Top + (rect.Bottom - rect.Top - glyph.height()) / 2, glyph);
}

// Text on the brush at X, centred in the rows of Rect.
void WriteCentred(vcl::TCanvas& canvas, int32_t x, const TRect& rect, const QString& text)
{
    canvas.TextOut(x, rect.Top + (rect.Bottom - rect.Top - canvas.TextHeight(text)) / 2, text);
}

// A font 12 pixels high gives 14, raised to 16 with glyphs so that the icon is not cut; a font 18
// pixels high gives 20 either way.
int32_t ModernItemHeight(const QFont& font, bool withGlyphs)
{
    const int32_t fromFont = FontTextHeight(font) + 2;
    return withGlyphs ? std::max(fromFont, kGlyphSide) : fromFont;
}

// Brings a folder to one spelling, so that paths can be compared as text: "/data/a/../img/"
// becomes "/data/img". An empty name or a failure gives "/", and the loop stops at one character
// so that "/" itself survives. Symbolic links are not resolved, and the folder need not exist.
std::string AbsoluteFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(folder.empty() ? "/" : folder, error);
    if (error) path = "/";
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The root already ends in a slash, so it is joined separately; otherwise "/" and "data" would
// give "//data".
std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

void SetFileControlsModernStyle(bool on)
{
    Switches().ModernStyle = on;
}

void SetFileControlsShortenText(bool on)
{
    Switches().ShortenText = on;
}

bool FileControlsModernStyle()
{
    return Switches().ModernStyle;
}

bool FileControlsShortenText()
{
    return Switches().ShortenText;
}

int32_t FontTextHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

// Drive lists that already exist keep their items until their next RefreshDrives.
void SetVolumeLister(TVolumeLister lister)
{
    VolumeLister() = std::move(lister);
}

// --- Drive list ---

struct TMyDrvComboBox::TDriveItem
{
    std::string Root;
    TFileGlyph Glyph;
};

TMyDrvComboBox::TMyDrvComboBox(QWidget* parent) : TComboBox(parent)
{
    SetOwnerDraw(true);
    SetItemHeight(FileControlsModernStyle() ? ModernItemHeight(font(), true) : kGlyphSide);
    // The choice goes through SetDrive, which tells the folder list and
    // OnChange once.
    disconnect(this, &QComboBox::activated, nullptr, nullptr);
    // Uses the row as an index into drives_, which holds the same order as the combo's items.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(drives_.size()))
            SetDrive(drives_[static_cast<size_t>(index)].Root);
    });
    RefreshDrives();
}

TMyDrvComboBox::~TMyDrvComboBox() = default;

// A root that is not listed is still stored and passed on; only the chosen item stays as it was.
// Nothing is skipped when the root is unchanged, so choosing the same drive again takes the folder
// list back to its root. Root may refer into drives_, which a handler can rebuild through
// RefreshDrives, so it must not be read after Change.
void TMyDrvComboBox::SetDrive(const std::string& root)
{
    drive_ = root;
    const auto found = std::find_if(drives_.begin(), drives_.end(),
                                    [&](const TDriveItem& drive) { return drive.Root == root; });
    if (found != drives_.end()) SetItemIndex(static_cast<int32_t>(found - drives_.begin()));
    if (DirList) DirList->SetDrive(root);
    Change();
}

void TMyDrvComboBox::RefreshDrives()
{
    std::vector<TVolume> volumes = VolumeLister() ? VolumeLister()() : SystemVolumes();
    // "/" is the drive to fall back on, so it is added when the lister does not report it.
    if (std::none_of(volumes.begin(), volumes.end(), [](const TVolume& v) { return v.RootPath == "/"; }))
        volumes.insert(volumes.begin(), {"/", "", ""});
    // Sorts "/" first and the rest by path. Two "/" entries compare as false both ways, which the
    // sort needs from a strict order.
    std::stable_sort(volumes.begin(), volumes.end(), [](const TVolume& a, const TVolume& b) {
        return a.RootPath == "/" ? b.RootPath != "/" : b.RootPath != "/" && a.RootPath < b.RootPath;
    });
    // drives_ and the combo's items are cleared and filled together, because one index serves
    // both.
    drives_.clear();
    ClearItems();
    for (const TVolume& volume : volumes) {
        drives_.push_back({volume.RootPath, GlyphOfDrive(DriveKindOf(volume.RootPath, volume.FsType))});
        QString text = QString::fromStdString(volume.RootPath);
        // A name that only repeats the path is left out; a volume "/media/card" named "CARD" shows
        // as "/media/card  [CARD]".
        if (!volume.Name.empty() && volume.Name != volume.RootPath)
            text += QStringLiteral("  [") + QString::fromStdString(volume.Name) + QStringLiteral("]");
        AddItem(text);
    }
    std::error_code error;
    // Asks the file system, not the new list: a drive whose folder still exists stays current even
    // when it is no longer listed, and an error counts as gone. The fallback goes through SetDrive
    // so that the folder list and OnChange follow; a rebuild that keeps the drive does not call
    // Change.
    if (!std::filesystem::is_directory(drive_, error)) {
        SetDrive("/");
        return;
    }
    const auto found = std::find_if(drives_.begin(), drives_.end(),
                                    [&](const TDriveItem& drive) { return drive.Root == drive_; });
    if (found != drives_.end()) SetItemIndex(static_cast<int32_t>(found - drives_.begin()));
}

void TMyDrvComboBox::Change()
{
    if (OnChange) OnChange(this);
}

void TMyDrvComboBox::DrawItem(int32_t index, const TRect& rect, vcl::TOwnerDrawState state)
{
    // An index without a drive, such as -1, has no glyph to look up, so the base class draws it.
    if (OnDrawItem || index < 0 || index >= static_cast<int32_t>(drives_.size())) {
        TComboBox::DrawItem(index, rect, state);
        return;
    }
    vcl::TCanvas& canvas = Canvas();
    UseHighlight(canvas, state, false);
    canvas.FillRect(rect);
    const QImage& glyph = FileControlGlyph(drives_[static_cast<size_t>(index)].Glyph);
    DrawGlyph(canvas, glyph, rect.Left + 2, rect);
    // A clear brush keeps the text from painting its own background over the filled row; the solid
    // style is put back for the next fill. The glyph covers Left + 2 to Left + 18 and the text
    // starts at Left + 22.
    canvas.Brush.Style = vcl::bsClear;
    WriteCentred(canvas, rect.Left + glyph.width() + 6, rect, Item(index));
    canvas.Brush.Style = vcl::bsSolid;
}

// --- Folder list ---

TMyDirListBox::TMyDirListBox(QWidget* parent) : TListBox(parent)
{
    SetStyle(vcl::lbOwnerDrawFixed);
    ApplyItemHeight();
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // ItemFolder returns its own string, which matters here: SetDirectory clears the items and
        // the path that the folder was worked out from.
        if (item != nullptr) SetDirectory(ItemFolder(row(item)));
    });
    // No control is linked and no handler is set yet, so this only fills the list.
    SetDirectory(std::filesystem::current_path().string());
}

void TMyDirListBox::keyPressEvent(QKeyEvent* event)
{
    // Enter is the list's key: the view would open the folder and pass the
    // key on, and the window's default button would close the window too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const int32_t index = ItemIndex(); index >= 0) SetDirectory(ItemFolder(index));
        event->accept();
        return;
    }
    TListBox::keyPressEvent(event);
}

void TMyDirListBox::ApplyItemHeight()
{
    SetItemHeight(FileControlsModernStyle() ? ModernItemHeight(font(), true) : kGlyphSide);
}

void TMyDirListBox::SetDirectory(const std::string& folder)
{
    directory_ = AbsoluteFolder(folder);
    ReadFolders();
    if (DirLabel) DirLabel->SetText(QString::fromStdString(directory_));
    if (FileList) FileList->SetDirectory(directory_);
    if (OnChange) OnChange(this);
}

// The first rows are the path, where the row number alone tells the folder; later rows are
// subfolders, joined to directory_. In "/data/img", rows 0 to 2 stand for "/", "/data" and
// "/data/img", and a row 3 reading "raw" gives "/data/img/raw". Index has to be an existing row,
// as -1 would be taken for a path item.
std::string TMyDirListBox::ItemFolder(int32_t index) const
{
    if (index < static_cast<int32_t>(pathItems_.size())) return FolderOfPathItem(pathItems_, index);
    return InFolder(directory_, Item(index).toStdString());
}

void TMyDirListBox::ReadFolders()
{
    pathItems_ = FolderPathItems(directory_);
    BeginUpdate();
    ClearItems();
    for (const std::string& item : pathItems_)
        AddItem(QString::fromStdString(item));
    for (const TFolderEntry& entry : ReadFolderEntries(directory_, "*", ftDirectory)) {
        // The path items above already lead to the parent folder.
        if (entry.Text == "[..]") continue;
        // Folder entries arrive in brackets: "[raw]" has 5 characters, and the 3 from position 1
        // leave "raw". ItemFolder relies on the bare name.
        AddItem(QString::fromStdString(entry.Text.substr(1, entry.Text.size() - 2)));
    }
    // The last path item is the current folder: with three path items, row 2 is chosen.
    SetItemIndex(static_cast<int32_t>(pathItems_.size()) - 1);
    EndUpdate();
}

void TMyDirListBox::DrawItem(int32_t index, const TRect& rect, vcl::TOwnerDrawState state)
{
    if (OnDrawItem) {
        TListBox::DrawItem(index, rect, state);
        return;
    }
    vcl::TCanvas& canvas = Canvas();
    UseHighlight(canvas, state, false);
    canvas.FillRect(rect);
    const bool pathItem = index < static_cast<int32_t>(pathItems_.size());
    // Path items and subfolders get their indent from the same rule, and glyph and text both start
    // from it, the text 20 pixels further right.
    const int32_t indent = rect.Left + DirListIndent(pathItem, index, directory_);
    const QImage& glyph = FileControlGlyph(pathItem ? TFileGlyph::OpenFolder : TFileGlyph::ClosedFolder);
    DrawGlyph(canvas, glyph, indent, rect);
    canvas.Brush.Style = vcl::bsClear;
    WriteCentred(canvas, indent + glyph.width() + 4, rect, Item(index));
    canvas.Brush.Style = vcl::bsSolid;
    // The platform's focus frame; the modern style draws it a second time,
    // which takes it away.
    if ((state & vcl::odFocused) && !FileControlsModernStyle()) canvas.DrawFocusRect(rect);
}

// --- Filter list ---

TMyFilComboBox::TMyFilComboBox(QWidget* parent) : TComboBox(parent)
{
    SetOwnerDraw(true);
    ApplyItemHeight();
    // This drops every connection of the signal, so it has to come before the connect below, which
    // would be lost otherwise.
    disconnect(this, &QComboBox::activated, nullptr, nullptr);
    connect(this, &QComboBox::activated, this, [this] { Change(); });
    SetFilter(QStringLiteral("All files (*.*)|*.*"));
}

void TMyFilComboBox::ApplyItemHeight()
{
    int32_t height = kGlyphSide;
    if (FileControlsModernStyle()) height = std::max(height, FontTextHeight(font()) + 2);
    SetItemHeight(height);
}

void TMyFilComboBox::SetFilter(const QString& filter)
{
    filter_ = filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    masks_.clear();
    ClearItems();
    // Takes the parts in pairs and drops a description without a mask: "FITS|*.fit|All" gives one
    // item, because at i = 2 there is no part 3. An empty filter gives no items, and Mask then
    // answers "*.*". masks_ gets one mask per item, so the item index finds its mask.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        AddItem(parts[i]);
        masks_.push_back(parts[i + 1]);
    }
    if (ItemCount() > 0) SetItemIndex(0);
    // Called even when the filter gave no items, so that a linked file list does not keep the mask
    // of the old filter.
    Change();
}

QString TMyFilComboBox::Mask() const
{
    const int32_t index = ItemIndex();
    return index >= 0 && index < masks_.size() ? masks_[index] : QStringLiteral("*.*");
}

void TMyFilComboBox::Change()
{
    if (FileList) FileList->SetMask(Mask());
    if (OnChange) OnChange(this);
}

void TMyFilComboBox::DrawItem(int32_t index, const TRect& rect, vcl::TOwnerDrawState state)
{
    if (OnDrawItem) {
        TComboBox::DrawItem(index, rect, state);
        return;
    }
    vcl::TCanvas& canvas = Canvas();
    UseHighlight(canvas, state, false);
    canvas.FillRect(rect);
    canvas.Brush.Style = vcl::bsClear;
    WriteCentred(canvas, rect.Left + 2, rect, Item(index));
    canvas.Brush.Style = vcl::bsSolid;
}

// --- File list ---

TMyFileListBox::TMyFileListBox(QWidget* parent) : TListBox(parent)
{
    SetStyle(vcl::lbOwnerDrawFixed);
    ApplyItemHeight();
    // A new current row reaches Change whether the user or code moved it, so FileEdit follows the
    // keyboard, the mouse and SetItemIndex alike.
    connect(this, &QListWidget::currentRowChanged, this, [this] { Change(); });
    directory_ = AbsoluteFolder(std::filesystem::current_path().string());
    ReadFileNames();
}

// Without glyphs the font alone sets the height: 15 pixels of text give 17 in the modern style and
// 15 in the classic one. With glyphs the classic height is 16 whatever the font.
void TMyFileListBox::ApplyItemHeight()
{
    if (FileControlsModernStyle())
        SetItemHeight(ModernItemHeight(font(), showGlyphs_));
    else
        SetItemHeight(showGlyphs_ ? kGlyphSide : std::max(FontTextHeight(font()), 1));
}

void TMyFileListBox::SetDirectory(const std::string& folder)
{
    directory_ = AbsoluteFolder(folder);
    ReadFileNames();
}

void TMyFileListBox::SetMask(const QString& mask)
{
    // An empty mask is replaced, so Mask and FileEdit have a pattern to show.
    mask_ = mask.isEmpty() ? QStringLiteral("*.*") : mask;
    ReadFileNames();
}

void TMyFileListBox::SetFileType(TFileType fileType)
{
    fileType_ = fileType;
    ReadFileNames();
}

// The names are read again because folder items carry a glyph object only while glyphs are shown.
void TMyFileListBox::SetShowGlyphs(bool show)
{
    showGlyphs_ = show;
    ApplyItemHeight();
    ReadFileNames();
}

std::string TMyFileListBox::FileName() const
{
    const int32_t index = ItemIndex();
    return index >= 0 ? InFolder(directory_, Item(index).toStdString()) : std::string();
}

// A bare name is looked up in the current directory. A path into another folder changes the
// directory first, since the item exists only once that folder is listed. Both sides are compared
// in absolute form, so another spelling of the same folder causes no new reading; a relative
// folder counts from the process's working directory, not from the list's.
void TMyFileListBox::SetFileName(const std::string& path)
{
    const std::filesystem::path file(path);
    if (file.has_parent_path() && AbsoluteFolder(file.parent_path().string()) != directory_)
        SetDirectory(file.parent_path().string());
    SetItemIndex(IndexOf(QString::fromStdString(file.filename().string())));
}

void TMyFileListBox::ReadFileNames()
{
    BeginUpdate();
    ClearItems();
    for (const TFolderEntry& entry : ReadFolderEntries(directory_, mask_.toStdString(), fileType_)) {
        vcl::TObject* glyph = nullptr;
        if (entry.Folder && showGlyphs_)
            glyph = &FolderGlyphObject();
        else if (!entry.Folder)
            glyph = &UnknownFileGlyphObject();
        AddObject(QString::fromStdString(entry.Text), glyph);
    }
    EndUpdate();
    // Needed besides the row signal: when there is no current row before or after the refill, no
    // row changes, yet FileEdit still has to show a new mask.
    Change();
}

void TMyFileListBox::Change()
{
    if (FileEdit) FileEdit->SetText(ItemIndex() >= 0 ? Item(ItemIndex()) : mask_);
    if (OnChange) OnChange(this);
}

void TMyFileListBox::DrawItem(int32_t index, const TRect& rect, vcl::TOwnerDrawState state)
{
    if (OnDrawItem) {
        TListBox::DrawItem(index, rect, state);
        return;
    }
    vcl::TCanvas& canvas = Canvas();
    const QString text = Item(index);
    const bool selected = (state & vcl::odSelected) != 0;
    const bool focused = (state & vcl::odFocused) != 0;
    if (!FileControlsModernStyle()) {
        if (selected || focused) {
            canvas.Brush.Color = kClassicHighlight;
            canvas.Font.Color = 0x000000;
        }
        canvas.FillRect(rect);
        int32_t x = rect.Left + 2;
        if (showGlyphs_) {
            // The object may also be null or the list itself, as on a marker item, so its type is
            // tested. Without a glyph the text stays at Left + 2; with one it starts at Left + 24.
            if (const auto* glyph = dynamic_cast<const TGlyphObject*>(Object(index))) {
                const QImage& image = FileControlGlyph(glyph->Glyph);
                DrawGlyph(canvas, image, rect.Left + 2, rect);
                x = rect.Left + 2 + image.width() + 6;
            }
        } else {
            const int32_t mid = (rect.Top + rect.Bottom) / 2;
            canvas.Pen.Color = kClassicTriangle;
            canvas.Pen.Style = vcl::psSolid;
            canvas.Pen.Mode = vcl::pmCopy;
            // Three upright lines, each shorter than the last, form a small triangle pointing
            // right: with mid at 10 they run from 8 to 13, 9 to 12 and 10 to 11.
            for (int32_t i = 0; i < 3; ++i) {
                canvas.MoveTo(rect.Left + 3 + i, mid - 2 + i);
                canvas.LineTo(rect.Left + 3 + i, mid + 3 - i);
            }
            x = rect.Left + 10;
        }
        canvas.Brush.Style = vcl::bsClear;
        WriteCentred(canvas, x, rect, text);
        canvas.Brush.Style = vcl::bsSolid;
        return;
    }

    // A marker is known by identity: its object is this very list, so no separate flag is kept.
    const bool marker = Object(index) == static_cast<const vcl::TObject*>(this);
    if (selected)
        canvas.Brush.Color = FileCtlHighlightColor(focused, marker);
    else if (focused)
        canvas.Brush.Color = vcl::clWindow;
    // The modern row is painted in pieces on one brush: this 3-pixel strip, the text with its own
    // background, then the rest to the right and below. In a row 200 wide and 18 high, a text of
    // 80 x 15 ends at 83, leaving 83 to 200 beside it and rows 15 to 18 under it.
    canvas.FillRect({rect.Left, rect.Top, rect.Left + 3, rect.Bottom});
    canvas.Font.Color = vcl::clWindowText;
    const QString shown = FileControlsShortenText() ? ShortenTextMiddle(text, canvas, width(), 12) : text;
    canvas.TextOut(rect.Left + 3, rect.Top, shown);
    const int32_t textRight = rect.Left + 3 + canvas.TextWidth(shown);
    const int32_t textBottom = rect.Top + canvas.TextHeight(shown);
    // A text as wide as the row leaves nothing to fill beside it, and the minimum keeps the fill
    // inside a row lower than the text.
    if (rect.Right > textRight)
        canvas.FillRect({textRight, rect.Top, rect.Right, std::min(textBottom, rect.Bottom)});
    if (rect.Bottom > textBottom) canvas.FillRect({rect.Left + 3, textBottom, rect.Right, rect.Bottom});
    if (marker) {
        const int32_t mid = (rect.Top + rect.Bottom) / 2;
        canvas.Pen.Color = kMarkerLineColor;
        canvas.Pen.Style = vcl::psSolid;
        canvas.Pen.Mode = vcl::pmCopy;
        canvas.MoveTo(rect.Left, mid);
        // The line strikes through the text at mid height and runs 6 pixels past the end of the
        // text as shown, shortened or not.
        canvas.LineTo(textRight + 6, mid);
    }
    if (focused) {
        canvas.Brush.Color = vcl::ControlColor(*this);
        canvas.DrawFocusRect(rect);
    }
}

} // namespace ov

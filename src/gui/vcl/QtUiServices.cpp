/*
 * Answers the program's requests for dialogs, cursor, keys, sound, clipboard, fonts and screen
 * facts with Qt Widgets. A dialog takes one path: a Create function configures it, RunDialog
 * places it over a usable window and hands it to the runner, and the calling method reads the
 * answer from the dialog object before destroying it. The file, folder and colour methods store
 * the choice only after an accepted run, so a cancelled dialog leaves the caller's value alone.
 * SetCursor and the destructor share overriding_, which records whether this object has an
 * override cursor in place.
 */
#include "vcl/QtUiServices.h"

#include "platform/SoundPlayer.h"
#include "vcl/Application.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtColors.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>

#include <algorithm>
#include <iterator>
#include <utility>

namespace ov::vcl {

namespace {

// The format under which a copy carries its marker.
const QString kClipboardMarkerFormat = QStringLiteral("application/x-orvetica-copy");

struct TButtonPair
{
    int32_t Id;
    QMessageBox::StandardButton Button;
};

// Read in both directions: from id to button when a box is built, from button to id when it has
// been answered. Each id and each button stands here once, so a button maps back to the id it was
// made from.
constexpr TButtonPair kButtons[] = {
    {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
    {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
    {IDNO, QMessageBox::No},
};

QMessageBox::StandardButton StandardButtonOf(int32_t id)
{
    const auto* it = std::find_if(std::begin(kButtons), std::end(kButtons),
                                  [id](const TButtonPair& p) { return p.Id == id; });
    return it == std::end(kButtons) ? QMessageBox::NoButton : it->Button;
}

QMessageBox::Icon IconOf(uint32_t flags)
{
    // The mask leaves just the icon part of the flags, which is compared as a whole number. In the
    // Windows API the warning value 0x30 contains the bits of error (0x10) and question (0x20), so
    // testing single bits would confuse them.
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

std::unique_ptr<QMessageBox> CreateMessageBox(const std::string& caption, const std::string& text,
                                              uint32_t flags)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(QString::fromStdString(caption));
    // Texts come from files, devices and error messages: never read them as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(text));
    box->setIcon(IconOf(flags));
    // The order of the ids matters: the first becomes the default button. The list must hold at
    // least one id, since front() on an empty vector is undefined.
    const std::vector<int32_t> ids = MessageBoxButtonIds(flags);
    for (int32_t id : ids)
        box->addButton(StandardButtonOf(id));
    // Comes after the loop because QMessageBox can make a standard button the default only once it
    // has been added.
    box->setDefaultButton(StandardButtonOf(ids.front()));
    // Task-modal boxes block every window of the program. The others would be
    // modal to an owner window only, which a box without an owner cannot be,
    // so they block the whole program too.
    box->setWindowModality(Qt::ApplicationModal);
    if (flags & MB_TOPMOST) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

std::unique_ptr<QInputDialog> CreateInputDialog(const std::string& caption, const std::string& prompt,
                                                const std::string& defaultText)
{
    auto dialog = std::make_unique<QInputDialog>();
    dialog->setWindowTitle(QString::fromStdString(caption));
    dialog->setInputMode(QInputDialog::TextInput);
    // Must come before the loop below, which finds the label among the dialog's children and so
    // needs it to exist.
    dialog->setLabelText(QString::fromStdString(prompt));
    // Prompts come from scripts: never read them as markup.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    dialog->setTextValue(QString::fromStdString(defaultText));
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

int32_t ButtonIdOf(QMessageBox::StandardButton button)
{
    const auto* it = std::find_if(std::begin(kButtons), std::end(kButtons),
                                  [button](const TButtonPair& p) { return p.Button == button; });
    // NoButton is not in the table and gives 0, which MessageBox takes as the sign that no button
    // was clicked.
    return it == std::end(kButtons) ? 0 : it->Id;
}

bool ModifiersHoldKey(Qt::KeyboardModifiers modifiers, int32_t virtualKey)
{
    switch (virtualKey) {
    case VK_SHIFT:
        return modifiers.testFlag(Qt::ShiftModifier);
    case VK_CONTROL:
        return modifiers.testFlag(Qt::ControlModifier);
    case VK_MENU:
        return modifiers.testFlag(Qt::AltModifier);
    default:
        return false;
    }
}

std::unique_ptr<TBitmap> BitmapOfImage(const QImage& image)
{
    if (image.isNull()) return nullptr;
    // Whatever the source's depth or palette, each pixel is now one 32-bit QRgb, which the cast of
    // the row pointer below relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    auto bitmap = std::make_unique<TBitmap>(rgb.width(), rgb.height(), TPixelFormat::pf32bit);
    for (int32_t row = 0; row < rgb.height(); ++row) {
        const auto* source = reinterpret_cast<const QRgb*>(rgb.constScanLine(row));
        uint8_t* target = bitmap->ScanLine(row);
        for (int32_t x = 0; x < rgb.width(); ++x) {
            // The bitmap keeps its bytes in the order blue, green, red. Pixel 2 writes bytes 8, 9
            // and 10, while byte 11 keeps the value it had in the new bitmap.
            target[4 * x] = static_cast<uint8_t>(qBlue(source[x]));
            target[4 * x + 1] = static_cast<uint8_t>(qGreen(source[x]));
            target[4 * x + 2] = static_cast<uint8_t>(qRed(source[x]));
        }
    }
    return bitmap;
}

QImage ImageOfBitmap(const TBitmap& bitmap)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int32_t row = 0; row < bitmap.Height(); ++row) {
        // The steps of four bytes per pixel fit 32-bit rows only, so the caller must pass a bitmap
        // of that format. qRgb takes red first, hence the falling offsets 2, 1, 0, and it sets the
        // alpha to 255.
        const uint8_t* source = bitmap.ScanLine(row);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            target[x] = qRgb(source[4 * x + 2], source[4 * x + 1], source[4 * x]);
    }
    return image;
}

int ExecDialog(QDialog& dialog)
{
    return dialog.exec();
}

TQtUiServices::TQtUiServices(TDialogRunner runner)
    : runner_(std::move(runner)), sound_(std::make_unique<platform::TSoundPlayer>())
{
}

TQtUiServices::~TQtUiServices()
{
    // Qt's override cursors form a stack shared by the whole application. The flag makes sure that
    // just the entry pushed by this object is removed, not one set elsewhere.
    if (overriding_) QGuiApplication::restoreOverrideCursor();
}

int TQtUiServices::RunDialog(QDialog& dialog)
{
    // Over the window the user works in, as the program's own dialogs open,
    // rather than in the middle of the screen: Qt centres a dialog on its
    // parent, and gives the focus back to it afterwards, so a device window
    // stays in front of the main window after a message. A hidden or
    // disabled window (the start, the end) is no place for one.
    const auto usable = [](const QWidget* w) { return w != nullptr && w->isVisible() && w->isEnabled(); };
    // Null while another program has the focus. In that case, or when the active window is
    // unusable or the dialog itself, the main window is tried, and if that is unusable too the
    // dialog runs without a parent.
    QWidget* owner = QApplication::activeWindow();
    if (!usable(owner) || owner == &dialog) owner = ApplicationMainWindow();
    // The flags are passed along because setParent with a parent alone clears the window flags and
    // would turn the dialog into a child widget inside the owner. This also keeps the stay-on-top
    // flag of an MB_TOPMOST box.
    if (usable(owner)) dialog.setParent(owner, dialog.windowFlags());
    return runner_(dialog);
}

int32_t TQtUiServices::MessageBox(const std::string& caption, const std::string& text, uint32_t flags)
{
    const std::unique_ptr<QMessageBox> box = CreateMessageBox(caption, text, flags);
    RunDialog(*box);
    // The runner's result is not used: the clicked button decides. With no clicked button,
    // standardButton gives NoButton and the id is 0.
    const int32_t id = ButtonIdOf(box->standardButton(box->clickedButton()));
    if (id != 0) return id;
    // Closed without a button: Cancel where the box has one, as on Windows.
    const std::vector<int32_t> ids = MessageBoxButtonIds(flags);
    // For the ids IDYES, IDNO, IDCANCEL the answer is IDCANCEL; for IDOK alone it is IDOK.
    return std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end() ? IDCANCEL : ids.front();
}

std::optional<std::string> TQtUiServices::InputBox(const std::string& caption, const std::string& prompt,
                                                   const std::string& defaultText)
{
    const std::unique_ptr<QInputDialog> dialog = CreateInputDialog(caption, prompt, defaultText);
    // A cancelled box gives nullopt, while a confirmed empty field gives an empty string, so
    // callers can tell the two apart.
    if (RunDialog(*dialog) != QDialog::Accepted) return std::nullopt;
    return dialog->textValue().toStdString();
}

void TQtUiServices::SetCursor(TCursorKind kind)
{
    if (kind == TCursorKind::Default) {
        // Default without an earlier Wait or AppStart leaves Qt's cursor stack untouched.
        if (overriding_) QGuiApplication::restoreOverrideCursor();
        overriding_ = false;
        return;
    }
    const QCursor cursor(kind == TCursorKind::Wait ? Qt::WaitCursor : Qt::BusyCursor);
    // At most one stack entry belongs to this object. Wait followed by AppStart pushes once and
    // then changes that entry, so a single Default brings the widgets' cursors back; pushing twice
    // would leave the wait cursor showing.
    if (overriding_)
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
    overriding_ = true;
}

bool TQtUiServices::IsKeyDown(int32_t virtualKey)
{
    // Asks the window system for the present state. keyboardModifiers() would give the state of
    // the last event received, which is stale inside a long loop that handles no events.
    return ModifiersHoldKey(QGuiApplication::queryKeyboardModifiers(), virtualKey);
}

void TQtUiServices::Beep()
{
    QApplication::beep();
}

TPoint TQtUiServices::CursorPos()
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

int32_t TQtUiServices::DoubleClickTime()
{
    return QApplication::doubleClickInterval();
}

void TQtUiServices::PlaySoundFile(const std::string& path)
{
    sound_->Play(path);
}

// Returns one filter for each parsed item, in the same order. The file dialogs depend on this: a
// filter's position plus 1 is the type number used in FilterIndex, TypedNameExtension and
// OnTypeChange.
QStringList QtNameFilters(const std::string& filter)
{
    QStringList filters;
    for (const TDialogFilterItem& item : ParseDialogFilter(filter)) {
        QStringList patterns;
        for (const std::string& pattern : item.Patterns) {
            if (pattern == "*.*") {
                patterns << QStringLiteral("*");
                continue;
            }
            const QString text = QString::fromStdString(pattern);
            patterns << text.toLower();
            // A pattern without letters, such as "*.001", is the same in both cases and is added
            // once.
            if (text.toUpper() != text.toLower()) patterns << text.toUpper();
        }
        // A filter text that lists both "*.fit" and "*.FIT" has produced each of them twice by
        // now.
        patterns.removeDuplicates();
        const QString description = QString::fromStdString(item.Description).trimmed();
        // Needs at least one pattern in the item, as front() on an empty list is undefined.
        const QString own = QString::fromStdString(item.Patterns.front());
        // "FITS files (*.fit;*.fits)": the description names its patterns already.
        const bool named = description.endsWith(QLatin1Char(')')) &&
                           description.contains(QLatin1Char('(') + own, Qt::CaseInsensitive);
        // Cutting at the last parenthesis keeps earlier ones: "Images (raw) (*.cr2)" with the
        // pattern "*.cr2" becomes "Images (raw) (*.cr2 *.CR2)". A description that does not name
        // its first pattern is kept whole.
        filters << (named ? description.left(description.lastIndexOf(QLatin1Char('('))).trimmed()
                          : description) +
                       QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

namespace {

// A save dialog that adds to a typed name without an extension the one of
// the type chosen when the user confirms, before it asks whether an existing
// file is to be replaced: the file it asks about is the file written, "x.fit"
// for a typed "x" under the FITS type. Qt's own dialog, not the desktop's: a
// desktop dialog asks about "x" before Qt adds the extension, and its name
// box is not there for the typed name to follow the chosen type.
class TSaveFileDialog : public QFileDialog
{
public:
    // Copies the two texts it needs, so the dialog does not depend on the caller's parameters
    // staying alive.
    explicit TSaveFileDialog(const TFileDialogParams& params)
        : filter_(params.Filter), defaultExt_(params.DefaultExt)
    {
        setOption(QFileDialog::DontUseNativeDialog, true);
        connect(this, &QFileDialog::filterSelected, this, [this] { FollowChosenType(); });
    }

    // The extension added to a typed name becomes the chosen type's.
    void FollowChosenType()
    {
        TFileDialogParams params;
        params.Filter = filter_;
        params.DefaultExt = defaultExt_;
        // Types count from 1. Without any name filters indexOf gives -1, and the type passed on is
        // 0.
        const auto type = static_cast<int32_t>(nameFilters().indexOf(selectedNameFilter())) + 1;
        setDefaultSuffix(QString::fromStdString(TypedNameExtension(params, type)));
    }

    void accept() override
    {
        // Has to run before the base class's accept, which completes the typed name with the
        // default suffix and then asks about overwriting. Setting it again here makes it fit the
        // type in force at this moment, however that was selected.
        FollowChosenType();
        QFileDialog::accept();
    }

private:
    std::string filter_;
    std::string defaultExt_;
};

} // namespace

std::unique_ptr<QFileDialog> CreateFileDialog(const TFileDialogParams& params, bool save)
{
    // A second, non-owning pointer to the object that dialog owns, kept to reach FollowChosenType
    // below.
    TSaveFileDialog* saving = save ? new TSaveFileDialog(params) : nullptr;
    std::unique_ptr<QFileDialog> dialog(saving != nullptr ? saving : new QFileDialog);
    if (!params.Title.empty()) dialog->setWindowTitle(QString::fromStdString(params.Title));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dialog->setFileMode(QFileDialog::AnyFile);
    else
        dialog->setFileMode(params.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !params.OverwritePrompt);
    const QStringList filters = QtNameFilters(params.Filter);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        // FilterIndex counts from 1 and may be out of range: with three filters, 0 selects the
        // first and 9 the third. The check for an empty list must stay, since clamp with an upper
        // bound of 0 below the lower bound of 1 is undefined.
        const int index = std::clamp(params.FilterIndex, 1, static_cast<int32_t>(filters.size())) - 1;
        dialog->selectNameFilter(filters.at(index));
    }
    if (!params.InitialDir.empty()) dialog->setDirectory(QString::fromStdString(params.InitialDir));
    // Set after the directory because an absolute file name moves the dialog to that file's
    // folder, which then wins over InitialDir.
    if (!params.FileName.empty()) dialog->selectFile(QString::fromStdString(params.FileName));
    // Needs the name filter selected above, from which the first suffix is derived.
    if (saving != nullptr)
        saving->FollowChosenType();
    else
        dialog->setDefaultSuffix(QString::fromStdString(params.DefaultExt));
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

void TakeFileDialogChoice(const QFileDialog& dialog, TFileDialogParams& params)
{
    params.Files.clear();
    for (const QString& file : dialog.selectedFiles())
        params.Files.push_back(file.toStdString());
    params.FileName = params.Files.empty() ? std::string() : params.Files.front();
    const int index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    // Without a matching filter the index is -1 and FilterIndex keeps its former value.
    if (index >= 0) params.FilterIndex = index + 1;
}

QUrl UrlOf(const std::string& url)
{
    const QString text = QString::fromStdString(url);
    const QUrl parsed(text);
    // A one-letter scheme is a drive: "C:/a.fit" parses as scheme "c" and goes on as a local file,
    // as does "/home/a.fit", which has no scheme. "https:" has five letters and is returned as
    // parsed.
    if (parsed.isValid() && parsed.scheme().size() > 1) return parsed;
    // cleanPath resolves "." and ".." and doubled separators, so "/data/../a.fit" becomes
    // "/a.fit".
    return QUrl::fromLocalFile(QDir::cleanPath(text));
}

std::unique_ptr<QFileDialog> CreateFolderDialog(const std::string& title, const std::string& folder)
{
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setWindowTitle(QString::fromStdString(title));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    if (!folder.empty()) dialog->setDirectory(QString::fromStdString(folder));
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

std::unique_ptr<QColorDialog> CreateColorDialog(TColor color)
{
    auto dialog = std::make_unique<QColorDialog>(ToQColor(color));
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

bool TQtUiServices::RunFileDialog(TFileDialogParams& params, bool save)
{
    const std::unique_ptr<QFileDialog> dialog = CreateFileDialog(params, save);
    // Both handlers hold params by reference. That works because the dialog runs and is destroyed
    // within this method. In a save dialog the constructor's own handler was connected earlier and
    // so runs first: the suffix already fits the new type when OnTypeChange is called.
    if (params.OnTypeChange) {
        // The typed name follows the chosen type (the dialog's own name box
        // is the one line edit of Qt's file dialog).
        QObject::connect(dialog.get(), &QFileDialog::filterSelected, dialog.get(),
                         [&params, d = dialog.get()](const QString& filter) {
                             // The edit is found by the object name Qt gives it. When it is not
                             // found, the callback receives an empty typed name.
                             const auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
                             const int32_t index = static_cast<int32_t>(d->nameFilters().indexOf(filter)) + 1;
                             const std::string typed = edit != nullptr ? edit->text().toStdString() : "";
                             const std::string name = params.OnTypeChange(index, typed);
                             // An empty answer from the callback means that the typed name stays
                             // as it is.
                             if (!name.empty()) d->selectFile(QString::fromStdString(name));
                         });
    }
    if (params.OnSelectionChange)
        QObject::connect(dialog.get(), &QFileDialog::currentChanged, dialog.get(),
                         [&params](const QString& path) { params.OnSelectionChange(path.toStdString()); });
    if (RunDialog(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
    TakeFileDialogChoice(*dialog, params);
    return true;
}

bool TQtUiServices::OpenFileDialog(TFileDialogParams& params)
{
    return RunFileDialog(params, false);
}

bool TQtUiServices::SaveFileDialog(TFileDialogParams& params)
{
    return RunFileDialog(params, true);
}

bool TQtUiServices::FolderDialog(const std::string& title, std::string& folder)
{
    const std::unique_ptr<QFileDialog> dialog = CreateFolderDialog(title, folder);
    // The folder passed in is the starting place and is overwritten only when a folder was chosen.
    if (RunDialog(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
    folder = dialog->selectedFiles().front().toStdString();
    return true;
}

bool TQtUiServices::ColorDialog(TColor& color)
{
    const std::unique_ptr<QColorDialog> dialog = CreateColorDialog(color);
    if (RunDialog(*dialog) != QDialog::Accepted || !dialog->selectedColor().isValid()) return false;
    color = FromQColor(dialog->selectedColor());
    return true;
}

std::string TQtUiServices::ClipboardText()
{
    return QGuiApplication::clipboard()->text().toStdString();
}

void TQtUiServices::SetClipboardText(const std::string& text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::unique_ptr<TBitmap> TQtUiServices::ClipboardPicture()
{
    // A clipboard without a picture yields a null image, which BitmapOfImage turns into a null
    // pointer.
    return BitmapOfImage(QGuiApplication::clipboard()->image());
}

bool TQtUiServices::ClipboardHasPicture()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasImage();
}

std::string TQtUiServices::SetClipboardPicture(const TBitmap& bitmap)
{
    // Picture and marker travel in one QMimeData, so a later copy by any program replaces both. A
    // caller can compare the returned marker with ClipboardPictureMarker to learn whether its own
    // picture is still there.
    const std::string marker = NewClipboardMarker();
    auto* data = new QMimeData;
    data->setImageData(ImageOfBitmap(bitmap));
    data->setData(kClipboardMarkerFormat, QByteArray::fromStdString(marker));
    // The clipboard takes ownership of data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    return marker;
}

std::string TQtUiServices::ClipboardPictureMarker()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasImage()) return {};
    // A picture copied by a program that does not offer this format gives an empty string, since
    // data() returns an empty array for an absent format.
    return data->data(kClipboardMarkerFormat).toStdString();
}

void TQtUiServices::ClearClipboard()
{
    QGuiApplication::clipboard()->clear();
}

bool TQtUiServices::OpenUrl(const std::string& url)
{
    return QDesktopServices::openUrl(UrlOf(url));
}

int32_t TQtUiServices::PixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? RoundClamped(screen->logicalDotsPerInch()) : 96;
}

std::vector<std::string> TQtUiServices::FontFamilies()
{
    std::vector<std::string> families;
    for (const QString& family : QFontDatabase::families())
        families.push_back(family.toStdString());
    return families;
}

// What a window that asks for Name draws with: the font matcher's answer,
// metric aliases and fallbacks included.
std::string TQtUiServices::ResolvedFontFamily(const std::string& name)
{
    return QFontInfo(QFont(QString::fromStdString(name))).family().toStdString();
}

} // namespace ov::vcl

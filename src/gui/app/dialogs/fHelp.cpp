#include "app/dialogs/fHelp.h"

#include "app/HelpTopics.h"
#include "platform/FileDescriptor.h"
#include "platform/FileServices.h"
#include "script/ScriptFunctionList.h"
#include "ui/Translate.h"
#include "vcl/FormRegistry.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cerrno>
#include <unistd.h>

namespace ov {

namespace help_window {

// Where a page holds this comment, the list of every built-in function is
// put in its place, made from the functions the program registers.
constexpr const char* kFunctionListMarker = "<!-- built-in functions -->";

QString HelpFilePath(const QUrl& url)
{
    if (!url.isLocalFile()) return {};
    const QString folder = QFileInfo(QString::fromStdString(HelpFolder())).canonicalFilePath();
    if (folder.isEmpty()) return {};
    // The canonical path has every link resolved: one that leads out of the
    // folder shows here as a path outside it.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (!path.startsWith(folder + QLatin1Char('/'))) return {};
    const QFileInfo file(path);
    if (!file.isFile() || file.size() > kMaxFileBytes) return {};
    return path;
}

namespace {

// The bytes of Path, a file HelpFilePath gave; nothing when it is no longer a
// regular file or has grown beyond kMaxFileBytes since.
std::optional<QByteArray> ReadWithin(const QString& path)
{
    platform::TFd fd(platform::OpenRegularFileForReading(QFile::encodeName(path).toStdString()));
    if (fd.Get() < 0) return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd.Get(), buffer, sizeof buffer);
        if (got == 0) return bytes;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (bytes.size() + got > kMaxFileBytes) return std::nullopt;
        bytes.append(buffer, got);
    }
}

// The page's text with the function list in place of its first marker: the
// list is long, and a page of markers must not multiply it.
QString PageText(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    const QLatin1String marker(kFunctionListMarker);
    const qsizetype at = text.indexOf(marker);
    if (at >= 0) text.replace(at, marker.size(), QString::fromStdString(BuiltinFunctionsHtml()));
    return text;
}

// The picture Bytes hold, decoded only when the size it announces is within
// kMaxPicturePixels; null otherwise.
QImage DecodedPicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPicturePixels) return {};
    return reader.read();
}

bool IsDesktopScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

} // namespace

std::optional<QByteArray> ReadHelpFile(const QUrl& url)
{
    const QString path = HelpFilePath(url);
    if (path.isEmpty()) return std::nullopt;
    return ReadWithin(path);
}

} // namespace help_window

void THelpBrowser::ShowHtml(const QUrl& url, const QString& html)
{
    Page = url;
    pictures_.clear();
    setHtml(html);
}

QPixmap THelpBrowser::PictureOf(const QString& path)
{
    if (path.isEmpty()) return {};
    const auto known = pictures_.constFind(path);
    if (known != pictures_.cend()) return *known;
    const std::optional<QByteArray> bytes = help_window::ReadWithin(path);
    const QPixmap picture = bytes ? QPixmap::fromImage(help_window::DecodedPicture(*bytes)) : QPixmap();
    pictures_.insert(path, picture);
    return picture;
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource) {
        // A null answer would have the document read the file itself,
        // wherever it lies: what is refused is answered with no bytes.
        return help_window::ReadHelpFile(Page.resolved(name)).value_or(QByteArray());
    }
    // A picture that does not decode would have the text layout load the
    // file by its name: every answer is a picture, Qt's sign for a missing
    // one where there is none. The file's path drops the address's query.
    QPixmap picture = PictureOf(help_window::HelpFilePath(Page.resolved(name)));
    if (picture.isNull())
        picture.load(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
    if (picture.isNull()) {
        picture = QPixmap(1, 1);
        picture.fill(Qt::transparent);
    }
    return picture;
}

TFormHelp::TFormHelp(QWidget* parent) : TForm(parent)
{
    setWindowFlag(Qt::Window);
    setModal(false);
    resize(760, 620);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&Browser);
    Browser.setOpenLinks(false);
    connect(&Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { LinkClicked(url); });
}

void TFormHelp::LinkClicked(const QUrl& url)
{
    const QUrl target = Browser.Page.resolved(url);
    if (help_window::IsDesktopScheme(target.scheme())) {
        vcl::UiServices().OpenUrl(target.toString().toStdString());
    } else if (target.isLocalFile() &&
               target.fileName().endsWith(QStringLiteral(".html"), Qt::CaseInsensitive)) {
        if (ShowPage(target.toLocalFile().toStdString()) && !target.fragment().isEmpty())
            Browser.scrollToAnchor(target.fragment());
    }
}

bool TFormHelp::ShowPage(const std::string& path)
{
    const QString file = help_window::HelpFilePath(QUrl::fromLocalFile(QString::fromStdString(path)));
    const std::optional<QByteArray> bytes = file.isEmpty() ? std::nullopt : help_window::ReadWithin(file);
    if (!bytes) {
        vcl::ShowErrorBox("ERROR", Translate("Cannot read file") + " " + path);
        return false;
    }
    // Links and pictures resolve from where the page really lies.
    Browser.ShowHtml(QUrl::fromLocalFile(file), help_window::PageText(*bytes));
    setWindowTitle(Browser.documentTitle().isEmpty() ? QStringLiteral("Help") : Browser.documentTitle());
    Show();
    return true;
}

void TFormHelp::BelongTo(QWidget* modal)
{
    if (modal == this || parentWidget() == modal) return;
    if (parentWidget() != nullptr) parentWidget()->removeEventFilter(this);
    // A window takes the change of its parent as a hide: it comes back
    // where it was.
    const bool shown = isVisible();
    const QRect place = geometry();
    setParent(modal, windowFlags());
    if (modal != nullptr) modal->installEventFilter(this);
    if (!shown) return;
    setGeometry(place);
    show();
}

bool TFormHelp::eventFilter(QObject* watched, QEvent* event)
{
    // The window it was asked from closes (and a dialog made for one use
    // goes with its children): the help stays open, a window of its own.
    if (watched == parentWidget() && event->type() == QEvent::Hide) BelongTo(nullptr);
    return TForm::eventFilter(watched, event);
}

void TFormHelp::FormClose(vcl::TCloseAction& action)
{
    action = vcl::caFree;
}

void InstallHelpWindow()
{
    SetHelpViewer([](const std::string& path) {
        TFormHelp* help = vcl::FindForm<TFormHelp>();
        if (help == nullptr) help = vcl::CreateForm<TFormHelp>();
        help->BelongTo(QApplication::activeModalWidget());
        return help->ShowPage(path);
    });
}

void ReleaseHelpWindow()
{
    SetHelpViewer({});
    delete vcl::FindForm<TFormHelp>();
}

} // namespace ov

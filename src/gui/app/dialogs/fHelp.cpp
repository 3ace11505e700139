#include "app/dialogs/fHelp.h"

#include "app/HelpTopics.h"
#include "script/ScriptFunctionList.h"
#include "vcl/FormRegistry.h"
#include "vcl/UiServices.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVBoxLayout>

namespace ov {

namespace help_window {

// Where a page holds this comment, the list of every built-in function is
// put in its place, made from the functions the program registers.
constexpr const char* kFunctionListMarker = "<!-- built-in functions -->";

// The page's text, the function list in place.
QString PageText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.contains(kFunctionListMarker))
        text.replace(kFunctionListMarker, QString::fromStdString(BuiltinFunctionsHtml()));
    return text;
}

} // namespace help_window

TFormHelp::TFormHelp(QWidget* parent) : TForm(parent)
{
    setWindowFlag(Qt::Window);
    setModal(false);
    resize(760, 620);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&Browser);
    // Links between the pages stay here; other addresses go to the
    // desktop's browser.
    Browser.setOpenLinks(false);
    connect(&Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QUrl target = page_.resolved(url);
        if (target.isLocalFile() &&
            target.fileName().endsWith(QStringLiteral(".html"), Qt::CaseInsensitive)) {
            ShowPage(target.toLocalFile().toStdString());
            if (!target.fragment().isEmpty()) Browser.scrollToAnchor(target.fragment());
        } else if (!target.isLocalFile() || QFileInfo::exists(target.toLocalFile())) {
            vcl::UiServices().OpenUrl(target.toString().toStdString());
        }
    });
}

bool TFormHelp::ShowPage(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    const QString text = help_window::PageText(file);
    if (text.isEmpty()) return false;
    Browser.setSearchPaths({QFileInfo(file).absolutePath()});
    Browser.setHtml(text);
    page_ = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    setWindowTitle(Browser.documentTitle().isEmpty() ? QStringLiteral("Help") : Browser.documentTitle());
    Show();
    return true;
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
        return help->ShowPage(path);
    });
}

void ReleaseHelpWindow()
{
    SetHelpViewer({});
    delete vcl::FindForm<TFormHelp>();
}

} // namespace ov

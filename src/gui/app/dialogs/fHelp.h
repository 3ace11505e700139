#pragma once

#include "vcl/TForm.h"

#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QTextBrowser>
#include <QUrl>

#include <optional>
#include <string>

namespace ov {

namespace help_window {

// The largest file the help window reads: its pages are a few kilobytes and
// a picture of a window rarely more than a megabyte.
inline constexpr qint64 kMaxFileBytes = qint64(8) << 20;

// The most pixels of a picture the help window decodes (64 MB as 32-bit
// pixels): a file of a few kilobytes can announce a picture of gigabytes.
inline constexpr qint64 kMaxPicturePixels = qint64(4096) * 4096;

// The canonical path of the local file Url names when it is a regular file
// of at most kMaxFileBytes inside the help folder (ProgramFolder + "Help/");
// empty for anything else: an address that is no local file, a file outside
// the folder or a link leading out of it, a pipe, a device, a folder.
QString HelpFilePath(const QUrl& url);

// The bytes of the help file Url names; nothing when HelpFilePath refuses it
// or it cannot be read whole within kMaxFileBytes.
std::optional<QByteArray> ReadHelpFile(const QUrl& url);

} // namespace help_window

// The browser of the help window: the pictures and style sheets of a page
// come from the help folder only, relative addresses taken from the page.
// Each file's picture is decoded once for the page, however many addresses
// name it (the document keeps one resource per address, queries included),
// and handed over as a pixmap: the text layout turns any other picture into
// one at every measure and paint of every address, seconds each for a large
// picture that is not 32-bit.
class THelpBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    // The page whose resources are loaded.
    QUrl Page;

    // Shows Html as the page at Url; the pictures of the page before are
    // forgotten.
    void ShowHtml(const QUrl& url, const QString& html);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    // The picture of the help file at Path (a path HelpFilePath gave), null
    // when it cannot be read or decoded or announces more than
    // kMaxPicturePixels; decoded on its first use.
    QPixmap PictureOf(const QString& path);

    QHash<QString, QPixmap> pictures_;
};

// The program's help window: shows the pages of the Help folder and follows
// their links between them; links to web pages and mail addresses go to the
// desktop, other addresses are not followed. One window for the program,
// brought to the front with each page.
class TFormHelp : public vcl::TForm
{
public:
    explicit TFormHelp(QWidget* parent = nullptr);

    THelpBrowser Browser{this};

    // Shows the page at Path (the page "Every built-in function" is added
    // where a page first asks for it); false, with the "ERROR" box, when it
    // is not a file of the help folder that can be read.
    bool ShowPage(const std::string& path);

    // A modal window blocks the mouse and the keys of every other window but
    // its own: the help asked while one is up (a prompt's Help button) is
    // made that window's own, over it, until that window closes; the help
    // asked with none up (Modal null) is a window of its own.
    void BelongTo(QWidget* modal);

protected:
    void FormClose(vcl::TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LinkClicked(const QUrl& url);
};

// Help requests show their pages in the help window; Release frees the window
// and gives the pages back to the desktop's browser.
void InstallHelpWindow();
void ReleaseHelpWindow();

} // namespace ov

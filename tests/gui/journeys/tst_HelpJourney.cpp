// Help as a user meets it in the real program: Help › Help topics and the
// script window's Help show their pages in the program's help window, and
// the script page names the parameters of the built-in functions. Pages that
// are no pages, pictures from anywhere and links out of the help are refused
// without blocking the program.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "app/dialogs/fHelp.h"
#include "base/options/TOVOptions.h"
#include "script/fScript.h"
#include "ui/QKButton.h"
#include "vcl/FormRegistry.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QTextDocument>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ov;

namespace {

namespace fs = std::filesystem;

// Sees whoever opens the named pipe Path for reading and lets them go at
// once with an end of file: a reader that would block for ever makes the
// test fail instead of hanging it.
class TPipeWatch
{
public:
    explicit TPipeWatch(std::string path) : path_(std::move(path)), thread_([this] { Watch(); }) {}
    ~TPipeWatch()
    {
        stop_ = true;
        // Held open until the watcher has gone, so that its open returns
        // whenever it comes to it.
        const int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_.join();
        if (reader >= 0) close(reader);
    }
    TPipeWatch(const TPipeWatch&) = delete;
    TPipeWatch& operator=(const TPipeWatch&) = delete;

    bool ReaderSeen() const { return seen_; }

private:
    void Watch()
    {
        while (!stop_) {
            // Returns when a reader opens the pipe.
            const int writer = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            if (writer < 0) return;
            if (!stop_) seen_ = true;
            close(writer);
        }
    }

    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> seen_{false};
    std::thread thread_;
};

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Page(const std::string& body)
{
    return "<html><head><title>Hostile</title></head><body>" + body + "</body></html>";
}

// The picture of the rows, of a size no stand-in for a missing one has.
const QSize kPictureSize(7, 5);

// What a hostile help folder holds and what the user then meets. Every row
// starts from a folder whose index.html is Index; Make adds to it.
struct THostileHelp
{
    const char* Name = nullptr;
    std::string Index = {};
    std::function<void(const fs::path& help, const fs::path& outside)> Make = {};
    // Files made named pipes, in the program's folder ("Help/…", "outside/…").
    std::vector<const char*> Pipes = {};
    // The text of the link the user then clicks; none when empty.
    QString Click = {};
    // What the help window shows at the end; empty when it shows nothing.
    QString Shows = {};
    // The file the "ERROR" box names; no box when empty.
    QString BoxNames = {};
    // The addresses handed to the desktop.
    std::vector<QString> Opened = {};
    // Pictures of the page that must show the picture of their file, and
    // those that must not; the pictures of the row's files are of Size.
    std::vector<QString> Loaded = {};
    std::vector<QString> Refused = {};
    QSize Size = kPictureSize;
    // The Loaded pictures are one file, decoded once however it is named.
    bool DecodedOnce = false;
    // How often the page shows the list of built-in functions.
    int FunctionLists = 0;
};

// The picture the window took for a resource.
QImage PictureOf(const QVariant& resource)
{
    if (resource.userType() == QMetaType::QImage) return qvariant_cast<QImage>(resource);
    if (resource.userType() == QMetaType::QPixmap) return qvariant_cast<QPixmap>(resource).toImage();
    return QImage::fromData(resource.toByteArray());
}

// What tells one decoded picture from another: two resources of one key share
// their pixels.
qint64 PixelsKey(const QVariant& resource)
{
    if (resource.userType() == QMetaType::QPixmap) return qvariant_cast<QPixmap>(resource).cacheKey();
    return PictureOf(resource).cacheKey();
}

class TestHelpJourney : public QObject
{
    Q_OBJECT

public:
    // The desktop's handler of the addresses the program opens.
    Q_INVOKABLE void UrlOpened(const QUrl& url) { opened_.push_back(url.toString()); }

private:
    std::vector<QString> opened_;

    // Clicks the link whose text is Text where the window draws it.
    static bool ClickLink(TFormHelp& help, const QString& text)
    {
        QTextCursor found = help.Browser.document()->find(text);
        if (found.isNull()) return false;
        QTextCursor inside(help.Browser.document());
        inside.setPosition(found.selectionStart() + 1);
        const QPoint point = help.Browser.cursorRect(inside).center();
        if (help.Browser.anchorAt(point).isEmpty()) return false;
        QTest::mouseClick(help.Browser.viewport(), Qt::LeftButton, {}, point);
        test::TProgramFixture::Settle();
        return true;
    }

private slots:
    void HelpPagesShowInTheProgram()
    {
        test::TProgramFixture program;
        // The pages lie in the Help folder beside the program, as installed.
        namespace fs = std::filesystem;
        const fs::path folder = program.Path("program");
        fs::create_directories(folder / "Help");
        for (const char* page : {"index.html", "1200.html"})
            fs::copy_file(fs::path(ORVETICA_TEST_DATA) / ".." / ".." / "resources" / "help" / page,
                          folder / "Help" / page);
        GlobalOptions.ProgramFolder = folder.string() + "/";

        QVERIFY(program.ClickMenu("Guide1"));
        auto* help = vcl::FindForm<TFormHelp>();
        QVERIFY(help != nullptr && help->isVisible());
        QVERIFY2(help->Browser.toPlainText().contains("Header, histogram, statistics"),
                 qPrintable(help->Browser.toPlainText().left(200)));

        // The script window's menu, Help.
        QVERIFY(program.ClickMenu("DefineScript1"));
        TFormScript* script = ScriptWindow();
        QVERIFY(script != nullptr && script->isVisible());
        test::TProgramFixture::Activate(*script);
        QTest::mouseClick(script->ButMenu, Qt::LeftButton);
        QMenu* menu = script->MenuMain;
        QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000));
        QAction* helpItem = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == "Help") helpItem = action;
        QVERIFY(helpItem != nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(helpItem).center());
        test::TProgramFixture::Settle();
        QCOMPARE(vcl::FormsOf<TFormHelp>().size(), size_t(1));
        QVERIFY(help->isVisible());
        const QString page = help->Browser.toPlainText();
        // What each parameter is, and every function with the lists it takes.
        QVERIFY2(page.contains("image.gauss(sigma, opacity)"), qPrintable(page.left(300)));
        QVERIFY(page.contains("image.gauss(number, number)"));
        QVERIFY(page.contains("camera.start(number) or camera.start(number, number)"));
        QVERIFY(program.UnansweredDialogs().empty());
    }

    // A grey picture of a window's size, named twenty times: the text layout
    // once turned it into a screen picture at every measure and paint of
    // every address, seconds each, and the page took most of a minute.
    void APictureNamedOftenShowsAtOnce()
    {
        test::TProgramFixture program;
        const fs::path folder = program.Path("program");
        fs::create_directories(folder / "Help");
        QImage grey(2000, 2000, QImage::Format_Grayscale8);
        grey.fill(90);
        QVERIFY(grey.save(QString::fromStdString((folder / "Help" / "grey.png").string())));
        std::string body = "<p>Often</p>";
        for (int i = 0; i < 20; ++i)
            body += "<img src=\"grey.png?" + std::to_string(i) + "\">";
        WriteFile(folder / "Help" / "index.html", Page(body));
        GlobalOptions.ProgramFolder = folder.string() + "/";

        QElapsedTimer shown;
        shown.start();
        QVERIFY(program.ClickMenu("Guide1"));
        TFormHelp* window = vcl::FindForm<TFormHelp>();
        QVERIFY(window != nullptr && window->isVisible());
        QVERIFY(window->Browser.toPlainText().contains("Often"));
        // Drawn as a user sees it, every picture of the page in view.
        window->Browser.resize(2400, 2400);
        QVERIFY(!window->Browser.viewport()->grab().isNull());
        const qint64 elapsed = shown.elapsed();

        const QVariant first =
            window->Browser.document()->resource(QTextDocument::ImageResource, QUrl("grey.png?0"));
        QCOMPARE(PictureOf(first).size(), grey.size());
        QCOMPARE(PictureOf(first).pixelColor(1000, 1000), grey.pixelColor(1000, 1000));
        for (int i = 0; i < 20; ++i) {
            const QVariant resource = window->Browser.document()->resource(
                QTextDocument::ImageResource, QUrl(QString("grey.png?%1").arg(i)));
            // A screen picture, one for all its addresses: nothing is left to
            // turn into one when the page is laid out and drawn.
            QCOMPARE(resource.userType(), QMetaType::QPixmap);
            QCOMPARE(PixelsKey(resource), PixelsKey(first));
        }
        // The layout's conversions cost about 15 s here; decoding and
        // showing the page once, a fraction of a second.
        QVERIFY2(elapsed < 7500, qPrintable(QString::number(elapsed)));
    }

    void HostilePagesAreRefusedWithoutBlocking()
    {
        test::TProgramFixture program;
        const fs::path folder = program.Path("program");
        const fs::path help = folder / "Help";
        const fs::path outside = folder / "outside";
        fs::create_directories(outside);
        WriteFile(outside / "x.html", Page("<p>Outside the help</p>"));
        QImage red(kPictureSize, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(QString::fromStdString((outside / "picture.png").string())));
        GlobalOptions.ProgramFolder = folder.string() + "/";
        for (const char* scheme : {"http", "https", "mailto", "file", "javascript"})
            QDesktopServices::setUrlHandler(scheme, this, "UrlOpened");
        const auto unsetHandlers = qScopeGuard([] {
            for (const char* scheme : {"http", "https", "mailto", "file", "javascript"})
                QDesktopServices::unsetUrlHandler(scheme);
        });

        const std::string outsidePage = "file://" + (outside / "x.html").string();
        const std::string markers = [] {
            std::string text = "<p>Markers</p>";
            for (int i = 0; i < 2000; ++i)
                text += "<!-- built-in functions -->";
            return text;
        }();
        const auto link = [](const std::string& address) {
            return Page("<p>Links</p><p><a href=\"" + address + "\">Follow</a></p>");
        };
        const THostileHelp rows[] = {
            {.Name = "a link to another page",
             .Index = link("second.html#part"),
             .Make = [](const fs::path& h,
                        const fs::path&) { WriteFile(h / "second.html", Page("<p>Second page</p>")); },
             .Click = "Follow",
             .Shows = "Second page"},
            {.Name = "a link out of the folder",
             .Index = link("../outside/x.html"),
             .Click = "Follow",
             .Shows = "Links",
             .BoxNames = "x.html"},
            {.Name = "a file link out of the folder",
             .Index = link(outsidePage),
             .Click = "Follow",
             .Shows = "Links",
             .BoxNames = "x.html"},
            {.Name = "a link to a page that leads out",
             .Index = link("escape.html"),
             .Make = [](const fs::path& h,
                        const fs::path& o) { fs::create_symlink(o / "x.html", h / "escape.html"); },
             .Click = "Follow",
             .Shows = "Links",
             .BoxNames = "escape.html"},
            {.Name = "a script link",
             .Index = link("javascript:alert(1)"),
             .Click = "Follow",
             .Shows = "Links"},
            {.Name = "a file link", .Index = link("file:///etc/passwd"), .Click = "Follow", .Shows = "Links"},
            {.Name = "a web link",
             .Index = link("https://example.org/a?b=1"),
             .Click = "Follow",
             .Shows = "Links",
             .Opened = {"https://example.org/a?b=1"}},
            {.Name = "a plain web link",
             .Index = link("http://example.org/"),
             .Click = "Follow",
             .Shows = "Links",
             .Opened = {"http://example.org/"}},
            {.Name = "a mail link",
             .Index = link("mailto:someone@example.org"),
             .Click = "Follow",
             .Shows = "Links",
             .Opened = {"mailto:someone@example.org"}},
            {.Name = "a page beyond the size of any help page",
             .Make =
                 [](const fs::path& h, const fs::path&) {
                     // Quick to lay out when shown: a comment fills it.
                     std::string text = Page("<p>Large</p>") + "<!--";
                     text.append(static_cast<size_t>(help_window::kMaxFileBytes) + 1 - text.size() - 3, 'x');
                     WriteFile(h / "index.html", text + "-->");
                 },
             .BoxNames = "index.html"},
            {.Name = "a page that is a link out of the folder",
             .Make = [](const fs::path& h,
                        const fs::path& o) { fs::create_symlink(o / "x.html", h / "index.html"); },
             .BoxNames = "index.html"},
            {.Name = "three function lists asked for",
             .Index = Page("<p>Markers</p><!-- built-in functions -->"
                           "<!-- built-in functions --><!-- built-in functions -->"),
             .Shows = "Markers",
             .FunctionLists = 1},
            {.Name = "2,000 function lists asked for",
             .Index = Page(markers),
             .Shows = "Markers",
             .FunctionLists = 1},
            {.Name = "pictures inside and outside the folder",
             .Index = Page(
                 "<p>Pictures</p><img src=\"inside.png\"><img src=\"../outside/picture.png\"><img src=\"" +
                 (outside / "picture.png").string() + "\"><img src=\"link.png\">"),
             .Make =
                 [](const fs::path& h, const fs::path& o) {
                     fs::copy_file(o / "picture.png", h / "inside.png");
                     fs::create_symlink(o / "picture.png", h / "link.png");
                 },
             .Shows = "Pictures",
             .Loaded = {"inside.png"},
             .Refused = {"../outside/picture.png", QString::fromStdString((outside / "picture.png").string()),
                         "link.png"}},
            {.Name = "a picture named with several query strings",
             .Index = Page("<p>Queries</p><img src=\"inside.png?1\"><img src=\"inside.png?2\">"
                           "<img src=\"inside.png?a=b&amp;c=d\"><img src=\"./inside.png?1\">"),
             .Make = [](const fs::path& h,
                        const fs::path& o) { fs::copy_file(o / "picture.png", h / "inside.png"); },
             .Shows = "Queries",
             .Loaded = {"inside.png?1", "inside.png?2", "inside.png?a=b&c=d", "./inside.png?1"},
             .DecodedOnce = true},
            {.Name = "a picture larger than any help picture",
             .Index = Page("<p>Large picture</p><img src=\"large.png\">"),
             .Make =
                 [](const fs::path& h, const fs::path&) {
                     // Small on disk and quick to decode: one bit a pixel.
                     QImage large(5000, 5000, QImage::Format_Mono);
                     large.fill(0);
                     large.save(QString::fromStdString((h / "large.png").string()));
                 },
             .Shows = "Large picture",
             .Refused = {"large.png"},
             .Size = QSize(5000, 5000)},
            {.Name = "a page that is a named pipe", .Pipes = {"Help/index.html"}, .BoxNames = "index.html"},
            {.Name = "pictures that are named pipes",
             .Index =
                 Page("<p>Pipe picture</p><img src=\"pipe.png\"><img src=\"" + (outside / "pipe").string() +
                      "\"><img src=\"file://" + (outside / "pipe").string() +
                      "\"><link rel=\"stylesheet\" href=\"" + (outside / "pipe").string() + "\">"),
             .Pipes = {"Help/pipe.png", "outside/pipe"},
             .Shows = "Pipe picture",
             .Refused = {"pipe.png", QString::fromStdString((outside / "pipe").string())}},
            // After the pipes, which take the same ways into the window: a
            // fault there fails the rows above instead of reading for ever.
            {.Name = "a picture from the zero device",
             .Index = Page("<p>Zero</p><img src=\"/dev/zero\"><img src=\"file:///dev/zero\">"
                           "<link rel=\"stylesheet\" href=\"/dev/zero\">"),
             .Shows = "Zero",
             .Refused = {"/dev/zero", "file:///dev/zero"}},
        };
        // What would never end when read is refused before any page holds it.
        QVERIFY(help_window::HelpFilePath(QUrl::fromLocalFile("/dev/zero")).isEmpty());

        for (const THostileHelp& row : rows) {
            fs::remove_all(help);
            fs::create_directories(help);
            if (!row.Index.empty()) WriteFile(help / "index.html", row.Index);
            if (row.Make) row.Make(help, outside);
            std::vector<std::unique_ptr<TPipeWatch>> watches;
            for (const char* pipe : row.Pipes) {
                const fs::path path = folder / pipe;
                fs::remove(path);
                QVERIFY(mkfifo(path.c_str(), 0600) == 0);
                watches.push_back(std::make_unique<TPipeWatch>(path.string()));
                QVERIFY(help_window::HelpFilePath(QUrl::fromLocalFile(QString::fromStdString(path.string())))
                            .isEmpty());
            }
            if (TFormHelp* open = vcl::FindForm<TFormHelp>()) open->close();
            test::TProgramFixture::Settle();
            opened_.clear();
            const size_t unanswered = program.UnansweredDialogs().size();
            QString box;
            if (!row.BoxNames.isEmpty())
                program.AnswerDialog([&box](QDialog& dialog) {
                    if (auto* shown = qobject_cast<QMessageBox*>(&dialog)) box = shown->text();
                    return int(QDialog::Accepted);
                });

            QVERIFY2(program.ClickMenu("Guide1"), row.Name);
            TFormHelp* window = vcl::FindForm<TFormHelp>();
            if (!row.Click.isEmpty()) {
                QVERIFY2(window != nullptr && window->isVisible(), row.Name);
                QVERIFY2(ClickLink(*window, row.Click), row.Name);
                window = vcl::FindForm<TFormHelp>();
            }

            const QString text =
                window != nullptr && window->isVisible() ? window->Browser.toPlainText() : QString();
            QVERIFY2(row.Shows.isEmpty() ? text.isEmpty() : text.contains(row.Shows),
                     qPrintable(QString(row.Name) + ": " + text.left(200)));
            QVERIFY2(!text.contains("Outside the help"), row.Name);
            QCOMPARE(text.count("image.gauss(number, number)"), row.FunctionLists);
            if (row.BoxNames.isEmpty()) {
                QVERIFY2(box.isEmpty(), row.Name);
            } else {
                QVERIFY2(box.startsWith("Cannot read file ") && box.endsWith("/" + row.BoxNames),
                         qPrintable(QString(row.Name) + ": " + box));
            }
            QCOMPARE(program.UnansweredDialogs().size(), unanswered);
            QVERIFY2(opened_ == row.Opened, row.Name);
            const auto resourceOf = [window](const QString& picture) {
                return window->Browser.document()->resource(QTextDocument::ImageResource, QUrl(picture));
            };
            const auto pictureOf = [&resourceOf](const QString& picture) {
                return PictureOf(resourceOf(picture));
            };
            for (const QString& picture : row.Loaded) {
                QVERIFY2(pictureOf(picture).size() == row.Size,
                         qPrintable(QString(row.Name) + ": " + picture));
                // A picture decoded anew has pixels of its own.
                if (row.DecodedOnce)
                    QVERIFY2(PixelsKey(resourceOf(picture)) == PixelsKey(resourceOf(row.Loaded.front())),
                             qPrintable(QString(row.Name) + ": " + picture));
            }
            for (const QString& picture : row.Refused)
                QVERIFY2(pictureOf(picture).size() != row.Size,
                         qPrintable(QString(row.Name) + ": " + picture));
            for (const auto& watch : watches)
                QVERIFY2(!watch->ReaderSeen(), row.Name);
        }
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestHelpJourney)
#include "tst_HelpJourney.moc"

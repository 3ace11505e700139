#include "ui/FileSystemControls.h"
#include "ui/FolderEntries.h"
#include "ui/ListHelpers.h"
#include "ui/ListPainters.h"
#include "ui/PaintImageCaption.h"
#include "vcl/TCanvas.h"
#include "vcl/TListBox.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The file lists of the image browser as a user meets them, each beside what
// Qt offers for the same job in the same run: 40 rows of file entries
// painted by DrawFileListItem and by Qt's default item delegate, 10,000 paths
// shortened in the middle by ShortenTextMiddle and by
// QFontMetrics::elidedText, and a folder of 10,000 files read through the
// FITS masks by the file list and by QDir::entryList.

namespace {

constexpr int kRows = 40;
constexpr int kRowHeight = 18;
constexpr int kListWidth = 600;
constexpr int kColumnX = 360;
constexpr int kPaths = 10000;
constexpr int kFolderFiles = 10000;
constexpr int kShortWidth = 180;
const char* const kFitsMask = "*.fit*;*.fts;*.fz";

struct TApp
{
    TApp()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
    }

    int argc = 1;
    char arg0[6] = "bench";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
};

TApp& App()
{
    static TApp* app = new TApp;
    return *app;
}

QString FrameName(int i)
{
    return QStringLiteral("/data/2026-03-14/M42_Orion_Nebula/light_%1_Ha_300s_bin1_gain120.fits")
        .arg(i, 5, 10, QChar('0'));
}

// 40 file entries, one in five marked, the fourth selected.
struct TFileRows
{
    TFileRows()
    {
        records.resize(kRows);
        list.SetStyle(ov::vcl::lbOwnerDrawFixed);
        list.SetItemHeight(kRowHeight);
        list.resize(kListWidth, kRows * kRowHeight + 4);
        for (int i = 0; i < kRows; ++i) {
            records[i].Time = 46095.5 + i / 1440.0;
            records[i].Size = int64_t{33'600'000} + i * 4096;
            records[i].Marked = i % 5 == 0;
            list.AddObject(FrameName(i).section('/', -1), &records[i]);
        }
        list.show();
        QCoreApplication::processEvents();
        list.viewport()->grab();
    }

    static ov::vcl::TOwnerDrawState StateOf(int row)
    {
        return row == 3 ? ov::vcl::TOwnerDrawState(ov::vcl::odSelected | ov::vcl::odFocused)
                        : ov::vcl::TOwnerDrawState(0);
    }

    // The application comes before the list.
    TApp& app = App();
    std::vector<ov::TFileItem> records;
    ov::vcl::TListBox list;
};

void BM_FileLists_DrawFileListItem(benchmark::State& state)
{
    TFileRows rows;
    ov::vcl::TCanvas& canvas = rows.list.Canvas();
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            canvas.Brush.Color = ov::vcl::clWindow;
            canvas.Font.Color = ov::vcl::clWindowText;
            ov::DrawFileListItem(rows.list, i, rows.list.ItemRect(i), TFileRows::StateOf(i),
                                 ov::vcl::clWindowText, ov::ldStrong, kColumnX);
        }
        benchmark::DoNotOptimize(canvas.Image().constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Qt's default delegate painting the same rows (name, date and size in one
// text) into an image of the same size.
void BM_FileLists_QStyledItemDelegate(benchmark::State& state)
{
    TFileRows rows;
    QListWidget widget;
    widget.resize(kListWidth, kRows * kRowHeight + 4);
    for (int i = 0; i < kRows; ++i)
        widget.addItem(
            rows.list.Item(i) + QLatin1Char('\t') +
            QString::fromStdString(ov::FileListColumnText(&rows.records[i], kColumnX, kListWidth)));
    QStyledItemDelegate delegate;
    QImage image(kListWidth, kRows * kRowHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        for (int i = 0; i < kRows; ++i) {
            QStyleOptionViewItem option;
            option.initFrom(&widget);
            option.rect = QRect(0, i * kRowHeight, kListWidth, kRowHeight);
            option.state = QStyle::State_Enabled;
            if (i == 3) option.state |= QStyle::State_Selected | QStyle::State_HasFocus;
            delegate.paint(&painter, option, widget.model()->index(i, 0));
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

QStringList Paths()
{
    QStringList paths;
    paths.reserve(kPaths);
    for (int i = 0; i < kPaths; ++i)
        paths << FrameName(i);
    return paths;
}

void BM_FileLists_ShortenTextMiddle(benchmark::State& state)
{
    App();
    const QStringList paths = Paths();
    QImage image(16, 16, QImage::Format_RGB32);
    ov::vcl::TCanvas canvas(image);
    canvas.Font.Name = QApplication::font().family();
    canvas.Font.Size = QApplication::font().pointSize();
    for (auto _ : state)
        for (const QString& path : paths)
            benchmark::DoNotOptimize(ov::ShortenTextMiddle(path, canvas, kShortWidth, 12));
    state.SetItemsProcessed(state.iterations() * kPaths);
}

void BM_FileLists_ElidedTextMiddle(benchmark::State& state)
{
    App();
    const QStringList paths = Paths();
    const QFontMetrics metrics(QApplication::font());
    for (auto _ : state)
        for (const QString& path : paths)
            benchmark::DoNotOptimize(metrics.elidedText(path, Qt::ElideMiddle, kShortWidth - 12));
    state.SetItemsProcessed(state.iterations() * kPaths);
}

// A folder of 10,000 entries: FITS frames under the three FITS masks (some
// tile-compressed, listed once), other files, a few subfolders. Removed when
// the program ends.
class TBenchFolder
{
public:
    TBenchFolder()
    {
        char pattern[] = "/tmp/orvetica-bench-filelists-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        path_ = pattern;
        const char* const endings[] = {".fits", ".fit", ".fts", ".fits.fz", ".fz", ".png", ".txt", ".xisf"};
        for (int i = 0; i < kFolderFiles; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "/Frame_%05d%s", i, endings[i % 8]);
            if (i % 500 == 0)
                std::filesystem::create_directory(path_ + name);
            else if (std::FILE* f = std::fopen((path_ + name).c_str(), "wb"))
                std::fclose(f);
        }
    }
    ~TBenchFolder()
    {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TBenchFolder(const TBenchFolder&) = delete;
    TBenchFolder& operator=(const TBenchFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

const TBenchFolder& Folder()
{
    static const TBenchFolder folder;
    return folder;
}

// The file control as the image browser uses it: files and folders, read
// into the list.
void BM_FileLists_ReadFileNames(benchmark::State& state)
{
    App();
    ov::TMyFileListBox list;
    list.SetFileType(static_cast<ov::TFileType>(ov::ftNormal | ov::ftDirectory));
    list.SetMask(QString::fromLatin1(kFitsMask));
    list.SetDirectory(Folder().Path());
    for (auto _ : state) {
        list.ReadFileNames();
        benchmark::DoNotOptimize(list.ItemCount());
    }
    state.SetItemsProcessed(state.iterations() * kFolderFiles);
}

// Qt's listing of the same folder with the same masks, sorted the same way,
// and then its names put into a list widget as the file control does.
QStringList QtEntries()
{
    QDir dir(QString::fromStdString(Folder().Path()));
    dir.setNameFilters(QString::fromLatin1(kFitsMask).split(QLatin1Char(';')));
    dir.setFilter(QDir::Files | QDir::Dirs | QDir::NoDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

void BM_FileLists_QDirEntryList(benchmark::State& state)
{
    App();
    for (auto _ : state)
        benchmark::DoNotOptimize(QtEntries().size());
    state.SetItemsProcessed(state.iterations() * kFolderFiles);
}

void BM_FileLists_QDirEntryListIntoList(benchmark::State& state)
{
    App();
    QListWidget widget;
    for (auto _ : state) {
        widget.clear();
        widget.addItems(QtEntries());
        benchmark::DoNotOptimize(widget.count());
    }
    state.SetItemsProcessed(state.iterations() * kFolderFiles);
}

} // namespace

BENCHMARK(BM_FileLists_DrawFileListItem);
BENCHMARK(BM_FileLists_QStyledItemDelegate);
BENCHMARK(BM_FileLists_ShortenTextMiddle);
BENCHMARK(BM_FileLists_ElidedTextMiddle);
BENCHMARK(BM_FileLists_ReadFileNames);
BENCHMARK(BM_FileLists_QDirEntryList);
BENCHMARK(BM_FileLists_QDirEntryListIntoList);

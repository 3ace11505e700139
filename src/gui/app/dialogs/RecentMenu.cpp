/*
 * Keeps a submenu in step with a list of recent files by discarding its items and making them
 * anew. A change to the list does not rebuild at once but queues a call on the event loop, and
 * that call does nothing while a click handler is running. Two flags and a click counter carry
 * this state between the change callback, the queued call and the end of the click.
 */
#include "app/dialogs/RecentMenu.h"

#include "imagefiles/OpenImageFile.h"
#include "platform/FileServices.h"
#include "ui/Translate.h"
#include "vcl/BitmapDraw.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace ov {

namespace {

QIcon GlyphIcon(const vcl::TBitmap& glyph)
{
    QImage image(glyph.Width(), glyph.Height(), QImage::Format_RGB32);
    for (int32_t y = 0; y < glyph.Height(); ++y)
        for (int32_t x = 0; x < glyph.Width(); ++x)
            image.setPixel(x, y, 0xFF000000u | vcl::GetBitmapColor(glyph, x, y));
    return QIcon(QPixmap::fromImage(image));
}

bool IsEmptyGlyph(const vcl::TBitmap& glyph)
{
    // A glyph without pixels also counts as empty, so no icon is made from a zero-sized image.
    for (int32_t y = 0; y < glyph.Height(); ++y)
        for (int32_t x = 0; x < glyph.Width(); ++x)
            if (vcl::GetBitmapColor(glyph, x, y) != 0) return false;
    return true;
}

} // namespace

TRecentMenu::TRecentMenu(TRecentFilesManager& manager, vcl::TMenuItem& menu) : manager_(manager), menu_(menu)
{
    manager_.OnChanged = [this] { RebuildLater(); };
    Rebuild();
}

void TRecentMenu::RebuildLater()
{
    rebuildPending_ = true;
    // The pending flag is set before this return, so three changes in a row lead to one queued
    // call that covers them all.
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    QMetaObject::invokeMethod(
        &rebuildContext_,
        [this] {
            rebuildQueued_ = false;
            // A click still running (opening its file lets events through)
            // keeps its item: the click asks again when it ends.
            if (clicksRunning_ == 0 && rebuildPending_) Rebuild();
        },
        Qt::QueuedConnection);
}

void TRecentMenu::EntryClick(const std::string& path)
{
    struct TRunning
    {
        TRecentMenu& menu;
        explicit TRunning(TRecentMenu& m) : menu(m) { ++menu.clicksRunning_; }
        ~TRunning()
        {
            // The counter allows for nested clicks: going from 2 to 1 keeps waiting, going from 1
            // to 0 queues the rebuild. It must be queued, not run here, because the clicked item's
            // handler is still on the stack.
            if (--menu.clicksRunning_ == 0 && menu.rebuildPending_) menu.RebuildLater();
        }
    } running(*this);
    if (OnItemClick) OnItemClick(path);
}

void TRecentMenu::Rebuild()
{
    rebuildPending_ = false;
    items_.clear();
    for (const TRecentFilesManager::TEntry& entry : manager_.Entries()) {
        auto item = std::make_unique<vcl::TMenuItem>();
        const std::string path = entry.Caption;
        // A name is shown as it is: "&" in it is no access key.
        item->SetCaption(QString::fromStdString(path).replace('&', "&&"));
        // A picture that is all black is the transparent picture of a mask entry.
        if (!IsEmptyGlyph(entry.Glyph)) item->Action().setIcon(GlyphIcon(entry.Glyph));
        // The handler holds its own copy of the path, so it does not depend on the list entry,
        // which may move during the click.
        item->OnClick = [this, path](vcl::TComponent*) { EntryClick(path); };
        menu_.Add(item.get());
        items_.push_back(std::move(item));
    }
    menu_.Action().setEnabled(manager_.Enabled);
}

void OpenRecentEntry(const std::string& path, const std::function<void(const std::string&)>& open)
{
    if (platform::FileExists(path)) {
        open(path);
        return;
    }
    ShowCannotFindFile(Translate("Error"), path);
}

} // namespace ov

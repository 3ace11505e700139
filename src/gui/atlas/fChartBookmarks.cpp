// The star atlas window's bookmarks of views: the "Bookmarks" submenu of
// the chart's popup menu, the dialog that adds one, and choosing one.

#include "atlas/fChart.h"

#include "atlas/AtlasBookmarks.h"
#include "atlas/fAtlasBookmark.h"
#include "base/SexagesimalTexts.h"
#include "ui/Translate.h"
#include "vcl/KeyState.h"

#include <QPointer>

namespace ov {

namespace {

QString BookmarkText(std::string_view text)
{
    return QString::fromStdString(Translate(text));
}

} // namespace

// Builds the submenu once: the add item, a separator and the six slots. The slot items get no
// caption here; UpdateBookmarkMenu gives them their text. The item arrays here and there hold six
// entries, so kBookmarkSlots must not exceed 6.
void TFormChart::BuildBookmarkMenu()
{
    PMenuChart.Items().Add(&Bookmarks1);
    Bookmarks1.SetCaption(BookmarkText("Bookmarks"));
    Bookmarks1.Add(&BookmarkAdd1);
    BookmarkAdd1.SetCaption(BookmarkText("Add bookmark"));
    BookmarkAdd1.OnClick = [this](vcl::TComponent*) { BookmarkAdd1Click(); };
    Bookmarks1.Add(&BookmarkLine1);
    BookmarkLine1.SetCaption("-");
    vcl::TMenuItem* items[] = {&Bookmark1, &Bookmark2, &Bookmark3, &Bookmark4, &Bookmark5, &Bookmark6};
    for (int32_t n = 1; n <= kBookmarkSlots; ++n) {
        vcl::TMenuItem* item = items[n - 1];
        Bookmarks1.Add(item);
        // Slots count from 1 and the array from 0, so Bookmark3 sits at items[2] and carries Tag
        // 3, the number Bookmark1Click passes on.
        item->Tag = n;
        item->OnClick = [this](vcl::TComponent* sender) { Bookmark1Click(sender); };
    }
}

void TFormChart::UpdateBookmarkMenu()
{
    vcl::TMenuItem* items[] = {&Bookmark1, &Bookmark2, &Bookmark3, &Bookmark4, &Bookmark5, &Bookmark6};
    for (int32_t n = 1; n <= kBookmarkSlots; ++n)
        BookmarkMenuCaption(GetBookmark(n), *items[n - 1]);
}

void TFormChart::BookmarkMenuCaption(const std::string& text, vcl::TMenuItem& item)
{
    const TBookmarkMenuItem shown = BookmarkMenuItem(text);
    item.SetCaption(QString::fromStdString(shown.Caption));
    item.SetEnabled(shown.Enabled);
}

void TFormChart::BookmarkAdd1Click()
{
    // Released whatever the result; the pointer notices a dialog freed
    // while it was shown.
    QPointer<TFormAtlasBookmark> dialog = vcl::CreateForm<TFormAtlasBookmark>(this);
    const TAChart& chart = *Engine.Chart;
    double ra = 0.0;
    double dec = 0.0;
    // The centre, field and time are shown as check box captions, so the user sees the values
    // before ticking which of them to keep.
    chart.GetCentre(ra, dec);
    dialog->CBCoords.SetText(BookmarkText("Coordinates") + QStringLiteral(": ") +
                             QString::fromStdString(RADecToText(ra, dec)));
    dialog->CBField.SetText(BookmarkText("Field of view") + QStringLiteral(": ") +
                            QString::fromStdString(Engine.FieldSizeText()));
    dialog->CBTime.SetText(BookmarkText("Time") + QStringLiteral("(") + BookmarkText("UT") +
                           QStringLiteral("): ") +
                           QString::fromStdString(JulianToISOText(chart.GetDate(), false)));
    dialog->EdName.SetText(QString());
    dialog->CenterOnForm(this);
    const bool ok = dialog->ShowModal() == vcl::mrOk;
    // The QPointer turns null if the dialog was destroyed during ShowModal, so it is tested before
    // the controls are read. Deleting the null pointer at the end then does nothing.
    if (dialog && ok) {
        // The chart itself is handed over, not the texts above, and only after OK. The three flags
        // say which parts of the view the bookmark takes.
        AddBookmark(*Engine.Chart, dialog->EdName.Text().toStdString(), dialog->CBCoords.Checked(),
                    dialog->CBField.Checked(), dialog->CBTime.Checked());
        UpdateBookmarkMenu();
    }
    delete dialog.data();
}

// Gives ChooseBookmark the slot, the state of Ctrl at this moment and two callbacks into this
// window. A true result means the captions must be built again. A sender that is not a menu item
// is ignored.
void TFormChart::Bookmark1Click(vcl::TComponent* sender)
{
    const auto* item = dynamic_cast<const vcl::TMenuItem*>(sender);
    if (item == nullptr) return;
    TBookmarkViewActions view;
    // The time step at the chart's own date: minor planets and solar
    // system for it, the view recentred and the date kept.
    view.DateChanged = [this] { ButMin1MouseDown(&ButLabels, 0); };
    view.Recentre = [this] { Engine.Recentre(); };
    if (ChooseBookmark(item->Tag, vcl::CtrlPressed(), *Engine.Chart, view)) UpdateBookmarkMenu();
}

} // namespace ov

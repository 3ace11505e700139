// The image selector's list, sorting and double clicks.

#include "app/dialogs/ImageSelector.h"
#include "core/documents/DocumentTestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace ov::test {
namespace {

class ImageSelector : public DocumentTest
{
protected:
    // The vector owns the document and the caller gets a plain pointer. It stays valid when the
    // vector grows, because only the unique_ptr moves, not the document.
    TAstroDocument* Make(int32_t w, int32_t h, uint32_t serial, const std::string& name)
    {
        documents.push_back(MakeDocument(w, h));
        TAstroDocument* document = documents.back().get();
        document->Serial = serial;
        document->FilePath = "/data/" + name;
        return document;
    }
    std::vector<std::string> Names(const TImageSelector& selector)
    {
        std::vector<std::string> names;
        for (const TAstroDocument* document : selector.List)
            names.push_back(document->GetFileName());
        return names;
    }
    std::vector<std::unique_ptr<TAstroDocument>> documents;
};

TEST_F(ImageSelector, ListRunsAgainstTheWalkWithTheReferenceLast)
{
    TAstroDocument* one = Make(10, 10, 1, "one.fit");
    TAstroDocument* two = Make(10, 10, 2, "two.fit");
    TAstroDocument* three = Make(20, 10, 3, "three.fit");
    TImageSelector selector;
    // The input order is reversed and the reference moved to the end: one, two, three with
    // reference two becomes three, one, two. The first entry becomes Current.
    selector.FillList({one, two, three}, two, true);
    EXPECT_EQ(Names(selector), (std::vector<std::string>{"three.fit", "one.fit", "two.fit"}));
    EXPECT_EQ(selector.Current, three);
    EXPECT_EQ(selector.CellText(*two, 1), " two.fit [Self]");
    EXPECT_EQ(selector.CellText(*three, 0), " #3");
    EXPECT_EQ(selector.CellText(*three, 2), " 20 x 10");
    EXPECT_TRUE(selector.SizeDiffers(*three));
    EXPECT_FALSE(selector.SizeDiffers(*one));
    // With the last argument false the size comparison is off, so 20 x 10 no longer counts as
    // different from the reference's 10 x 10.
    selector.FillList({one, two, three}, two, false);
    EXPECT_FALSE(selector.SizeDiffers(*three));
    selector.FillList({}, nullptr, true);
    EXPECT_EQ(selector.Current, nullptr);
}

TEST_F(ImageSelector, SizeSortToggles)
{
    // The sizes tell width-then-height from area: 1000 x 800, 1000 x 1200, 1200 x 100 is the
    // expected order, though the last has the fewest pixels.
    TAstroDocument* wide = Make(1200, 100, 1, "c.fit");
    TAstroDocument* tall = Make(1000, 1200, 2, "b.fit");
    TAstroDocument* small = Make(1000, 800, 3, "a.fit");
    TImageSelector selector;
    selector.FillList({wide, tall, small}, nullptr, false);
    const std::vector<std::string> ascending{"a.fit", "b.fit", "c.fit"};
    const std::vector<std::string> descending{"c.fit", "b.fit", "a.fit"};
    selector.SortByColumn(2);
    EXPECT_EQ(Names(selector), ascending);
    selector.SortByColumn(2);
    EXPECT_EQ(Names(selector), descending);
    selector.SortByColumn(2);
    EXPECT_EQ(Names(selector), ascending);
    // A change to another column starts ascending again, so serial 1 comes first.
    selector.SortByColumn(0);
    EXPECT_EQ(selector.List.front(), wide);
    EXPECT_LT(TImageSelector::SizeKey(*small), TImageSelector::SizeKey(*tall));
}

TEST_F(ImageSelector, SecondClickWithin500MsIsADoubleClick)
{
    platform::TManualClock clock(1000);
    TImageSelector selector;
    selector.FillList({Make(5, 5, 1, "a.fit"), Make(5, 5, 2, "b.fit")}, nullptr, false);
    // Rows count from 1, so row 1 is List[0].
    EXPECT_FALSE(selector.Click(1, clock.Ms()));
    EXPECT_EQ(selector.Current, selector.List[0]);
    clock.AdvanceMs(600);
    EXPECT_FALSE(selector.Click(1, clock.Ms()));
    clock.AdvanceMs(500);
    // The time runs from the previous click, even if that was a single one, and exactly 500 ms
    // still counts.
    EXPECT_TRUE(selector.Click(1, clock.Ms()));
    clock.AdvanceMs(100);
    // Only 100 ms have passed, but a click on another row selects it instead of completing a
    // double click.
    EXPECT_FALSE(selector.Click(2, clock.Ms()));
    EXPECT_EQ(selector.Current, selector.List[1]);
    // Row 3 lies past the two entries.
    EXPECT_FALSE(selector.Click(3, clock.Ms()));
}

} // namespace
} // namespace ov::test

/*
 * Checks how the rest of the program talks to the script window, and the pure functions that place
 * the window and colour its text. Events and state queries go through a globally installed window,
 * or do nothing when there is none, so the tests depend on each one leaving no window or maker
 * behind. Placement, colouring and search take plain values and are checked with tables of cases.
 */
#include "devicewindows/ScriptEvents.h"
#include "core/support/RecordingScriptWindow.h"
#include "devicewindows/IFormScript.h"

#include <gtest/gtest.h>

#include <vector>

namespace ov::test::script_events {

TEST(ScriptEvents, WithoutAWindowNothingHappensAndNothingWaits)
{
    // A window left installed by another test would make the checks below meaningless, so the test
    // stops here.
    ASSERT_EQ(FormScript(), nullptr);
    PostScriptEvent(seImageReady);
    EXPECT_FALSE(ScriptWaitsForGuider());
    EXPECT_FALSE(ScriptWaitsForSequenceStep());
    EXPECT_FALSE(ScriptWaitsForAutofocus());
    EXPECT_FALSE(ScriptWaitsForAutocenter());
    EXPECT_EQ(ScriptExecutorState(), 0);
    // Starts as true so that the check below proves the call wrote false.
    bool found = true;
    EXPECT_EQ(GetScriptVariableText("x", found), "");
    EXPECT_FALSE(found);
    ShowScriptWindow(nullptr, true);
}

TEST(ScriptEvents, EventsReachTheWindowInOrder)
{
    // The window is not handed to PostScriptEvent; its mere existence makes it the receiver.
    test::TRecordingScriptWindow window;
    PostScriptEvent(seImageReady);
    PostScriptEvent(seSequenceStepDone);
    EXPECT_EQ(window.Events, (std::vector<int32_t>{100, 113}));
}

TEST(ScriptEvents, WaitQueriesFollowTheMachineState)
{
    test::TRecordingScriptWindow window;
    struct Case
    {
        uint8_t state;
        bool guider, step, focus, center;
    };
    // States 8, 9, 10 and 14 each answer exactly one query. States 0, 3 and 13 answer none, which
    // shows that a query tests for its own state and not for a range.
    for (const Case& c : {Case{0, false, false, false, false}, Case{3, false, false, false, false},
                          Case{8, true, false, false, false}, Case{9, false, false, true, false},
                          Case{10, false, false, false, true}, Case{13, false, false, false, false},
                          Case{14, false, true, false, false}}) {
        window.State = c.state;
        // The state is converted to int because a uint8_t would be printed as a character.
        EXPECT_EQ(ScriptWaitsForGuider(), c.guider) << int(c.state);
        EXPECT_EQ(ScriptWaitsForSequenceStep(), c.step) << int(c.state);
        EXPECT_EQ(ScriptWaitsForAutofocus(), c.focus) << int(c.state);
        EXPECT_EQ(ScriptWaitsForAutocenter(), c.center) << int(c.state);
        EXPECT_EQ(ScriptExecutorState(), c.state);
    }
}

TEST(ScriptEvents, ShowGoesThroughTheInstalledMaker)
{
    std::vector<bool> shown;
    ScriptWindowShower() = [&](vcl::TCustomForm* form, bool reposition) {
        EXPECT_EQ(form, nullptr);
        shown.push_back(reposition);
    };
    ShowScriptWindow(nullptr, false);
    ShowScriptWindow(nullptr, true);
    // The maker is global and holds a reference to the local vector, so it must be removed before
    // this test returns.
    ScriptWindowShower() = nullptr;
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

} // namespace ov::test::script_events

#include "script/ScriptWindowPlacement.h"

namespace ov::test::script_events {

TEST(ScriptWindowPlacement, NewExistingAndCutOffWindows)
{
    const TScriptWindowBounds camera{100, 50, 400, 300};
    const TScriptWindowBounds main{10, 20, 1200, 800};
    // For the new window by the camera, the top is 50 + 300 plus a gap of 6, or 356, and the
    // height 1.48 x 300, or 444. With the reference at 400, the bottom would be 706 + 444 = 1150,
    // beyond the 1080 passed in. The top above is then 400 - 6 - 444 = -50, so it becomes 0 and
    // the height loses 50.
    const struct
    {
        TScriptWindowBounds Window;
        bool Created, Visible;
        TScriptWindowBounds Reference;
        bool IsMain, Reposition;
        TScriptWindowBounds Expected;
    } cases[] = {
        // New next to the main window: square, offset 300, 150.
        {{0, 0, 500, 200}, true, false, main, true, false, {310, 170, 500, 500}},
        // New next to the camera window: its width, 1.48 x its height, below it.
        {{0, 0, 500, 200}, true, false, camera, false, false, {100, 356, 400, 444}},
        // No room below: above the reference, the negative top cut off.
        {{0, 0, 500, 200}, true, false, {100, 400, 400, 300}, false, false, {100, 0, 400, 444 - 50}},
        // Existing: placed only when asked, visible, not next to the main window and low enough.
        {{5, 5, 400, 200}, false, true, camera, false, true, {100, 356, 400, 200}},
        {{5, 5, 400, 200}, false, true, camera, false, false, {5, 5, 400, 200}},
        {{5, 5, 400, 200}, false, false, camera, false, true, {5, 5, 400, 200}},
        {{5, 5, 400, 200}, false, true, main, true, true, {5, 5, 400, 200}},
        {{5, 5, 400, 800}, false, true, camera, false, true, {5, 5, 400, 800}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            PlaceScriptWindow(c.Window, c.Created, c.Visible, c.Reference, c.IsMain, c.Reposition, 1080),
            c.Expected)
            << c.Window.Left << " " << c.Created << " " << c.Reference.Top;
}

} // namespace ov::test::script_events

#include "script/ScriptColouring.h"

namespace ov::test::script_events {

TEST(ScriptColouring, KeywordsStringsAndComments)
{
    using S = TScriptSpan;
    // A span is start, length and kind. A string span includes both quotes, so the nine characters
    // from position 6 are one span and the keywords inside get none. A comment runs from the
    // apostrophe to the end of the line, and a string that is never closed gets no span.
    const struct
    {
        std::u16string Line;
        std::vector<TScriptSpan> Spans;
    } cases[] = {
        {u"FOR i = 1 TO 3", {S{0, 3, skKeyword}, S{10, 2, skKeyword}}},
        // A keyword followed by a digit, a dot or "(" is no keyword.
        {u"print1 end.x if(", {}},
        {u"end sub", {S{0, 3, skKeyword}, S{4, 3, skKeyword}}},
        {u"call rem true false", {}},
        {u"print \"if then\" 'goto", {S{0, 5, skKeyword}, S{6, 9, skString}, S{16, 5, skComment}}},
        {u"x = \"open", {}},
        {u"a:next:b", {S{2, 4, skKeyword}}},
        {u"print'c", {S{0, 5, skKeyword}, S{5, 2, skComment}}},
    };
    // Narrowing each character serves only the failure message and suits these lines because they
    // are plain ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(ScriptLineSpans(c.Line), c.Spans) << std::string(c.Line.begin(), c.Line.end());
    EXPECT_TRUE(IsScriptKeyword("EndFunction"));
    EXPECT_FALSE(IsScriptKeyword("rem"));
}

TEST(ScriptColouring, AtMostTwentySearchMatches)
{
    // Matches ignore case and may overlap: the search goes on one character after a match, not
    // behind it. Empty search text gives no match.
    EXPECT_EQ(ScriptSearchMatches(u"aAa", u"aa"), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ScriptSearchMatches(std::u16string(30, u'x'), u"x").size(), 20u);
    EXPECT_TRUE(ScriptSearchMatches(u"abc", u"").empty());
}

} // namespace ov::test::script_events

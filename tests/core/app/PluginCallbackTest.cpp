/*
 * Sends numbered commands with integer arguments to PluginCallback, as a plug-in would, and checks
 * the answer, the memory written through the given addresses and the state of the documents. An
 * image window is named by an integer from WindowOf, and pointers travel as integers made by
 * Address. Fakes take the place of the parameter dialogs, the chart and the blink form; they write
 * to the call log or to a static list that the tests compare. The callback keeps state between
 * calls, such as a zoom waiting for the next new window, so the fixture resets it around each
 * test.
 */
#include "app/plugins/PluginCallback.h"
#include "app/plugins/IPluginDialogs.h"
#include "app/plugins/PluginWindows.h"
#include "astrometry/StarFieldSearch.h"
#include "atlas/DeltaT.h"
#include "atlas/MoonTheory.h"
#include "base/display/TAVisu.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "core/app/CommandTestSupport.h"
#include "core/base/fits/FitsCardsTestSupport.h"
#include "core/base/wcs/WcsTestHeaders.h"
#include "tools/IFormBlinkFull.h"
#include "vcl/EOrvetica.h"
#include "vcl/FormFactory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace ov::test::plugin_callback_test {

// The integer carries just the pointer's bits, so the caller has to keep the buffer alive until
// the command has returned. Constness is lost on the way, which lets one helper serve both input
// text and output slots.
int64_t Address(const void* p)
{
    return reinterpret_cast<int64_t>(p);
}

// Zero stands for no text and becomes an empty string, because building a std::string from a null
// pointer is undefined. Otherwise the characters are copied up to the terminating zero, so the
// result no longer depends on the buffer behind the address.
std::string TextAt(int64_t address)
{
    return address == 0 ? std::string() : std::string(reinterpret_cast<const char*>(address));
}

// The parameter dialogs as a plug-in sees them: one named "Blur" with a
// value for parameter 1.
class TFakePluginDialogs : public IPluginDialogs
{
public:
    // Registration follows the object's lifetime: the destructor withdraws the pointer, so no
    // address of a dead local stays installed. A test sees the case without dialogs by calling
    // before it constructs the fake.
    TFakePluginDialogs() { SetPluginDialogs(this); }
    ~TFakePluginDialogs() override { SetPluginDialogs(nullptr); }

    int64_t ShowDialog(const std::string& name, const std::string& description, int32_t flags) override
    {
        Record("Dialogs", "ShowDialog(" + name + "," + description + "," + std::to_string(flags) + ")");
        return Accept ? 1 : 0;
    }
    // Two kinds of miss are kept apart. An unknown name returns false and leaves the address
    // alone, while the known dialog with a number other than 1 returns true with address 0.
    bool GetParam(const std::string& name, int32_t number, int64_t& address) override
    {
        if (name != "Blur") return false;
        address = number == 1 ? reinterpret_cast<int64_t>(&Value) : 0;
        return true;
    }
    void EnableParam(const std::string& name, int32_t number, bool enabled) override
    {
        Record("Dialogs", "EnableParam(" + name + "," + std::to_string(number) + "," + Flag(enabled) + ")");
    }

    bool Accept = true;
    // GetParam hands out the address of this member, so a value read through it is valid while the
    // fake lives.
    double Value = 2.5;
};

class TRecentringChart : public TFakeChart
{
public:
    void Recentre() override { Record("Chart", "Recentre"); }
    // std::to_string prints six decimals, which is why the expected log text reads 10.500000 and
    // not 10.5. The third argument is left out of the log.
    void CentreOn(double ra, double dec, double) override
    {
        Record("Chart", "CentreOn(" + std::to_string(ra) + "," + std::to_string(dec) + ")");
    }
    bool IsVisible() const override { return true; }
    void Show() override { Record("Chart", "Show"); }
};

// The form is created through a factory and the test never holds the instance, so Execute leaves
// its documents in a static list that outlasts the form.
class TRecordingBlinkFull : public IFormBlinkFull
{
public:
    void Execute(const std::vector<TAstroDocument*>& documents, double, double) override
    {
        Shown() = documents;
    }
    bool ApplyAlignment() const override { return false; }
    TAlignMatrix Transform() const override { return {}; }
    // The list is shared by all instances and survives from test to test, so it has to be cleared
    // before use. It holds plain pointers without owning the documents.
    static std::vector<TAstroDocument*>& Shown()
    {
        static std::vector<TAstroDocument*> shown;
        return shown;
    }
};

class PluginCallbackTest : public CommandTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the callback is reset, and TearDown runs the two steps
        // in the opposite order, so the reset happens while the base fixture is still in place.
        CommandTest::SetUp();
        ResetPluginCallback();
    }
    void TearDown() override
    {
        ResetPluginCallback();
        CommandTest::TearDown();
    }

    static int64_t Call(int64_t command, int64_t p1 = 0, int64_t p2 = 0, int64_t p3 = 0)
    {
        return PluginCallback(command, p1, p2, p3);
    }
    static int64_t WindowOf(const TAstroDocument* document) { return PluginWindowValue(document->View); }
};

TEST_F(PluginCallbackTest, ImageCommandsAnswerZeroWithoutALiveWindow)
{
    TAstroDocument* document = Open(8, 6);
    const int64_t window = WindowOf(document);
    int32_t sink = 0;
    // Left out are, among others, 14, 16, 17, 29 and 32, whose first argument is not an image
    // window: the tests below pass a width, a mode, an ignored value, a record address and a zoom
    // there.
    const std::vector<int64_t> commands = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 18,
                                           19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 42, 44};
    for (int64_t command : commands) {
        EXPECT_EQ(Call(command, 0, Address(&sink), Address(&sink)), 0) << command;
        // A value that is no image window, as a stale or made-up one.
        EXPECT_EQ(Call(command, window + 8, Address(&sink), Address(&sink)), 0) << command;
    }
    EXPECT_EQ(sink, 0);
    // The live value gets 1 from command 4, so the zero in the loop came from the window check and
    // is not this command's usual answer.
    EXPECT_EQ(Call(4, window), 1);

    // The window was closed since the plug-in got its value.
    static_cast<TFakeMainChild*>(document->View)->Closed = true;
    EXPECT_EQ(Call(1, window, Address(&sink), Address(&sink)), 0);
    EXPECT_EQ(sink, 0);
    EXPECT_EQ(PluginWindowOf(window), nullptr);
    // A dead window is refused silently, unlike an unknown command, which puts up a message box.
    EXPECT_TRUE(Ui.Boxes.empty());
}

TEST_F(PluginCallbackTest, VersionUnknownCommandsAndTheLowEightBits)
{
    EXPECT_EQ(Call(17, 1, 2, 3), 906);
    // 256 + 17 is 273, and its low eight bits are 17 again, so the version is answered.
    EXPECT_EQ(Call(256 + 17), 906);
    EXPECT_EQ(Call(4), 0); // the window rule holds for command 4 too
    EXPECT_EQ(Call(37), 1);
    for (int64_t command : {45, 255}) {
        Ui.Boxes.clear();
        // An unknown command answers 1, not 0, so the message box is what tells it from a command
        // that worked.
        EXPECT_EQ(Call(command), 1);
        ASSERT_EQ(Ui.Boxes.size(), 1u);
        EXPECT_EQ(Ui.Boxes[0].Caption, "Error");
        EXPECT_EQ(Ui.Boxes[0].Text, "PLUGIN ERROR: Unknown command");
    }
}

TEST_F(PluginCallbackTest, PlaneAddressesAndSize)
{
    TAstroDocument* grey = Open(8, 6);
    // Starting at -1 makes a slot that was not written differ from both a real address and a zero
    // put there by the command.
    int64_t slot = -1;
    // A grey image has a single plane, so the plane numbers 0 to 3 lead to the same data.
    for (int64_t plane : {0, 1, 2, 3}) {
        EXPECT_EQ(Call(0, WindowOf(grey), Address(&slot), plane), 2);
        EXPECT_EQ(slot, Address(grey->Image->Main->Data)) << plane;
    }
    int32_t w = 0;
    int32_t h = 0;
    EXPECT_EQ(Call(1, WindowOf(grey), Address(&w), Address(&h)), 1);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);

    TAstroDocument* colour = Open(4, 4);
    colour->Image->SetColor(true);
    const TAImage& image = *colour->Image;
    // On a colour image 2 and 3 select the red and blue planes, while 1 and 4 both lead to Main,
    // so a number past the last plane still yields an address.
    const std::array<std::pair<int64_t, const float*>, 4> planes = {
        {{1, image.Main->Data}, {2, image.Red->Data}, {3, image.Blue->Data}, {4, image.Main->Data}}};
    for (const auto& [plane, data] : planes) {
        Call(0, WindowOf(colour), Address(&slot), plane);
        EXPECT_EQ(slot, Address(data)) << plane;
    }
}

TEST_F(PluginCallbackTest, UndoAddressHoldsTheImageBeforeThePluginChangedIt)
{
    TAstroDocument* document = Open(4, 3, 7.0f);
    const int64_t window = WindowOf(document);
    int64_t slot = -1;
    // With no undo level the command answers 0 and also overwrites the slot with 0, so a plug-in
    // can test either one.
    EXPECT_EQ(Call(42, window, Address(&slot)), 0);
    EXPECT_EQ(slot, 0);

    // The undo level has to be stored before the pixels are touched: the plug-in writes straight
    // into the image through the address from command 0, and no later call could recover the old
    // values.
    EXPECT_EQ(Call(8, window), 1);
    EXPECT_EQ(document->UndoLevelCount(), 1);
    int64_t pixels = 0;
    Call(0, window, Address(&pixels));
    reinterpret_cast<float*>(pixels)[5] = 99.0f;

    // Undo data and live image are separate memory: element 5 is still 7 in the undo copy while
    // the image already holds 99.
    EXPECT_EQ(Call(42, window, Address(&slot)), 2);
    EXPECT_EQ(reinterpret_cast<const float*>(slot)[5], 7.0f);
    EXPECT_EQ(document->Image->Main->Data[5], 99.0f);
}

TEST_F(PluginCallbackTest, MaskAddressOnlyWithAnActiveMask)
{
    TAstroDocument* document = Open(4, 3);
    int64_t slot = -1;
    // Without a mask the slot goes from -1 to 0, the same convention as for the undo address.
    EXPECT_EQ(Call(44, WindowOf(document), Address(&slot)), 0);
    EXPECT_EQ(slot, 0);
    document->Image->Mask.Allocate();
    document->Image->Mask.Fill(100);
    EXPECT_EQ(Call(44, WindowOf(document), Address(&slot)), 2);
    EXPECT_EQ(slot, Address(document->Image->Mask.Data()));
}

TEST_F(PluginCallbackTest, SixteenBitSamplesExpandInPlace)
{
    TAstroDocument* document = Open(5, 3, 0.0f);
    float* data = document->Image->Main->Data;
    std::vector<uint16_t> samples(15);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint16_t>(1000 * i + 65535 * (i == 14));
    // The 15 samples take 30 bytes at the front of the 60-byte float buffer. Expanding in place
    // must therefore not simply run front to back: writing float 0 covers bytes 0 to 3 and would
    // destroy sample 1 before it is read.
    std::memcpy(data, samples.data(), samples.size() * 2);

    EXPECT_EQ(Call(5, WindowOf(document), 16), 1); // another format: untouched
    EXPECT_EQ(std::memcmp(data, samples.data(), samples.size() * 2), 0);
    EXPECT_EQ(Call(5, WindowOf(document), 64), 1);
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(data[i], static_cast<float>(samples[i])) << i;
}

TEST_F(PluginCallbackTest, HeaderTextRoundTripsAndBringsTheSolution)
{
    TAstroDocument* document = Open(192, 192);
    const int64_t window = WindowOf(document);
    // The cards go in with bare line feeds, although the text that comes back uses carriage return
    // and line feed.
    std::string text;
    for (const std::string& card : FixtureCards("1904-66_TAN.hdr"))
        text += card + "\n";
    // Setting the header text is enough to give the document its astrometric solution; no separate
    // solve is requested.
    EXPECT_EQ(Call(6, window, Address(text.c_str())), 1);
    EXPECT_TRUE(document->HasAstrometry());

    const std::string back = TextAt(Call(7, window));
    EXPECT_EQ(back.find('\n'), back.find("\r\n") + 1);
    EXPECT_EQ(back.substr(0, 80), document->Image->Header.Get(0));
    // The breaks stand between the cards with none after the last, hence one card more than there
    // are line feeds.
    EXPECT_EQ(std::count(back.begin(), back.end(), '\n') + 1, document->Image->Header.Count());

    // Pixel to sky and back through the solution, in the interface's units.
    double ra = 0.0;
    double dec = 0.0;
    document->Image->PixelToSkyDeg(12.34, 56.78, ra, dec);
    // Pixels are passed in hundredths, so 1234 means 12.34, and the sky position comes back in
    // units of 1/100000 degree.
    EXPECT_EQ(Call(20, window, 1234, 5678), std::lrint(ra * 100000.0));
    EXPECT_EQ(Call(21, window, 1234, 5678), std::lrint(dec * 100000.0));
    const int64_t raMicro = std::llrint(ra * 1e6);
    const int64_t decMicro = std::llrint(dec * 1e6);
    // In this direction degrees go in as millionths and pixels come out as hundredths. The
    // tolerance of 2, or 0.02 pixel, leaves room for rounding the coordinates to whole millionths.
    EXPECT_NEAR(static_cast<double>(Call(22, window, raMicro, decMicro)), 1234.0, 2.0);
    EXPECT_NEAR(static_cast<double>(Call(23, window, raMicro, decMicro)), 5678.0, 2.0);
}

TEST_F(PluginCallbackTest, AnAxisFarOffTheImageAnswersZero)
{
    TAstroDocument* document = Open(100, 100);
    const int64_t window = WindowOf(document);
    const char* header = "SIMPLE  = T\nBITPIX  = -32\nNAXIS   = 2\nNAXIS1  = 100\nNAXIS2  = 100\n"
                         "CTYPE1  = 'RA---TAN'\nCTYPE2  = 'DEC--TAN'\nCRPIX1  = 50\nCRPIX2  = 50\n"
                         "CRVAL1  = 83.8\nCRVAL2  = -5.4\nCDELT1  = -0.00001\nCDELT2  = 0.00001\nEND";
    ASSERT_EQ(Call(6, window, Address(header)), 1);
    ASSERT_TRUE(document->HasAstrometry());
    // Some 200,000 pixels above the image, in its column 20.
    double ra = 0.0;
    double dec = 0.0;
    // At 0.00001 degree per pixel, 200,000 pixels span about 2 degrees, and one pixel is 10 units
    // of the millionths passed to the commands.
    document->Image->PixelToSkyDeg(20.0, 200000.0, ra, dec);
    const int64_t raMicro = std::llrint(ra * 1e6);
    const int64_t decMicro = std::llrint(dec * 1e6);
    EXPECT_NEAR(static_cast<double>(Call(22, window, raMicro, decMicro)), 2000.0, 300.0);
    // The two axes are judged separately: the column still answers near 2000, that is 20.00, while
    // the row, which would be about 20,000,000 in hundredths, answers 0.
    EXPECT_EQ(Call(23, window, raMicro, decMicro), 0);
}

TEST_F(PluginCallbackTest, SkyCommandsAnswerZeroWithoutASolution)
{
    TAstroDocument* document = Open(8, 6);
    // Both directions need the solution: 20 and 21 go from pixel to sky, 22 and 23 from sky to
    // pixel.
    for (int64_t command : {20, 21, 22, 23})
        EXPECT_EQ(Call(command, WindowOf(document), 100, 100), 0) << command;
}

TEST_F(PluginCallbackTest, CornersPointsAndTheCountProtocol)
{
    TAstroDocument* document = Open(40, 30);
    const int64_t window = WindowOf(document);
    int32_t a = -1;
    int32_t b = -1;
    EXPECT_EQ(Call(11, window, Address(&a), Address(&b)), 0);
    // With nothing selected the outputs keep their old values, unlike the address commands, which
    // write a zero.
    EXPECT_EQ(a, -1);

    document->SelectPoint(5, 6);
    document->SelectPoint(9, 10);
    EXPECT_EQ(Call(11, window, Address(&a), Address(&b)), 1);
    EXPECT_EQ(std::pair(a, b), std::pair(5, 6));

    // One call of command 12. Both arguments are read and then written: In2 has to carry the mark
    // 65537, and In3 is either the mark again, to ask for the count, or a zero-based point index.
    struct TCase
    {
        int32_t In2, In3;
        int64_t Result;
        int32_t Out2, Out3;
    };
    // With two points selected, index 1 gives (9, 10), while index 2 is past the end, answers 0
    // and leaves both values as they were.
    const TCase cases[] = {
        {65537, 65537, 1, 2, 65537}, // the count
        {65537, 0, 1, 5, 6},         // the first point
        {65537, 1, 1, 9, 10},
        {65537, 2, 0, 65537, 2}, // past the end
        {5, 0, 0, 5, 0},         // without the mark nothing is written
    };
    for (const TCase& c : cases) {
        // Reloaded for each case, since the previous call may have overwritten both variables.
        a = c.In2;
        b = c.In3;
        EXPECT_EQ(Call(12, window, Address(&a), Address(&b)), c.Result) << c.In2 << " " << c.In3;
        EXPECT_EQ(std::pair(a, b), std::pair(c.Out2, c.Out3)) << c.In2 << " " << c.In3;
    }

    const std::array<int32_t, 4> rect = {30, 25, 4, 2}; // left, top, right, bottom, unordered
    // The corners are put in order: from 30, 25, 4, 2 command 11 gives the smaller pair (4, 2) and
    // command 12 the larger (30, 25).
    EXPECT_EQ(Call(31, window, Address(rect.data())), 1);
    EXPECT_EQ(Call(11, window, Address(&a), Address(&b)), 1);
    EXPECT_EQ(std::pair(a, b), std::pair(4, 2));
    // Here a and b hold 4 and 2 from the call before, without the mark. With a rectangle selected
    // command 12 answers the corner all the same.
    EXPECT_EQ(Call(12, window, Address(&a), Address(&b)), 1);
    EXPECT_EQ(std::pair(a, b), std::pair(30, 25));

    // Selecting a single point replaces the rectangle, and the two points chosen earlier are gone
    // as well.
    EXPECT_EQ(Call(30, window, 7, 8), 1);
    EXPECT_FALSE(document->HasRectSelection());
    EXPECT_EQ(document->Points.Count(), 1);
}

TEST_F(PluginCallbackTest, NewWindowZoomIsTakenOnceAndOnlyWithTheKey)
{
    TAstroDocument* document = Open(8, 6);
    const int64_t window = WindowOf(document);
    // The command answers the native handle even though the zoom 9 is not accepted, so the answer
    // says nothing about whether a zoom was stored.
    EXPECT_EQ(Call(13, window, 3485726, 9), document->View->NativeHandle());
    EXPECT_EQ(NewWindowZoom(), 0);
    // Here the zoom is one that is accepted two lines further down; it is the wrong key that keeps
    // it from being stored.
    Call(13, window, 12345, -3);
    EXPECT_EQ(NewWindowZoom(), 0);
    Call(13, window, 3485726, -3);
    EXPECT_EQ(NewWindowZoom(), -3);

    // Opening a window uses up the waiting zoom: the first gets -3, the second falls back to 0.
    const int64_t first = Call(14, 20, 10, 0);
    ASSERT_NE(first, 0);
    EXPECT_EQ(static_cast<TFakeMainChild*>(PluginWindowOf(first))->Zoom, -3);
    const int64_t second = Call(14, 20, 10, 1);
    ASSERT_NE(second, 0);
    EXPECT_EQ(static_cast<TFakeMainChild*>(PluginWindowOf(second))->Zoom, 0);

    EXPECT_EQ(Call(32, 5), 1);
    EXPECT_EQ(NewWindowZoom(), 5);
    // An unaccepted zoom does more than get ignored: the 5 stored just before is replaced by 0.
    Call(32, 8);
    EXPECT_EQ(NewWindowZoom(), 0);
}

TEST_F(PluginCallbackTest, NewImageIsBlankThirtyTwoBitAndModified)
{
    // The third argument asks for colour; width and height come first.
    const int64_t window = Call(14, 30, 20, 1);
    IMainChild* child = PluginWindowOf(window);
    ASSERT_NE(child, nullptr);
    TAstroDocument& document = *child->GetDocument();
    EXPECT_TRUE(document.IsColor());
    EXPECT_EQ(document.Width(), 30);
    EXPECT_EQ(document.Height(), 20);
    EXPECT_EQ(document.Image->Header.GetInteger("BITPIX"), 32);
    EXPECT_EQ(document.DisplayLow(), 0.0f);
    EXPECT_EQ(document.DisplayHigh(), 65535.0f);
    EXPECT_EQ(document.DisplayMode(), TAVisu::kCurveLinear);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.Image->Red->Data[7], 0.0f);

    // 30000 is the largest side allowed, so 30001 fails by one, and a width of 0 falls below the
    // minimum of 1. Both answer 0 and open no window.
    EXPECT_EQ(Call(14, 30001, 20, 0), 0);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Resize");
    EXPECT_EQ(Ui.Boxes[0].Text, "Min size is: 1 x 1\rMax size is: 30000 x 30000");
    EXPECT_EQ(Call(14, 0, 20, 0), 0);
}

TEST_F(PluginCallbackTest, ChoosingWindows)
{
    EXPECT_EQ(Call(16, 0x1000), 0); // no image window
    TAstroDocument* first = Open(8, 6);
    first->FilePath = "/data/first.fit";
    for (int64_t mode : {0x1000, 0x1001, 0x1002, 0x1005})
        EXPECT_EQ(Call(16, mode), WindowOf(first)) << mode;
    // Mode 0x1004 answers 0 even though a window is open.
    EXPECT_EQ(Call(16, 0x1004), 0);

    TAstroDocument* second = Open(8, 6);
    second->FilePath = "/data/second.fit";
    EXPECT_EQ(Call(16, 0x1000), WindowOf(second));
    // The name is matched against the display name. If it is a temporary string, it lives to the
    // end of the full expression, which covers the call that reads its characters.
    EXPECT_EQ(Call(16, 0x1002, Address(first->GetDisplayName().c_str())), WindowOf(first));
    EXPECT_EQ(Call(16, 0x1002, Address("third.fit")), 0);
    // Mode 0x1005 gave the window while there was one; with two open it answers 0.
    EXPECT_EQ(Call(16, 0x1005), 0);
    // The names come in the order of opening, with a carriage return after the last one too.
    EXPECT_EQ(TextAt(Call(16, 0x1003)), first->GetDisplayName() + "\r" + second->GetDisplayName() + "\r");
}

TEST_F(PluginCallbackTest, NamesAndModifiedFlag)
{
    TAstroDocument* document = Open(8, 6);
    const int64_t window = WindowOf(document);
    EXPECT_EQ(TextAt(Call(19, window, 1)), "/data/M31.fit");
    EXPECT_EQ(TextAt(Call(19, window, 0)), "M31.fit");
    // With flag 1 just the file name is replaced and the directory /data stays; with flag 0 the
    // text becomes the whole path.
    Call(18, window, Address("M42.fit"), 1);
    EXPECT_EQ(document->FilePath, "/data/M42.fit");
    Call(18, window, Address("/other/NGC 7000.fit"), 0);
    EXPECT_EQ(document->FilePath, "/other/NGC 7000.fit");

    EXPECT_EQ(Call(24, window, 1), 1);
    EXPECT_TRUE(document->IsModified());
    // Bit 40 lies above the low 32 bits, so narrowing the argument to 32 bits would turn this into
    // a zero and clear the flag.
    Call(24, window, int64_t(1) << 40); // any of the 64 bits
    EXPECT_TRUE(document->IsModified());
    Call(24, window, 0);
    EXPECT_FALSE(document->IsModified());
}

TEST_F(PluginCallbackTest, CloseWithoutAskingClearsTheModifiedFlagFirst)
{
    // Held, the document outlives the close for the test to look at.
    TAstroDocument* kept = Open(8, 6);
    kept->Hold();
    kept->SetModified(true);
    EXPECT_EQ(Call(3, WindowOf(kept), 1), 1);
    EXPECT_TRUE(kept->IsModified());
    // The window of the held document still takes this second close, and the log confirms two
    // closes of the same child. An argument of 0 drops the modified flag, where 1 left it set.
    EXPECT_EQ(Call(3, WindowOf(kept), 0), 1);
    EXPECT_FALSE(kept->IsModified());
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "Child1.Close"), 2);

    TAstroDocument* closed = Open(8, 6);
    // The view is fetched beforehand, because the document is not held and must not be used after
    // the close.
    auto* view = static_cast<TFakeMainChild*>(closed->View);
    EXPECT_EQ(Call(3, WindowOf(closed), 0), 1);
    EXPECT_TRUE(view->Closed);
    EXPECT_EQ(PluginWindowOf(PluginWindowValue(view)), nullptr);
}

TEST_F(PluginCallbackTest, DisplayLevelsAndStretchMode)
{
    TAstroDocument* document = Open(8, 6);
    const int64_t window = WindowOf(document);
    // A mode other than the default shows below that command 9 changes the two levels and leaves
    // the mode alone.
    document->SetDisplayRange(0.0f, 10.0f, 2);
    Call(9, window, 100, 2000);
    EXPECT_EQ(document->DisplayLow(), 100.0f);
    EXPECT_EQ(document->DisplayHigh(), 2000.0f);
    EXPECT_EQ(document->DisplayMode(), 2);
    Call(10, window, int64_t(0x100000001)); // only the low 32 bits count
    EXPECT_EQ(document->DisplayMode(), 1);
    EXPECT_EQ(document->DisplayHigh(), 2000.0f);
    // Kinds without a table of their own show by the stretch's modulo
    // rule: |kind| mod 32, at most 20, the sign kept; above 1004 linear.
    for (const auto& [kind, as] :
         {std::pair{57, 20}, std::pair{-33, -1}, std::pair{-21, -20}, std::pair{1005, 0}}) {
        // Traced through the rule: 57 mod 32 is 25, limited to 20; -33 gives 1 with its sign, so
        // -1; -21 stays 21 and is limited to -20; 1005 is above 1004 and shows as 0.
        Call(10, window, kind);
        // The document reports the kind that was asked for; the replacement shows just in the
        // lookup table.
        EXPECT_EQ(document->DisplayMode(), kind);
        // A second image of the same size and levels, set directly to the replacement kind,
        // supplies the table to compare with.
        TAImage same;
        same.Resize(8, 6, false);
        same.SetLevels(100.0f, 2000.0f, as);
        EXPECT_EQ(document->Image->Visu.FloatLut, same.Visu.FloatLut) << kind;
    }
}

TEST_F(PluginCallbackTest, MirrorAndResizeLeaveAPluginStep)
{
    TAstroDocument* document = Open(4, 3, 0.0f);
    const int64_t window = WindowOf(document);
    document->Image->Main->Data[0] = 5.0f;
    // Argument 1 mirrors the columns: in a row of four the marked pixel moves from index 0 to
    // index 3.
    EXPECT_EQ(Call(26, window, 1), 1);
    EXPECT_EQ(document->Image->Main->Data[3], 5.0f);
    EXPECT_EQ(Call(26, window, 2), 1);
    // Argument 2 mirrors the rows: of three rows the first becomes the last, so index 3 moves to 2
    // * 4 + 3 = 11.
    EXPECT_EQ(document->Image->Main->Data[2 * 4 + 3], 5.0f);

    EXPECT_EQ(Call(27, window, 8, 6), 1);
    EXPECT_EQ(document->Width(), 8);
    EXPECT_EQ(document->Height(), 6);
    EXPECT_GE(document->History().Count(), 1);
}

TEST_F(PluginCallbackTest, PlateSolveFillsWhatTheRequestLeavesOpen)
{
    GlobalOptions.PlateSolve.FieldX = 30.0;
    GlobalOptions.PlateSolve.ErrorPercX = 3;
    GlobalOptions.PlateSolve.ErrorRot = 20;
    GlobalOptions.PlateSolve.PixelRatio = 1.5;
    GlobalOptions.PlateSolve.FlippedMode = 2;
    GlobalOptions.PlateSolve.MeridianFlip = true;
    std::vector<TStarFieldSettings> asked;
    bool found = true;
    // The replaced search captures the locals by reference, so the test can change found between
    // two calls without installing it again.
    PluginStarFieldSearch() = [&](TAImage&, TAstroDocument* document, const TStarFieldSettings& s, float&) {
        EXPECT_NE(document, nullptr);
        asked.push_back(s);
        return found;
    };
    TAstroDocument* document = Open(8, 6);
    const int64_t window = WindowOf(document);

    std::array<float, 9> zeros{};
    EXPECT_EQ(Call(28, window, Address(zeros.data())), 1);
    ASSERT_EQ(asked.size(), 1u);
    // The field is converted by a factor of 60, from 30 in the options to 0.5, and the tolerance
    // goes from 3 percent to the fraction 0.03.
    EXPECT_FLOAT_EQ(asked[0].FieldX, 0.5f);
    EXPECT_FLOAT_EQ(asked[0].SizeErrorRel, 0.03f);
    EXPECT_FLOAT_EQ(asked[0].MaxRotation, 20.0f);
    EXPECT_FLOAT_EQ(asked[0].PixelRatio, 1.5f);
    EXPECT_EQ(asked[0].FlippedMode, 2);
    EXPECT_TRUE(asked[0].MeridianFlip);
    EXPECT_EQ(asked[0].SizeRA, 2.0f);
    EXPECT_EQ(asked[0].SizeDec, 2.0f);
    EXPECT_EQ(asked[0].MinStars, 4.0f);
    EXPECT_FALSE(asked[0].ShowProgress);
    EXPECT_FALSE(asked[0].UseDocumentStars);

    // field, tolerance, rotation, RA, Dec, extents, stars, unused
    const std::array<float, 9> given = {12.0f, 0.5f, 5.0f, 83.8f, -5.4f, 3.0f, 4.0f, 9.0f, 0.0f};
    found = false;
    EXPECT_EQ(Call(28, window, Address(given.data())), 0);
    ASSERT_EQ(asked.size(), 2u);
    // Values in the request win over the options and pass through the same conversion: 12 / 60 is
    // 0.2, not the 0.5 of the options.
    EXPECT_FLOAT_EQ(asked[1].FieldX, 0.2f);
    EXPECT_FLOAT_EQ(asked[1].SizeErrorRel, 0.01f); // tolerance below 1 becomes 1
    EXPECT_FLOAT_EQ(asked[1].MaxRotation, 5.0f);
    EXPECT_FLOAT_EQ(asked[1].RA, 83.8f);
    EXPECT_FLOAT_EQ(asked[1].Dec, -5.4f);
    EXPECT_FLOAT_EQ(asked[1].SizeRA, 3.0f);
    EXPECT_FLOAT_EQ(asked[1].SizeDec, 4.0f);
    EXPECT_FLOAT_EQ(asked[1].MinStars, 9.0f);
}

TEST_F(PluginCallbackTest, AFailingCommandShowsTheErrorAndAnswersZero)
{
    // The return type is spelled out because a body that just throws would be deduced as void.
    PluginStarFieldSearch() = [](TAImage&, TAstroDocument*, const TStarFieldSettings&, float&) -> bool {
        throw EOrvetica("Find scale min");
    };
    TAstroDocument* document = Open(8, 6);
    std::array<float, 9> zeros{};
    // The exception must end inside the callback and not pass into the plug-in, which sees a plain
    // 0 while the message text goes to the box.
    EXPECT_EQ(Call(28, WindowOf(document), Address(zeros.data())), 0);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "ERROR");
    EXPECT_EQ(Ui.Boxes[0].Text, "Find scale min");
}

TEST_F(PluginCallbackTest, MoonPositionFillsTheFirstEntries)
{
    EXPECT_EQ(Call(29, 0), 0);
    GlobalOptions.Observatory.Lat = 48.5;
    GlobalOptions.Observatory.Lon = -2.3;
    std::array<double, 21> record;
    // The filler -7 tells entries that the command set to zero from those it did not touch.
    record.fill(-7.0);
    record[0] = 2460000.25;
    EXPECT_EQ(Call(29, Address(record.data())), 1);
    double ra = 0.0;
    double dec = 0.0;
    MoonRaDecForObserver(record[0], DeltaT(record[0]), ra, dec);
    // Exact comparison works because the expected position comes from the same function with the
    // same time.
    EXPECT_EQ(record[1], ra);
    EXPECT_EQ(record[11], dec);
    EXPECT_GE(record[1], 0.0);
    EXPECT_LT(record[1], 360.0);
    // Entries 1 to 10 and 11 to 20 form two groups of ten. The Moon fills the first of each, and
    // the loop checks the other nine of both.
    for (int i = 2; i <= 10; ++i) {
        EXPECT_EQ(record[i], 0.0) << i;
        EXPECT_EQ(record[i + 10], 0.0) << i;
    }
}

TEST_F(PluginCallbackTest, ParameterDialogCommands)
{
    EXPECT_EQ(Call(41, Address("Blur"), 1), 0); // no dialogs installed
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Error");
    EXPECT_EQ(Ui.Boxes[0].Text, "PLUGIN ERROR: Unknown dialog name in ac_getdialogparam");

    TFakePluginDialogs dialogs;
    EXPECT_EQ(Call(40, Address("Blur"), Address("\"Sigma\" NUMBER 1 0 9 1"), 3), 1);
    dialogs.Accept = false;
    EXPECT_EQ(Call(40, Address("Blur"), Address(""), 0), 0);
    // The answer is the address of the value, not the value itself, so it has to be read through a
    // pointer.
    EXPECT_EQ(*reinterpret_cast<const double*>(Call(41, Address("Blur"), 1)), 2.5);
    EXPECT_EQ(Call(41, Address("Blur"), 11), 0);
    // Command 43 answers 0 although it does its work; the call log below is the proof that it
    // reached the dialogs.
    EXPECT_EQ(Call(43, Address("Blur"), 1, 1), 0);
    EXPECT_EQ(Call(43, Address("Blur"), 2, 0), 0);
    EXPECT_EQ(CallLog(),
              (std::vector<std::string>{"Dialogs.ShowDialog(Blur,\"Sigma\" NUMBER 1 0 9 1,3)",
                                        "Dialogs.ShowDialog(Blur,,0)", "Dialogs.EnableParam(Blur,1,1)",
                                        "Dialogs.EnableParam(Blur,2,0)"}));
    // Still the one box from before the dialogs were installed: asking for parameter 11 of a known
    // dialog answers 0 without a message.
    EXPECT_EQ(Ui.Boxes.size(), 1u);
}

TEST_F(PluginCallbackTest, ChartAndOptionValue)
{
    EXPECT_EQ(Call(34, 1000), 1); // no atlas: nothing
    TRecentringChart chart;
    // A negative value is ignored but still answers 1, so the call log has to show whether the
    // chart was moved.
    EXPECT_EQ(Call(34, -1), 1);
    EXPECT_TRUE(CallLog().empty());
    EXPECT_EQ(Call(34, 83000000), 1);
    EXPECT_EQ(CallLog(), std::vector<std::string>{"Chart.Recentre"});

    EXPECT_EQ(GlobalOptions.PluginValue, 500);
    EXPECT_EQ(Call(33, 77), 1);
    EXPECT_EQ(GlobalOptions.PluginValue, 77);
}

TEST_F(PluginCallbackTest, BlinkNeedsTwoWindows)
{
    vcl::TFormFactory<IFormBlinkFull>::Install([] { return std::make_unique<TRecordingBlinkFull>(); });
    TRecordingBlinkFull::Shown().clear();
    TAstroDocument* first = Open(8, 6);
    EXPECT_EQ(Call(25, WindowOf(first)), 0);
    EXPECT_TRUE(TRecordingBlinkFull::Shown().empty());
    TAstroDocument* second = Open(8, 6);
    EXPECT_EQ(Call(25, WindowOf(first)), 1);
    // The order counts: the other document comes first and the one named in the call last,
    // although it was opened earlier.
    EXPECT_EQ(TRecordingBlinkFull::Shown(), (std::vector<TAstroDocument*>{second, first}));
    // The factory is global, so the recording form is taken out again to keep it from later tests.
    vcl::TFormFactory<IFormBlinkFull>::Release();
    vcl::TFormFactory<IFormBlinkFull>::Install(nullptr);
}

TEST_F(PluginCallbackTest, AtlasOpensOnlyWhenAskedOrOpen)
{
    // Owns the chart, since the maker hands out a plain pointer; it also shows whether the maker
    // ran.
    std::unique_ptr<TRecentringChart> made;
    SetChartMaker([&made]() -> IFormChart* {
        made = std::make_unique<TRecentringChart>();
        return made.get();
    });
    EXPECT_EQ(Call(35, 83000000, -5000000, 0), 1);
    // Flag 0 with no chart open creates nothing, yet the command answers 1.
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(Call(35, 83000000, -5000000, 1), 1);
    ASSERT_NE(made, nullptr);
    // Drops what opening the chart logged, so that the comparison sees the next call alone.
    CallLog().clear();
    EXPECT_EQ(Call(35, 10500000, 20250000, 0), 1); // open: recentred
    // The coordinates are in millionths of a degree: 10500000 is 10.5. The chart is centred first
    // and shown afterwards.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Chart.CentreOn(10.500000,20.250000)", "Chart.Show"}));
    // The maker refers to the local variable made, so it must not stay installed once the test
    // returns.
    SetChartMaker(nullptr);
}

TEST_F(PluginCallbackTest, PreprocessingOfAMissingSessionAnswersZero)
{
    EXPECT_EQ(Call(38, Address("/nonexistent/session.txt")), 0);
}

} // namespace ov::test::plugin_callback_test

/*
 * Checks the online star catalogues without leaving the machine: how query addresses are built,
 * how text answers are cut into data lines and numbers, how stars shared by two cached fields are
 * hidden, and how a provider asks for a download and then serves from its plates. In the fixture
 * tests a provider's query sets StatusText to NEED_DOWNLOAD, the test puts the answer with its
 * centre into the global WebCatalogAnswer, and the next query files it as a plate. VizierAddress
 * and WebCatalogAnswer are shared by the whole process, so tests that change them must put them
 * back.
 */
#include "CatalogFixtures.h"
#include "FakeHttpServer.h"
#include "astrometry/CatalogFunctions.h"
#include "atlas/THttpText.h"
#include "atlas/TWebFieldProvider.h"
#include "atlas/VizierAnswer.h"
#include "vcl/ThreadQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace ov::test::web_providers {

using catalogs::TRealStar;

// An ASU text answer in the service's layout: a header, the column lines,
// then one line per star of Stars within the web field at RA, Dec: RA with
// three integer digits, Dec signed, pmRA, pmDE (mas/yr), the magnitude.
std::string AsuAnswer(const std::vector<TRealStar>& stars, double ra, double dec, double sizeArcmin)
{
    // The parser has to pass over these header lines, as none of them starts with three digits and
    // a point.
    std::string text = "#\n#   VizieR Astronomical Server\n#RESOURCE=yCat_1284\n#Name: I/284\n\n"
                       "RAJ2000\tDEJ2000\tpmRA\tpmDE\tmag\n"
                       "deg\tdeg\tmas/yr\tmas/yr\tmag\n"
                       "----------\t----------\t------\t------\t-----\n";
    // The size is a full width in arcminutes and the test below needs half of it in degrees: 50
    // becomes 50 / 120 = 0.417.
    const double half = sizeArcmin / 120.0;
    for (const TRealStar& s : stars) {
        double dRA = std::fabs(s.RA - ra);
        // Takes the short way round across RA 0: a star at 359.8 seen from 0.5 differs by 359.3,
        // which becomes 0.7.
        if (dRA > 180.0) dRA = 360.0 - dRA;
        if (std::fabs(s.Dec - dec) > half || dRA * std::cos(dec * catalogs::kDegToRad) > half) continue;
        char line[128];
        // Zero padding gives RA its three integer digits, so 0.5 prints as 000.500000. A line is
        // at least 42 characters long with its point at index 3, so a search resuming 25
        // characters after the point is still inside the same line and cannot miss the next star.
        std::snprintf(line, sizeof line, "%010.6f\t%+010.6f\t%6.1f\t%6.1f\t%5.2f\n", s.RA, s.Dec, s.PmRA,
                      s.PmDec, s.Mag);
        text += line;
    }
    return text;
}

TEST(VizierAnswer, QueryAddresses)
{
    const std::string saved = VizierAddress;
    VizierAddress = "https://vizier.example";
    const std::string fields = "&-c.eq=J2000&-oc.form=dec&-c.r=+";
    // The sign belongs to the printed value: -0.004 prints as 0.000 and takes %2b, the encoded
    // plus. The limit is rounded to a whole magnitude, 19.4 giving 19, with %20 before it as an
    // encoded space.
    EXPECT_EQ(BuildUsnoBQueryUrl(10.0, -0.004, 19.4, false),
              "https://vizier.example/viz-bin/asu-txt?&-source=I%2F284%2Fout&-out.max=9000&-order=I"
              "&-c=10.000%2b0.000" +
                  fields +
                  "24&-c.u=arcmin&-c.geom=b&-source=&-out=RAJ2000&-out=DEJ2000&-out=pmRA&-out=pmDE"
                  "&-out=R1mag&-out=R2mag&R1mag=<%2019&R2mag=<%2019&-meta.ucd=0");
    // The centre is coarser than its three decimals suggest, 123.4567 becoming 123.450. With the
    // last argument true the blue magnitudes are requested and no magnitude limit is sent.
    EXPECT_EQ(BuildUsnoBQueryUrl(123.4567, -0.5, 19.6, true),
              "https://vizier.example/viz-bin/asu-txt?&-source=I%2F284%2Fout&-out.max=9000&-order=I"
              "&-c=123.450%2d0.500" +
                  fields +
                  "24&-c.u=arcmin&-c.geom=b&-source=&-out=RAJ2000&-out=DEJ2000&-out=pmRA&-out=pmDE"
                  "&-out=B1mag&-out=B2mag&-meta.ucd=0");
    // The fourth argument picks the band (0 G, 1 RP, 2 BP) and the last one the release, false for
    // DR3 and true for DR2. Here 19.6 rounds up to 20.
    EXPECT_EQ(BuildGaiaQueryUrl(200.0, 45.25, 19.6, 0, false),
              "https://vizier.example/viz-bin/asu-txt?&-source=I%2F355%2Fgaiadr3&-out.max=9000&-order=I"
              "&-c=200.000%2b45.250" +
                  fields +
                  "24&-c.u=arcmin&-c.geom=b&-source=&-out=RA_ICRS&-out=DE_ICRS&-out=pmRA&-out=pmDE"
                  "&-out=Gmag&Gmag=<%2020&-meta.ucd=0");
    EXPECT_EQ(BuildGaiaQueryUrl(1.0, -10.0, 19.4, 1, true),
              "https://vizier.example/viz-bin/asu-txt?&-source=I%2F345%2Fgaia2&-out.max=9000&-order=I"
              "&-c=1.000%2d10.000" +
                  fields +
                  "24&-c.u=arcmin&-c.geom=b&-source=&-out=RA_ICRS&-out=DE_ICRS&-out=pmRA&-out=pmDE"
                  "&-out=RPmag&RPmag=<%2019&-meta.ucd=0");
    // The band column is followed directly by the closing parameter, so at 20.5 the address
    // carries no magnitude limit.
    EXPECT_NE(BuildGaiaQueryUrl(1.0, 1.0, 20.5, 2, true).find("&-out=BPmag&-meta.ucd=0"), std::string::npos);
    // A bright limit asks for a larger field: 50 arcminutes at magnitude 15, against 24 at 19.4.
    EXPECT_NE(BuildGaiaQueryUrl(1.0, 1.0, 15.0, 0, true).find("&-c.r=+50&"), std::string::npos);
    VizierAddress = saved;
}

TEST(VizierAnswer, DataLinesAndNumbers)
{
    int32_t position = 0;
    EXPECT_EQ(NextVizierDataLine("\n012.5 1 2", position), -1);
    // The next search starts 25 characters after the "." of a data line, so
    // a line shorter than that hides the one after it.
    const std::string line1 = "012.345678 +01.500000  2.0  3.0 14.00\n";
    const std::string text = "header\n-----\n" + line1 + "99.0 no\n345.000 -1 -2 -3 -4\n012.5 1 2 3 4\n";
    position = 0;
    // The result is the start of the line and position its point: the two header lines take 7 + 6
    // = 13 characters, and the point of 012.345678 is at 16.
    const int32_t first = NextVizierDataLine(text, position);
    EXPECT_EQ(first, 13);
    EXPECT_EQ(position, 16);
    position += 20;
    const int32_t second = NextVizierDataLine(text, position);
    ASSERT_GE(second, 0);
    EXPECT_EQ(text.substr(static_cast<size_t>(second), 7), "345.000");
    // The point of 345.000 is at 62, so the search resumes at 87. The last line has its point at
    // 82 and is therefore passed over.
    position += 20;
    EXPECT_EQ(NextVizierDataLine(text, position), -1);

    struct TCase
    {
        std::string Line;
        bool Read;
        std::array<double, 5> Numbers;
    };
    // Numbers after the fifth are ignored, while a line break before the fifth, a second point or
    // a lone minus refuses the line. The last two lines are 82 characters long and are refused
    // although they hold five numbers, because reading stops at a limited length.
    const TCase cases[] = {
        {"012.345 +01.5 2 3 4", true, {12.345, 1.5, 2, 3, 4}},
        {"012.345\t-01.5\t-2.5\t3\t14.25\n999", true, {12.345, -1.5, -2.5, 3, 14.25}},
        {"012.3 1 2 3 4 5 6", true, {12.3, 1, 2, 3, 4}},
        {"012.3 1 2 3", false, {}},
        {"012.3 1 2 3\n4", false, {}},
        {"012.3 1 2 1.2.3 4", false, {}},
        {"012.3 1 - 3 4", false, {}},
        {"012.3 1 2 3 4", true, {12.3, 1, 2, 3, 4}},
        {"012.3" + std::string(70, ' ') + "1 2 3 4", false, {}},
        {"012.3" + std::string(66, ' ') + "1 2 3 45678", false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        std::array<double, 5> n{};
        EXPECT_EQ(ParseVizierNumbersUsnoB(c.Line, n), c.Read);
        // After a refusal the contents of the array are left open, so they are not compared.
        if (c.Read) {
            for (size_t i = 0; i < 5; ++i)
                EXPECT_DOUBLE_EQ(n[i], c.Numbers[i]);
        }
    }
}

// Hiding the stars another field holds too must mark exactly what the scan
// of this plate per star of the other marks: the first star at each
// position, however many the other holds there, over the whole 32-bit range
// of positions, and nothing when the fields' middle stars lie apart.
TEST(WebPlate, MergeDuplicatesMarksTheFirstMatchOfEachStar)
{
    // The fixed seed repeats the same stars on every run. Offsets of -40 to 40 give 81 x 81 = 6561
    // positions, few enough for thousands of stars to collide.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> position(-40, 40), mag(500, 2000);
    const auto plateOf = [&](int32_t count, int32_t ra0, int32_t dec0) {
        TWebPlate p;
        for (int32_t i = 0; i < count; ++i)
            p.Records.push_back({ra0 + position(rng), dec0 + position(rng), mag(rng), 0.0f, 0.0f});
        return p;
    };
    // The plain reference version. Marking leaves the position unchanged, so a second star of b at
    // the same place finds the same first star again and the break keeps later ones unmarked.
    const auto loop = [](TWebPlate a, const TWebPlate& b) {
        for (const TWebStar& q : b.Records)
            for (TWebStar& s : a.Records)
                if (s.RA == q.RA && s.Dec == q.Dec) {
                    s.Mag = 9900;
                    break;
                }
        return a;
    };
    const auto mags = [](const TWebPlate& p) {
        std::vector<int32_t> m;
        for (const TWebStar& s : p.Records)
            m.push_back(s.Mag);
        return m;
    };
    // Near the ends of the 32-bit range, 2147483000 plus an offset of 40 still fits, so building
    // the plates does not overflow.
    struct TCase
    {
        int32_t CountA, CountB;
        int32_t RA, Dec;
    };
    // Dense fields (many repeated positions) at both signs of Dec and at
    // the ends of the range; small plates skip the distance test.
    const TCase cases[] = {{3000, 2500, 150000000, 30000000},
                           {2000, 3000, 359999000, -89999000},
                           {40, 30, 0, 0},
                           {21, 5, 2147483000, -2147483000},
                           {1, 1, 7, -7},
                           {0, 10, 1, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.CountA);
        TWebPlate a = plateOf(c.CountA, c.RA, c.Dec);
        const TWebPlate b = plateOf(c.CountB, c.RA, c.Dec);
        const TWebPlate expected = loop(a, b);
        a.MergeDuplicates(b, 9900);
        const std::vector<int32_t> merged = mags(a);
        EXPECT_EQ(merged, mags(expected));
        // Guards against agreement by doing nothing: the large cases must really have hidden
        // stars.
        if (c.CountA >= 100) {
            EXPECT_GT(std::count(merged.begin(), merged.end(), 9900), 50);
        }
    }
    // Fields whose middle stars are 1.5 degrees apart in Dec share nothing.
    TWebPlate a = plateOf(100, 150000000, 30000000);
    // The other 99 stars stay identical in both plates, so only the distance test on the middle
    // star, moved one millionth of a degree beyond 1.5 degrees, keeps them from being marked.
    TWebPlate b = a;
    b.Records[b.Records.size() / 2].Dec += 1500001;
    const std::vector<int32_t> before = mags(a);
    a.MergeDuplicates(b, 9900);
    EXPECT_EQ(mags(a), before);
}

// Points the providers at a local fake server for each test. TearDown also runs after a failed
// ASSERT, so neither the address nor an unused answer leaks into the next test.
class WebProviders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KeepDownloadsOnLoopback();
        savedAddress = VizierAddress;
        VizierAddress = "http://127.0.0.1:" + std::to_string(server.Port());
        stars = catalogs::RealStars();
    }
    void TearDown() override
    {
        VizierAddress = savedAddress;
        WebCatalogAnswer = {};
    }

    // The atlas's side: query; on "NEED_DOWNLOAD" fetch the field with
    // THttpText, file the answer under the centre asked for and query again.
    // The fake service answers with the stars of Served in the field asked.
    std::vector<TSkyItem> AtlasQuery(TSkyProvider& p, double ra, double dec, double field,
                                     const std::vector<TRealStar>* served = nullptr)
    {
        std::vector<TSkyItem> items = catalogs::QueryItems(p, ra, dec, field);
        // Returning here when the plates suffice is what lets server.Hits count real downloads.
        if (p.StatusText != "NEED_DOWNLOAD") return items;
        server.Answer = AsuAnswer(served ? *served : stars, ra, dec, WebFieldSizeArcmin(p.MaxMag));
        THttpText http;
        bool done = false;
        // The callback holds references to locals of this method, so it has to be run by the pump
        // below before the method returns. A failed download leaves WebCatalogAnswer untouched.
        http.Get(p.GetQueryText(ra, dec), [&](THttpText& sender) {
            done = true;
            if (sender.Failed()) return;
            WebCatalogAnswer.Text = sender.Text;
            WebCatalogAnswer.RA = ra;
            WebCatalogAnswer.Dec = dec;
        });
        EXPECT_TRUE(PumpCompletionsUntil([&] { return done; }));
        return catalogs::QueryItems(p, ra, dec, field);
    }

    TFakeHttpServer server;
    std::string savedAddress;
    std::vector<TRealStar> stars;
};

TEST_F(WebProviders, FetchOnceThenServeNearbyFieldsFromTheCache)
{
    TWebUProvider p;
    ASSERT_TRUE(p.Open());
    p.Configure(catalogs::CatalogOptionsFor("", 2000.0, 0));
    p.MaxMag = 15.0;
    const double ra = 0.5, dec = 20.0;
    std::vector<TSkyItem> items = AtlasQuery(p, ra, dec, 0.3);
    EXPECT_EQ(server.Hits.load(), 1);
    EXPECT_EQ(p.StatusText, "");
    EXPECT_NE(server.LastTarget.find("&-c=0.500%2b20.000&"), std::string::npos);
    // The fake service ignores the magnitude limit and sends fainter stars too, so the provider
    // itself has to hold them back at MaxMag.
    std::vector<TRealStar> bright;
    for (const TRealStar& s : stars)
        if (s.Mag <= 15.0) bright.push_back(s);
    catalogs::ExpectBoxMatches(items, bright, {}, ra, dec, 0.3, 2e-6, 1e-5, "first field");
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].Name, "USNOB");
    EXPECT_EQ(items[0].Catalog, kSkySourceUsnoBOnline);

    // Within r div 2 = 25 arcminutes: no new download.
    items = AtlasQuery(p, ra + 0.2, dec + 0.2, 0.1);
    // The new centre is 12 arcminutes away in Dec and about 11.3 in RA (12 x cos 20), well inside
    // the 25.
    EXPECT_EQ(server.Hits.load(), 1);
    EXPECT_EQ(p.StatusText, "");
    catalogs::ExpectBoxMatches(items, bright, {}, ra + 0.2, dec + 0.2, 0.1, 2e-6, 1e-5, "pan");
    p.Close();
}

TEST_F(WebProviders, AnswersWithoutStarsAndPansDuringTheDownload)
{
    TWebUProvider p;
    ASSERT_TRUE(p.Open());
    p.Configure(catalogs::CatalogOptionsFor("", 2000.0, 0));
    p.MaxMag = 15.0;
    std::vector<TSkyItemRef> refs(100);
    EXPECT_EQ(p.Query(0.5, 20.0, 0.3, -99, 99, refs, 99, 0, 100), 0);
    EXPECT_EQ(p.StatusText, "NEED_DOWNLOAD");

    // A header only, or an error page: no plate, no status, the answer gone.
    for (const std::string& answer :
         {AsuAnswer({}, 0.5, 20.0, 50.0), std::string("<html>Error 500</html>")}) {
        // The answer is planted directly, without the server, which is why Hits is still 0 at the
        // end.
        WebCatalogAnswer = {answer, 0.5, 20.0};
        EXPECT_EQ(p.Query(0.5, 20.0, 0.3, -99, 99, refs, 99, 0, 100), 0);
        // An empty status instead of NEED_DOWNLOAD means a caller like AtlasQuery does not start
        // another fetch in response to a useless answer.
        EXPECT_EQ(p.StatusText, "");
        EXPECT_EQ(WebCatalogAnswer.Text, "");
        EXPECT_EQ(p.Plates.Count(), 0);
    }

    // The atlas panned to 5 degrees away while the field at 0.5, 20 came:
    // the answer is filed under 0.5, 20, the new field still wants its own.
    WebCatalogAnswer = {AsuAnswer(stars, 0.5, 20.0, 50.0), 0.5, 20.0};
    EXPECT_EQ(p.Query(5.5, 20.0, 0.3, -99, 99, refs, 99, 0, 100), 0);
    EXPECT_EQ(p.StatusText, "NEED_DOWNLOAD");
    EXPECT_EQ(p.Plates.KeyAt(0), WebFieldKey(0.5, 20.0));
    EXPECT_GT(p.Query(0.5, 20.0, 0.3, -99, 99, refs, 99, 0, 100), 0);
    EXPECT_EQ(p.StatusText, "");
    EXPECT_EQ(server.Hits.load(), 0);
    p.Close();
}

TEST_F(WebProviders, OverlappingFieldsShowSharedStarsOnce)
{
    TWebUProvider p;
    ASSERT_TRUE(p.Open());
    p.Configure(catalogs::CatalogOptionsFor("", 2000.0, 0));
    p.MaxMag = 15.0;
    AtlasQuery(p, 0.5, 20.0, 0.3);
    // 30 arcminutes on: beyond the reuse distance, the fields overlap.
    const std::vector<TSkyItem> items = AtlasQuery(p, 1.0, 20.0, 0.4);
    // On the sky the step is 30 x cos 20 = 28.2 arcminutes, more than 25, so a second download is
    // due. Both fields are 50 wide and share a strip of about 22.
    EXPECT_EQ(server.Hits.load(), 2);
    std::vector<TRealStar> bright;
    for (const TRealStar& s : stars)
        if (s.Mag <= 15.0) bright.push_back(s);
    catalogs::ExpectBoxMatches(items, bright, {}, 1.0, 20.0, 0.4, 2e-6, 1e-5, "overlap");
    // The hidden copies come back only with a faint limit of 99.
    p.MaxMag = 99.5;
    const std::vector<TSkyItem> all = catalogs::QueryItems(p, 1.0, 20.0, 0.4, -99, 99.5);
    EXPECT_EQ(server.Hits.load(), 2);
    EXPECT_GT(all.size(), items.size());
    const auto hidden =
        std::count_if(all.begin(), all.end(), [](const TSkyItem& i) { return i.Mag == 99.0f; });
    // Hidden copies carry 9900 hundredths, read as 99.0. The equality also relies on the box
    // holding no star between magnitude 15 and 99, which would appear in all but not in items.
    EXPECT_EQ(static_cast<size_t>(hidden), all.size() - items.size());
    p.Close();
}

TEST_F(WebProviders, GaiaReleasesMoveFromTheirEpochs)
{
    const TRealStar star{150.0, 30.0, 12.5, 360.0, -720.0};
    for (const bool dr2 : {true, false}) {
        SCOPED_TRACE(dr2);
        const double epoch = dr2 ? 2015.5 : 2016.0;
        // At the release's own epoch nothing moves. Ten years later Dec has changed by -7200 mas =
        // -0.002 degrees and RA by 3600 mas / cos 30 = 0.00115 degrees, as pmRA is measured along
        // the sky.
        for (const double target : {epoch, epoch + 10.0}) {
            TWebGaiaProvider p;
            p.SetDR2(dr2);
            ASSERT_TRUE(p.Open());
            p.Configure(catalogs::CatalogOptionsFor("", target, 0));
            p.MaxMag = 19.6;
            const std::vector<TRealStar> served{star};
            const std::vector<TSkyItem> items = AtlasQuery(p, 150.0, 30.0, 0.2, &served);
            ASSERT_EQ(items.size(), 1u);
            const double years = target - epoch;
            EXPECT_NEAR(items[0].Dec, 30.0 - 720.0 * years / 3600000.0, 1e-6);
            EXPECT_NEAR(items[0].RA, 150.0 + 360.0 * years / 3600000.0 / std::cos(30.0 * catalogs::kDegToRad),
                        1e-6);
            EXPECT_FLOAT_EQ(items[0].Mag, 12.5f);
            EXPECT_EQ(items[0].Catalog, kSkySourceGaiaOnline);
            EXPECT_EQ(items[0].Name, dr2 ? "GAIA DR2" : "GAIA DR3");
            EXPECT_NE(server.LastTarget.find(dr2 ? "gaia2" : "gaiadr3"), std::string::npos);
            // The address is built with a bare "<" that arrives as %3C, while the existing %20 is
            // not encoded a second time.
            EXPECT_NE(server.LastTarget.find("&Gmag=%3C%2020"), std::string::npos);

            TSkyItem item;
            item.Kind = 0;
            // Only one star is filed, so neither index leads to a record. A refused item still
            // reads as kind unknown and magnitude 99.
            EXPECT_FALSE(p.GetItem((5 << 24) + 1, item, true));
            EXPECT_EQ(item.Kind, kSkyKindUnknown);
            EXPECT_FLOAT_EQ(item.Mag, 99.0f);
            EXPECT_FALSE(p.GetItem(1, item, true));
            p.Close();
        }
    }
}

} // namespace ov::test::web_providers

/*
 * Pins down the exact set of script names that the five image function families offer. The lists
 * are written out by hand and compared with the names found in the registered families, so a name
 * added, dropped, misspelt or moved to another family shows up as a failure. The first test checks
 * each list against its family, looks for repeats within and between families, and resolves each
 * name through the general lookup. The second covers letter case, a pair of names for one
 * function, and a name that does not exist. Changing a function table therefore means changing the
 * matching list here and, when the number of names changes, the total as well.
 */
#include "ScriptHarness.h"
#include "script/BuiltinRegistry.h"
#include "script/ImageFamilies.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace ov::test {
namespace image_function_names_test {

// The names as the function tables list them, family by family.
const std::vector<std::string> kDocumentNames = {"image.present",
                                                 "image.create",
                                                 "image.open",
                                                 "image.save",
                                                 "image.saveview",
                                                 "image.saveview16",
                                                 "image.close",
                                                 "image.closelast",
                                                 "image.closeprevious",
                                                 "image.duplicate",
                                                 "image.rename",
                                                 "image.assignname",
                                                 "image.filename",
                                                 "image.filename$",
                                                 "image.name",
                                                 "image.filenamewithpath",
                                                 "image.filenamewithpath$",
                                                 "image.namewithpath",
                                                 "image.width",
                                                 "image.height",
                                                 "image.cascade",
                                                 "image.minimize",
                                                 "image.maximize",
                                                 "image.zoom",
                                                 "image.centerview",
                                                 "image.visualize",
                                                 "image.minvis",
                                                 "image.maxvis",
                                                 "image.update",
                                                 "image.prepareundo",
                                                 "image.undo",
                                                 "image.macro",
                                                 "image.getkey",
                                                 "image.getkeystring",
                                                 "image.getkey$",
                                                 "image.setkey",
                                                 "image.setkey$",
                                                 "image.deletekey",
                                                 "image.header"};

// The 91 names of the processing family. Their order is free, because the comparison goes through
// a std::set, but the spelling must match what FamilyNames returns, in lower case. A function with
// two spellings needs both of them listed, as with the name pairs in the document list above.
const std::vector<std::string> kProcessingNames = {"image.addconstant",
                                                   "image.addpedestal",
                                                   "image.mulconstant",
                                                   "image.divconstant",
                                                   "image.linearscaling",
                                                   "image.logarithmicscaling",
                                                   "image.hotpixels",
                                                   "image.hotpixelsgroup",
                                                   "image.hotpixelsbayer",
                                                   "image.redchannel",
                                                   "image.greenchannel",
                                                   "image.bluechannel",
                                                   "image.clampmin",
                                                   "image.clampmax",
                                                   "image.add",
                                                   "image.subtract",
                                                   "image.multiply",
                                                   "image.divide",
                                                   "image.min",
                                                   "image.max",
                                                   "image.distance",
                                                   "image.normalizationadd",
                                                   "image.normalizationmultiply",
                                                   "image.normalizationscale",
                                                   "image.defectmap",
                                                   "image.scaleddarkframe",
                                                   "image.unsharpmask",
                                                   "image.gauss",
                                                   "image.attenuateonecolor",
                                                   "image.averagecircle",
                                                   "image.averagesquare",
                                                   "image.mediancircle",
                                                   "image.mediansquare",
                                                   "image.dilation",
                                                   "image.erosion",
                                                   "image.binningxaverage",
                                                   "image.binningyaverage",
                                                   "image.binningxmedian",
                                                   "image.binningymedian",
                                                   "image.ddp",
                                                   "image.binning2x2",
                                                   "image.binning",
                                                   "image.demosaicrgb",
                                                   "image.crop",
                                                   "image.resize",
                                                   "image.rotate",
                                                   "image.deblooming",
                                                   "image.deinterlace",
                                                   "image.denoise",
                                                   "image.localhistogramequalization",
                                                   "image.fill",
                                                   "image.fliprows",
                                                   "image.formatinteger",
                                                   "image.formatfloat",
                                                   "image.formatgrayscale",
                                                   "image.formatcolor",
                                                   "image.sobel",
                                                   "image.prewitt",
                                                   "image.freeman",
                                                   "image.kirsch",
                                                   "image.correctdistortions",
                                                   "image.gradient",
                                                   "image.highpass",
                                                   "image.lowpass",
                                                   "image.isophotes",
                                                   "image.multiscaledenoise",
                                                   "image.multiscalehighpass",
                                                   "image.multiscalelowpass",
                                                   "image.reducecolorfringes",
                                                   "image.removegradientsubtract",
                                                   "image.removegradientdivide",
                                                   "image.removegradientlinear",
                                                   "image.removegradientvignetting",
                                                   "image.shift",
                                                   "image.destripex",
                                                   "image.destripey",
                                                   "image.rotatearoundpoint",
                                                   "image.visualization",
                                                   "image.visualizationpercentage",
                                                   "image.visualizationsigma",
                                                   "image.whitebalance",
                                                   "image.saturation",
                                                   "image.hueandsaturation",
                                                   "image.histogramstretch",
                                                   "image.fliph",
                                                   "image.flipv",
                                                   "image.formula",
                                                   "image.mix",
                                                   "image.align",
                                                   "image.coregister",
                                                   "image.scramble"};

// The 46 names of the markup family: stars, points, rectangle and mask. The dots are plain
// characters here. A name such as "image.stars.count" is compared and looked up as one whole
// string, and nothing in this test treats "image.stars" as a name of its own. Near twins such as
// "image.stars.dec" and "image.stars.de", or "image.points.get" and "image.getpoint", are separate
// entries, and losing one of them fails the test even though the other still resolves.
const std::vector<std::string> kMarkupNames = {"image.stars.count",
                                               "image.stars.clear",
                                               "image.stars.find",
                                               "image.stars.add",
                                               "image.stars.ra",
                                               "image.stars.dec",
                                               "image.stars.de",
                                               "image.stars.adu",
                                               "image.stars.mag",
                                               "image.stars.sn",
                                               "image.stars.fwhmx",
                                               "image.stars.fwhmy",
                                               "image.stars.aref",
                                               "image.stars.pref",
                                               "image.stars.ocmag",
                                               "image.stars.ocpos",
                                               "image.stars.x",
                                               "image.stars.y",
                                               "image.stars.psnr",
                                               "image.stars.roundness",
                                               "image.stars.inclination",
                                               "image.stars.fwhm",
                                               "image.stars.open",
                                               "image.stars.save",
                                               "image.stars.getfromdatabase",
                                               "image.points.clear",
                                               "image.points.add",
                                               "image.points.count",
                                               "image.points.get",
                                               "image.points.getx",
                                               "image.points.gety",
                                               "image.getpoint",
                                               "image.getpointx",
                                               "image.getpointy",
                                               "image.rectangle.x1",
                                               "image.rectangle.x2",
                                               "image.rectangle.y1",
                                               "image.rectangle.y2",
                                               "image.rectangle.select",
                                               "image.mask.active",
                                               "image.mask.getpixel",
                                               "image.mask.x1",
                                               "image.mask.x2",
                                               "image.mask.y1",
                                               "image.mask.y2",
                                               "image.mask.open"};

// The 40 names of the measuring family. Membership follows the table in which a function is
// registered, not what it does: "image.setpixel" and "image.setpixelrgb" write pixels and still
// belong here, beside the functions that read them. Moving a function to another family means
// moving its name between these lists too, although the total stays the same.
const std::vector<std::string> kMeasureNames = {"image.getpixel",
                                                "image.getpixelg",
                                                "image.getpixelr",
                                                "image.getpixelb",
                                                "image.setpixel",
                                                "image.setpixelrgb",
                                                "image.maxvalue",
                                                "image.minvalue",
                                                "image.average",
                                                "image.standarddeviation",
                                                "image.background",
                                                "image.jd",
                                                "image.midjd",
                                                "image.exposuretime",
                                                "image.airmass",
                                                "image.ra",
                                                "image.dec",
                                                "image.radec",
                                                "image.xy",
                                                "image.containsradec",
                                                "image.estimateradec",
                                                "image.distancefrom",
                                                "image.rotation",
                                                "image.fieldx",
                                                "image.fieldy",
                                                "image.findcoordinates",
                                                "image.platesolving",
                                                "image.platesolve",
                                                "image.fwhm",
                                                "image.roundness",
                                                "image.inclination",
                                                "image.psnr",
                                                "image.focus",
                                                "image.backgroundofring",
                                                "image.findsavestars",
                                                "image.photometry",
                                                "image.blinkalign",
                                                "image.trichromy",
                                                "image.dss",
                                                "image.drawcollimation"};

// The 11 names of the list family, which holds two prefixes, "imagelist." and "applyscript.". The
// prefix alone therefore does not tell the family, and a batch counter missing from here is
// reported against the same family as an image list function.
const std::vector<std::string> kListNames = {
    "imagelist.count",          "imagelist.selectprevious", "imagelist.selectbyuser",
    "imagelist.selectbyindex",  "imagelist.selectbyname",   "imagelist.getnamebyuser",
    "imagelist.getnamebyindex", "applyscript.count",        "applyscript.index",
    "applyscript.first",        "applyscript.last"};

// Works from the small check to the large one: first each list by itself, then the list against
// its family, then the single names against the lookup and the other families, and at the end the
// total. The checks are EXPECT and not ASSERT, so one wrong name does not hide the others, and a
// single run reports the differences in the five families together.
TEST(ImageFunctionNames, EveryListedNameIsRegisteredAndNothingElse)
{
    // Done before the first lookup, so that the result does not depend on builtins set earlier in
    // the same process. The image names are still expected to resolve afterwards.
    SetScriptBuiltins(nullptr);
    // Pairs each registered family with its handwritten list. A family missing from this table
    // would not be checked at all, so a new one needs a row here as well as a list above.
    const struct
    {
        // Both members are references, so the rows copy neither the tables nor the lists. That
        // holds because the objects they refer to live at namespace scope and outlast the loop.
        const TBuiltinFamily& Family;
        const std::vector<std::string>& Listed;
    } families[] = {
        {kImageDocumentFunctions, kDocumentNames}, {kImageProcessingFunctions, kProcessingNames},
        {kImageMarkupFunctions, kMarkupNames},     {kImageMeasureFunctions, kMeasureNames},
        {kImageListFunctions, kListNames},
    };
    // Declared outside the loop because it gathers names over the five families; a set made anew
    // for each family could not show a name that two of them share.
    std::set<std::string> all;
    for (const auto& f : families) {
        // Sorted and without repeats, the list can be compared directly with the set that
        // FamilyNames returns.
        const std::set<std::string> listed(f.Listed.begin(), f.Listed.end());
        // A set drops repeats, so a shorter set betrays them: with "image.dss" entered twice, the
        // measuring list would have 41 entries and its set 40. The set comparison below cannot see
        // this, since both sides would still be equal.
        EXPECT_EQ(listed.size(), f.Listed.size()) << f.Family.Name << " lists a name twice";
        // Equality works in both directions. A name listed but not registered fails, and so does
        // one registered but not listed, which is how a new function without an entry here is
        // noticed.
        EXPECT_EQ(FamilyNames(f.Family), listed) << f.Family.Name;
        for (const std::string& name : f.Listed) {
            // insert reports in second whether the name was new. A false value means that an
            // earlier family already holds it, or that this list repeats it.
            EXPECT_TRUE(all.insert(name).second) << name;
            // Widens byte by byte, which is right for the plain ASCII names listed here. A name
            // with other characters would be split into its UTF-8 bytes and would need a real
            // conversion.
            const std::u16string wide(name.begin(), name.end());
            // Standing in a family table is not enough for a script to call a function; the lookup
            // that takes a name must find it too. This catches a family that has its names but is
            // not connected to the lookup.
            EXPECT_NE(ResolveBasicFunction(wide), nullptr) << name;
        }
    }
    // The sum of the lists: 39 + 91 + 46 + 40 + 11 = 227. It is a second lock: adding a name to a
    // table and to its list satisfies the checks above, but this one fails until the number is
    // raised to 228. A name shared by two families would count once and make the total too small.
    EXPECT_EQ(all.size(), 227u);
}

// Names resolve in any letter case and the five families add no other name.
TEST(ImageFunctionNames, NamesResolveInAnyCase)
{
    // The same start as in the test above, since the tests can run alone or in another order and
    // neither may rely on the other's setup.
    SetScriptBuiltins(nullptr);
    // Compares the entries found, not just whether something was found, so a spelling that led to
    // a different function would fail. That the lower case name resolves at all is checked by the
    // test above, where it is part of the markup list.
    EXPECT_EQ(ResolveBasicFunction(u"Image.Stars.FWHMX"), ResolveBasicFunction(u"image.stars.fwhmx"));
    // Checks two things at once: capitals are accepted, and the form with the dollar sign leads to
    // the same entry as the one spelled out. The two names are listed separately above although
    // they share one function.
    EXPECT_EQ(ResolveBasicFunction(u"IMAGE.GETKEY$"), ResolveBasicFunction(u"image.getkeystring"));
    // An unknown name gives a null pointer, which a caller has to test for. It starts with
    // "image." on purpose: a known prefix must not be enough for a match.
    EXPECT_EQ(ResolveBasicFunction(u"image.nosuchthing"), nullptr);
}

} // namespace image_function_names_test
} // namespace ov::test

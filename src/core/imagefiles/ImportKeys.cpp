/*
 * Puts the site and equipment values of the global options into the image's header.
 * AddObservatoryKeys passes the two import switches on to AddSiteKeys, which writes each group of
 * keys independently of the other.
 */
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"

namespace ov {

void TAImage::AddObservatoryKeys()
{
    AddSiteKeys(GlobalOptions.Files.AddObsKeysOnImport, GlobalOptions.Files.AddInsKeysOnImport);
}

void TAImage::AddSiteKeys(bool observatory, bool instrument)
{
    const TObservatoryOptions& site = GlobalOptions.Observatory;
    // The option is worded the other way round, so it is inverted once for the setters below.
    const bool overwrite = !GlobalOptions.Files.DontOverwriteKeys;
    if (observatory) {
        Header.SetString("ORIGIN", site.Origin, overwrite);
        Header.SetString("OBSERVER", site.Observer, overwrite);
        Header.SetSite(site.Lon, site.Lat, overwrite);
    }
    if (instrument) {
        Header.SetString("TELESCOP", site.Telescope, overwrite);
        Header.SetFloat("DIAMETER", site.Diameter, overwrite);
        Header.SetFloat("FOCALLEN", site.Focal, overwrite);
        Header.SetString("INSTRUME", site.Camera, overwrite);
    }
}

} // namespace ov

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"

namespace ov {

void TAImage::AddObservatoryKeys()
{
    const TFileOptions& files = GlobalOptions.Files;
    const TObservatoryOptions& site = GlobalOptions.Observatory;
    const bool overwrite = !files.DontOverwriteKeys;
    if (files.AddObsKeysOnImport) {
        Header.SetString("ORIGIN", site.Origin, overwrite);
        Header.SetString("OBSERVER", site.Observer, overwrite);
        Header.SetSite(site.Lon, site.Lat, overwrite);
    }
    if (files.AddInsKeysOnImport) {
        Header.SetString("TELESCOP", site.Telescope, overwrite);
        Header.SetFloat("DIAMETER", site.Diameter, overwrite);
        Header.SetFloat("FOCALLEN", site.Focal, overwrite);
        Header.SetString("INSTRUME", site.Camera, overwrite);
    }
}

} // namespace ov

#pragma once

#include "base/options/OptionsField.h"

#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section ObservatoryOptions of the options file, one row per field in key order.
#define OV_OBSERVATORY_OPTIONS_FIELDS(FIELD)                                                                 \
    FIELD(std::string, Origin, "")                                                                           \
    FIELD(std::string, Observer, "")                                                                         \
    FIELD(std::string, Telescope, "")                                                                        \
    FIELD(std::string, Camera, "")                                                                           \
    FIELD(double, Lon, -10.0)                                                                                \
    FIELD(double, Lat, 45.0)                                                                                 \
    FIELD(double, Diameter, 300.0)                                                                           \
    FIELD(double, Focal, 1800.0)                                                                             \
    FIELD(double, CCDFieldX, 20.0)                                                                           \
    FIELD(double, CCDFieldY, 15.0)                                                                           \
    FIELD(double, CCDScaleX, 2.0)                                                                            \
    FIELD(double, CCDScaleY, 2.0)                                                                            \
    FIELD(double, CCDAngle, 0.0)                                                                             \
    FIELD(double, SNGain, 3.5)                                                                               \
    FIELD(double, SNReadout, 0.0)                                                                            \
    FIELD(double, SNDarkCurrent, 0.0)                                                                        \
    FIELD(std::string, MPCReport, DefaultMPCHeader())                                                        \
    FIELD(std::string, MPCReportAdes, DefaultADESHeader())                                                   \
    FIELD(bool, FormatADES, true)                                                                            \
    FIELD(bool, UseCoordinatesParallax, false)

// The observing site and its instrument, written into the headers of imported and saved images, and the
// header templates of astrometric reports. Observatory files hold one such section of their own.
class TObservatoryOptions
{
public:
    static constexpr std::string_view ClassName = "TObservatoryOptions";
    OV_OBSERVATORY_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TObservatoryOptions>> Fields();

    // True while Lon and Lat hold exactly the constructor's -10 and 45: the
    // user has not given the site yet.
    bool IsDefaultSite() const;
    // Origin, or when it is empty the coordinates: "45.000 N  10.000 W"
    // (latitude first, each number right-aligned in six characters; 0 counts
    // as north and east).
    std::string SiteText() const;

    // The report header templates in one-line form; "%DATE" in the last line
    // is replaced when a report is made.
    static std::string DefaultMPCHeader();
    static std::string DefaultADESHeader();
};

} // namespace ov

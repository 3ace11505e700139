#pragma once

// The keywords a captured, stacked or resampled frame receives about its
// observation (the writers are TFitsStrings methods), and the small angle and
// time texts they use.
//
// Every text format adds half a unit of its last digit to the magnitude and
// then truncates each field, so a value that rounds up carries into the next
// field by itself; each field has at least two digits and "." is the decimal
// separator whatever the C locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// "+" or "-", then degrees, minutes, seconds and milliseconds of arc:
// -0.5 -> "-00 30 00.000", 120.25 -> "+120 15 00.000".
std::string FormatSexagesimalDeg(double degrees);

// Right ascension given in degrees as hours "hh mm ss.s"; a value that
// reaches 24 hours after the half unit wraps to 0 (359.9999 -> "00 00 00.0").
std::string FormatRaHMS(double raDegrees);

// "+dd mm ss" or "-dd mm ss", whole arcseconds.
std::string FormatDecDMS(double decDegrees);

// Right ascension given in hours as "hh:mm:ss.s"; it wraps only when the
// value exceeds 24 hours after the half unit, so exactly 24 shows
// "24:00:00.0".
std::string FormatRaColons(double raHours);

// "+dd:mm:ss" or "-dd:mm:ss", whole arcseconds.
std::string FormatDecColons(double decDegrees);

// Every ":" replaced by a blank.
std::string ColonsToBlanks(std::string_view text);

// A duration appended to a comment: empty below 160 s, " 3'" in minutes up to
// an hour, " 1h 1'" beyond (minutes rounded from 30 s up).
std::string FormatDurationSuffix(int32_t seconds);

// Scales the pixel size by the binning a camera's readout-mode text names:
// "HIRES FAST" doubles Y, "LOWRES..." doubles both, and texts such as "2 x 2"
// or "3x1" (digit in character 1, then in character 3 or else 5) multiply X
// and Y by their factors. Case and surrounding blanks do not matter; any other
// text leaves both unchanged.
void ReadoutModeBinning(std::string_view readoutText, double& x, double& y);

// What the camera knows about one captured frame, for
// TFitsStrings::SetExposureInfo. The defaults write no card.
struct TExposureInfo
{
    double Exposure = -1.0;          // seconds; below 0: no EXPTIME
    double SensorTemperature = 99.0; // Celsius; 90 or more: none
    double RaHours = -1.0;           // below 0: no pointing cards
    double DecDegrees = 0.0;
    double Longitude = 999.0; // site, degrees
    double Latitude = 999.0;
    double PixelWidth = 0.0; // unbinned pixel size
    double PixelHeight = 0.0;
    double LocalStart = 0.0; // date-time; 0: no date cards
    double UtStart = 0.0;    // date-time
    std::string ObjectName;
    std::string FilterName;
    std::string CommentText;
    std::string ReadoutText; // readout mode, scales the pixel size
    bool WriteTemperature = false;
    bool WritePixelSize = false;
    bool WriteSite = false;
    double ShutterDelay = 0.0;        // seconds from the start time to the open shutter
    double AmbientTemperature = 99.0; // 90 or more: none
    int32_t FocuserPosition = -1;     // 0 or less: none
    double Gain = 0.0;                // 0 or less: no GAIN and OFFSET
    double Offset = 0.0;
};

} // namespace ov

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// Marks a star-search parameter as not given (it takes its default) and a
// star's background as not measured.
inline constexpr double kStarNotGiven = -998877.0;

// One star wherever the program handles stars: found in an image, measured
// by aperture photometry, projected from a catalogue, a guide or focus star,
// a reference of an astrometric or photometric fit. A plain record, copied
// whole; star lists hold it contiguously.
struct TStarItem
{
    int32_t X = 0; // column of the peak pixel (the detection position)
    int32_t Y = 0; // row of the peak pixel
    int32_t Serial = 0;
    float FWHM = 0.0f; // pixels
    float SN = 0.0f;
    float Background = 0.0f; // sky per pixel, ADU; kStarNotGiven: not measured
    float BV = 99.0f;        // 99: no colour index
    float EPos = -1.0f;      // astrometric residual, arcseconds; -1: none
    float EMag = -1.0f;      // -1: none
    float Xc = 0.0f;         // sub-pixel centroid
    float Yc = 0.0f;
    float PSNR = 0.0f;      // peak signal-to-noise, dB
    float Roundness = 1.0f; // smaller over larger half-height width, 0.1..1
    double RA = 0.0;        // degrees
    double Dec = 0.0;
    // Background-subtracted aperture signal (a score in detection and
    // catalogue lists); negative marks the record as deleted for Pack.
    double Flux = 0.0;
    double GrossSum = 0.0; // aperture sum before the background is taken off
    double Mag = 0.0;
    double JD = 0.0; // of the image the star was measured in
    // At most 31 Latin-1 characters and a zero terminator.
    char Name[32] = {};
    bool AstroRef = false;
    bool PhotoRef = false;
    bool HasRADec = false;
    bool HasMag = false;
    bool Selected = false;
    bool Highlighted = false;
    uint8_t Aperture = 0; // diameter, pixels
    uint8_t Gap = 0;      // between the aperture and the background ring
    uint8_t Ring = 0;     // width of the background ring

    // Every field as a new star at (Column, Row) with the given aperture,
    // gap, ring (each kept within 0..255) and background.
    void Init(int32_t column, int32_t row, int32_t aperture, int32_t gap, int32_t ring, double background);

    void ClearName() { Name[0] = 0; }
    // The first byte is not 0 and a terminator lies within the 32 bytes.
    bool HasName() const;
    // The name in UTF-8; empty when HasName is false.
    std::string GetName() const;
    // Stores the first 31 characters of the UTF-8 Text, each above 255 as
    // "?"; an empty text clears the name.
    void SetName(std::string_view text);

    // BV below 90.
    bool HasColorIndex() const { return BV < 90.0f; }
    // Moves Xc, Yc by (DX, DY) and X, Y by the rounded offsets.
    void Offset(double dx, double dy);
    // "hh mm ss.sss  +dd mm ss.ss", the magnitude "  %5.3f" for a photometric
    // reference with a magnitude, then three blanks and the quoted name;
    // empty without HasRADec.
    std::string ToText() const;

    // SNMin <= SN <= SNMax, Flux > 0, FluxMin <= Flux <= FluxMax, FWHM < 50,
    // Roundness >= 0.1 and PSNRMin <= PSNR <= PSNRMax.
    bool PassesLimits(double snMin, double snMax, double fluxMin, double fluxMax, double psnrMin,
                      double psnrMax) const;
};

} // namespace ov

#pragma once

#include <cstdint>

namespace ov {

// The next marker of a JPEG stream, found as libjpeg finds it between
// segments: bytes other than 0xFF before it are skipped (libjpeg warns of
// them and still decodes every pixel), as are the 0xFF fill bytes any marker
// may be preceded by and a stuffed 0xFF 0x00. Next gives the stream's next
// byte, or a negative value at its end. Returns the marker's code (the byte
// after its 0xFF), or -1 when the stream ends first.
template <typename TNextByte> int32_t NextJpegMarker(TNextByte&& next)
{
    for (;;) {
        int32_t c = next();
        while (c >= 0 && c != 0xFF)
            c = next();
        while (c == 0xFF)
            c = next();
        if (c < 0) return -1;
        if (c != 0) return c;
    }
}

// The markers that stand alone, without a length: TEM and the restarts.
inline bool JpegMarkerStandsAlone(int32_t marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

} // namespace ov

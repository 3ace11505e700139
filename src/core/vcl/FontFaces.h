#pragma once

#include <string>
#include <string_view>

namespace ov::vcl {

// The windows ask for faces by name ("Calibri", "Arial"); a system without
// them hands out a stand-in. A metric-compatible stand-in (Carlito for
// Calibri, Liberation Sans for Arial) lays text out as the named face does,
// so it counts as that face; any other fallback does not.

// Resolved is Requested itself or its metric-compatible stand-in (names as
// the font list spells them).
bool IsFaceFor(std::string_view requested, std::string_view resolved);

// The family the service's system gives for Name when that is Name's face,
// else "".
std::string InstalledFace(const std::string& name);

// The system gives Name's face when asked for Name.
bool FontFaceInstalled(const std::string& name);

} // namespace ov::vcl

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// A typed deep-sky designation turned into a position: what the go-to
// dialog, the mount and target windows, the annotations and scripts look
// objects up with.
//
//   double ra, dec, mag;
//   int32_t item, kind;
//   if (FindDeepSkyObject("M 31", ra, dec, mag, item, kind)) Goto(ra, dec);

// True when the text's leading letters (of its first six characters,
// trimmed, in any case) name a list: N, NGC, I, IC, M, MESS, U, UGC, PGC,
// LEDA, SH, ABE, ACO, PK or PN. "ABELL 21" is not one.
bool IsDeepSkyDesignation(std::string_view text);

// The object of a designation: M1..M110, NGC/IC n with a suffix ("NGC
// 224A"), UGC n, PGC or LEDA n, SH2-n (also "SH 2-n", "SH2 n"), ABE n (Abell
// planetary nebulae), ACO n, PK lll+bb.c and PN lll.l+bb.b. RA and Dec in
// degrees, the magnitude (99 when unknown), the deep-sky provider's item
// number (-1 when it has none) and the kind (-1 when unknown). NGC and IC
// come from the source UseProgramNGCTable names. Not found: RA 0, Dec 0,
// magnitude 99.
bool FindDeepSkyObject(std::string_view text, double& ra, double& dec, double& mag, int32_t& itemNumber,
                       int32_t& kind);

// Where the NGC and IC objects come from, for the lookup and the atlas's
// deep-sky provider alike: the program's table "orvetic6.dat" when
// TAtlasOptions::OrveticaNGC is on, and also when the OpenNGC file is absent
// (the user's own download) while the table is there; else the OpenNGC file
// (one that cannot be read reports its error there).
bool UseProgramNGCTable();

// What the user is told where the NGC-IC source is chosen and in the atlas
// when the choice is "OpenNGC" (ProgramTableChosen false) but its file is
// absent, so that the program's table answers: "OpenNGC not installed:
// Orvetica 7/8 in use" (untranslated). Empty when the chosen source is the
// one in use.
std::string NGCTableInUseNote(bool programTableChosen);

} // namespace ov

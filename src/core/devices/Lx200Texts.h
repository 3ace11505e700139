#pragma once

#include <string>
#include <string_view>

namespace ov {

// The LX200 coordinate texts. Replies are taken as bytes, one a character,
// as they came from the port (a mount may send 0xDF for the degree sign).

// The target commands ":Sr …#:Sd …#" in high or low precision.
std::string FormatLx200Goto(double ra, double dec, bool high);
// ":Sr HH:MM.T#:Sd sDD*MM#", rounded to the tenth of a minute and the arcminute.
std::string FormatLx200GotoLow(double ra, double dec);
// ":Sr HH:MM:SS#:Sd sDD*MM:SS#", rounded to the second and the arcsecond.
std::string FormatLx200GotoHigh(double ra, double dec);

// The reply to ":GR#:GD#": more than 13 characters, high precision when the
// 8th is a digit. Both values 0 first; on false they may hold partial values.
// Separators out of place, minutes or seconds of 60 or more, or a position
// outside 0 <= RA < 24 h, |Dec| <= 90 make it false (with both values 0).
bool ParseLx200RaDec(std::string_view reply, double& ra, double& dec);
// HH:MM.T#sDD*MM#
bool ParseLx200RaDecLow(std::string_view reply, double& ra, double& dec);
// HH:MM:SS#sDD*MM:SS#
bool ParseLx200RaDecHigh(std::string_view reply, double& ra, double& dec);
// The reply to ":GA#:GZ#": sDD*MM#DDD*MM# or sDD*MM:SS#DDD*MM:SS#.
bool ParseLx200AltAz(std::string_view reply, double& az, double& alt);

} // namespace ov

#pragma once

#include "base/geometry/TAlignMatrix.h"
#include "dialogs/WeakDocument.h"
#include "imaging/Trichromy.h"

#include <array>
#include <cstdint>
#include <string>

namespace ov {

class TAImage;
class TAstroDocument;

// How a channel image is laid onto the reference.
enum class TChannelAlign : uint8_t
{
    None,
    Manual,
    Automatic
};

// The manual alignment buttons: a shift (Tag mod 4: 0 left, 1 right, 2 up,
// 3 down), a turn or a zoom, by the step s = ±1 x the modifier factor.
enum class TAlignStep : uint8_t
{
    Shift,
    Rotate,
    Zoom
};

// The alignment matrices the manual steps change, shared by the trichromy
// and the LRGB dialogs. Reference: the larger side that sets the angle and
// zoom steps; Width, Height: the channel image the step turns about.
void StepAlignMatrix(TAlignMatrix& matrix, TAlignStep step, int32_t tag, double s, int32_t referenceSide,
                     int32_t width, int32_t height);

// The trichromy dialog's model without its window: three grey channel
// documents (cyan, magenta and yellow in CMY mode), the channel matrix, the
// white balance and bias choices, the red and blue alignment onto the green
// channel and the composition. One for the run (TrichromyModel()).
class TTrichromyModel
{
public:
    // Scale algorithms (CBWBAlgorithm) and bias algorithms (CBBiasAlgorithm).
    static constexpr int32_t kAlgorithmNone = 4;
    static constexpr int32_t kAlgorithmUser = 5;

    TWeakDocument Red, Green, Blue;
    TAlignMatrix RedMatrix, BlueMatrix;
    bool CMYMode = false;
    // The nine edits, rows R', G', B'.
    TColorMatrix Matrix = TColorMatrix::Identity();
    int32_t WBAlgorithm = kAlgorithmNone;
    int32_t BiasAlgorithm = kAlgorithmNone;
    // The multiplier and bias edits.
    std::array<float, 3> Multipliers{1.0f, 1.0f, 1.0f};
    std::array<float, 3> Biases{0.0f, 0.0f, 0.0f};
    TChannelAlign Align = TChannelAlign::None;

    // Green, else red, else blue.
    TAstroDocument* ReferenceDocument() const;
    bool HasAllChannels() const;
    // Slot 1 red, 2 green, 3 blue.
    void SetChannel(int32_t tag, TAstroDocument* document);
    void ClearChannels();

    // The channels found among the open images when none is set: the set of
    // Active's name, else the best match of each letter, without doubles.
    void AssignChannels(TAstroDocument* active);

    // "None": both matrices back to the identity.
    void SetAlign(TChannelAlign align);
    // "Automatic": each of red and blue found against green (210 %, with the
    // centroid fallback), both identity when either fails, then inverted so
    // that they carry channel coordinates onto the green geometry. False
    // without all three channels.
    bool AutoAlign();
    // A manual button (Tag > 3: the blue channel) with the step factor;
    // nothing without all three channels.
    void ManualStep(TAlignStep step, int32_t tag, double factor);

    // The composite into Dest (the reference's size, colour): matrix or CMY,
    // alignment, white balance with all three channels (the computed values
    // then in Multipliers and Biases unless the algorithm is the user's),
    // and with AutoLevels the display levels from the green (else red, blue)
    // channel.
    void ComposeInto(TAImage& dest, bool autoLevels = false);
    // "1 0 0  0 1 0  0 0 1  5 -1 -1 -1  5 -1 -1 -1" for the identity with
    // neither balance.
    std::string GetSettingsText() const;
    // A channel's document closes: alignment none, the channel cleared.
    void DocumentClosed(const TAstroDocument* document);
    // The last user-defined multipliers and biases, read from the options
    // when the dialog is made.
    std::array<float, 3> UserMul{1.0f, 1.0f, 1.0f};
    std::array<float, 3> UserBias{0.0f, 0.0f, 0.0f};
    void ReadUserValues();
    // Typing a multiplier or bias: the algorithm becomes "User defined" and
    // the typed values the user's.
    void UserMultipliersTyped();
    void UserBiasesTyped();
    // OK: the user-defined values of the chosen algorithms go to the options.
    void StoreUserValues() const;
};

TTrichromyModel& TrichromyModel();
void ResetTrichromyModel();

// The black and white display levels automatic composition gives from a
// channel's main plane: black = max(q25 - 1.5 (q50 - q25), p0.1), white =
// p99.6.
void ChannelDisplayLevels(const TAImage& channel, float& black, float& white);

} // namespace ov

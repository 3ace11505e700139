#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The shared small prompts as commands reach them without windows: a set-up
// record in, OK (true, with the answers) or Cancel (false) out. The window
// layer installs the real prompts through vcl::TFormFactory<IAskPrompts>;
// each remembers the answers last accepted under a caption as its dialog
// does. Without them (no display) every prompt answers Cancel.
//
//   TAskOneSetup ask{.Caption = "Radius ?", .Minimum = 1, .Maximum = 49, .Start = 3};
//   double radius = 0;
//   if (!AskPrompts().AskOne(ask, radius)) return;

// One number.
struct TAskOneSetup
{
    std::string Caption{};
    // Shown after the edit (a unit).
    std::string Label{};
    double Minimum = 0;
    double Maximum = 0;
    double Start = 0;
    double Step = 1;
    // Otherwise integers only.
    bool RealAllowed = false;
    // Start from the value last accepted under the caption.
    bool Remember = true;
    // Above 0: the help button shows this topic.
    int32_t HelpContext = 0;
    // Shown after the caption in brackets for this showing only; never part
    // of what the answer is remembered under.
    std::string Context{};
};

// Two numbers, or a number and a check box.
struct TAskTwoSetup
{
    std::string Caption{};
    double Minimum1 = 0, Maximum1 = 0, Start1 = 0, Step1 = 1;
    double Minimum2 = 0, Maximum2 = 0, Start2 = 0, Step2 = 1;
    bool RealAllowed1 = false;
    bool RealAllowed2 = false;
    bool Remember = true;
    int32_t HelpContext = 0;
    // The second value is a check box captioned CheckBoxCaption, checked
    // when Start2 is over 0.5; its answer is 1 or 0.
    bool CheckBox = false;
    std::string CheckBoxCaption{};
};

// Two to six numbers in a row.
struct TAskManyField
{
    double Start = 0;
    double Minimum = 0;
    double Maximum = 0;
    double Step = 1;
    bool Integer = true;
};

struct TAskManySetup
{
    std::string Caption{};
    std::vector<TAskManyField> Fields{};
    bool Remember = true;
    // The angle-and-centre prompt: three fields (angle, centre x, centre y,
    // already placed at the image centre where asked), the first narrower,
    // and Hint (when not empty) shown under them.
    bool AngleCentre = false;
    std::string Hint{};
};

// A line of text.
struct TAskStringSetup
{
    std::string Caption{};
    std::string Start{};
    bool Remember = true;
    // OK only for a text that reads as a right ascension and declination.
    bool CoordinateCheck = false;
};

class IAskPrompts
{
public:
    virtual ~IAskPrompts() = default;

    virtual bool AskOne(const TAskOneSetup& setup, double& value) = 0;
    virtual bool AskTwo(const TAskTwoSetup& setup, double& value1, double& value2) = 0;
    // Values gets one answer per field.
    virtual bool AskMany(const TAskManySetup& setup, std::vector<double>& values) = 0;
    virtual bool AskString(const TAskStringSetup& setup, std::string& text) = 0;
};

// The installed prompts, or ones that answer Cancel.
IAskPrompts& AskPrompts();

} // namespace ov

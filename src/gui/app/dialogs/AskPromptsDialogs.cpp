/*
 * Answers the core's requests for numbers or text by running modal dialogs. Each request fetches
 * its dialog, loads it from the setup struct, shows it, and copies the result out only when it
 * closed with mrOk. A false return therefore means no dialog, an unsupported request or no OK, and
 * the caller's output variables keep their old contents. The class holds no state of its own, so
 * everything a prompt needs must be set before ShowModal.
 */
#include "app/dialogs/AskPromptsDialogs.h"

#include "app/dialogs/TAskManyf.h"
#include "devicewindows/TAskStr.h"
#include "dialogs/TAsk2f.h"
#include "tools/TAsk1f.h"
#include "ui/AskPrompts.h"
#include "vcl/FormFactory.h"

#include <array>
#include <memory>

namespace ov {

namespace {

class TDialogAskPrompts : public IAskPrompts
{
public:
    bool AskOne(const TAskOneSetup& s, double& value) override
    {
        TAsk1f* ask = Ask1f();
        if (ask == nullptr) return false;
        ask->Setup(s.Caption, s.Label, s.Minimum, s.Maximum, s.Start, s.Step, s.RealAllowed, s.Remember,
                   s.HelpContext);
        if (!s.Context.empty()) ask->SetContext(s.Context);
        if (ask->ShowModal() != vcl::mrOk) return false;
        value = ask->Value;
        return true;
    }

    bool AskTwo(const TAskTwoSetup& s, double& value1, double& value2) override
    {
        TAsk2f* ask = Ask2f();
        if (ask == nullptr) return false;
        ask->Setup(s.Caption, s.Minimum1, s.Maximum1, s.Start1, s.Step1, s.Minimum2, s.Maximum2, s.Start2,
                   s.Step2, s.RealAllowed1, s.RealAllowed2, s.Remember, s.HelpContext);
        if (s.CheckBox) ask->SetCheckBoxMode(s.CheckBoxCaption);
        if (ask->ShowModal() != vcl::mrOk) return false;
        value1 = ask->Value1;
        value2 = ask->Value2;
        return true;
    }

    bool AskMany(const TAskManySetup& s, std::vector<double>& values) override
    {
        TAskManyf* ask = AskManyf();
        const auto count = static_cast<int32_t>(s.Fields.size());
        // Two to six fields are accepted. The upper bound matches the six-element array in
        // ReadMany, which would be overrun by a larger count.
        if (ask == nullptr || count < 2 || count > 6) return false;
        // The caption first: the remembered values are those of the caption.
        ask->SetText(QString::fromStdString(s.Caption));
        // This layout passes on just the start values, not the fields' ranges, steps or integer
        // flags. With any count but three the flag has no effect and the general path below runs.
        if (s.AngleCentre && count == 3) {
            ask->SetupAngleCentre(nullptr, s.Fields[0].Start, s.Fields[1].Start, s.Fields[2].Start,
                                  s.Remember, s.Hint);
            return ReadMany(*ask, count, values);
        }
        for (int32_t i = 0; i < count; ++i) {
            const TAskManyField& f = s.Fields[static_cast<size_t>(i)];
            // The dialog numbers its fields from 1, so Fields[0] goes to field 1.
            ask->SetField(i + 1, f.Start, f.Minimum, f.Maximum, f.Step, f.Integer, s.Remember);
        }
        ask->SetFieldCount(count);
        return ReadMany(*ask, count, values);
    }

    // Shows the prepared prompt; on OK its first Count values.
    static bool ReadMany(TAskManyf& ask, int32_t count, std::vector<double>& values)
    {
        if (ask.ShowModal() != vcl::mrOk) return false;
        std::array<double, 6> v{};
        // Six values are always fetched; with a count of 3, v[0] to v[2] replace whatever the
        // caller's vector held.
        ask.GetValues6(v[0], v[1], v[2], v[3], v[4], v[5]);
        values.assign(v.begin(), v.begin() + count);
        return true;
    }

    bool AskString(const TAskStringSetup& s, std::string& text) override
    {
        TAskStr* ask = AskStr();
        if (ask == nullptr) return false;
        ask->Setup(s.Caption, s.Start, s.Remember);
        if (s.CoordinateCheck) ask->EnableCoordinateCheck();
        if (ask->ShowModal() != vcl::mrOk) return false;
        text = ask->Text;
        return true;
    }
};

} // namespace

void InstallAskPrompts()
{
    vcl::TFormFactory<IAskPrompts>::Install([] { return std::make_unique<TDialogAskPrompts>(); });
}

} // namespace ov

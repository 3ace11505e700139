#pragma once

#include "dialogs/LiveFilterForm.h"
#include "dialogs/WaveletEngine.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The à-trous wavelet dialog ("Wavelet"): the noise threshold of each of the
// four levels, then each level's gain, then the opacity, all in percent.
class TFormWavelet : public TLiveFilterForm
{
public:
    explicit TFormWavelet(QWidget* parent = nullptr);

    vcl::TLabel LabNoise1{&GroupBox1};
    TMXTrack TbNoise1{&GroupBox1};
    TNumEdit EdNoise1{&GroupBox1};
    vcl::TLabel LabNoise2{&GroupBox1};
    TMXTrack TbNoise2{&GroupBox1};
    TNumEdit EdNoise2{&GroupBox1};
    vcl::TLabel LabNoise3{&GroupBox1};
    TMXTrack TbNoise3{&GroupBox1};
    TNumEdit EdNoise3{&GroupBox1};
    vcl::TLabel LabNoise4{&GroupBox1};
    TMXTrack TbNoise4{&GroupBox1};
    TNumEdit EdNoise4{&GroupBox1};
    vcl::TLabel LabGain1{&GroupBox1};
    TMXTrack TbGain1{&GroupBox1};
    TNumEdit EdGain1{&GroupBox1};
    vcl::TLabel LabGain2{&GroupBox1};
    TMXTrack TbGain2{&GroupBox1};
    TNumEdit EdGain2{&GroupBox1};
    vcl::TLabel LabGain3{&GroupBox1};
    TMXTrack TbGain3{&GroupBox1};
    TNumEdit EdGain3{&GroupBox1};
    vcl::TLabel LabGain4{&GroupBox1};
    TMXTrack TbGain4{&GroupBox1};
    TNumEdit EdGain4{&GroupBox1};
    vcl::TLabel LabTransp{&GroupBox1};
    TMXTrack TbTransp{&GroupBox1};
    TNumEdit EdTransp{&GroupBox1};

    TWaveletEngine Engine{this, *this};
};

} // namespace ov

#include "effects/tuningPresets.h"

namespace {

constexpr TuningPreset kCeruleanDreams[] = {
    {"uIterations", PresetSetter::Float, {100.0f}},
    {"uNoiseFreq1", PresetSetter::Float, {3.0f}},
    {"uNoiseFreq2", PresetSetter::Float, {6.2f}},
    {"uNoiseFreq3", PresetSetter::Float, {1.2f}},
    {"uNoiseFreq4", PresetSetter::Float, {6.0f}},
    {"uNoiseTimeScale", PresetSetter::Float, {0.5f}},
    {"uTunnelRadius", PresetSetter::Float, {0.15f}},
    {"uTunnelMin", PresetSetter::Float, {0.01f}},
    {"uTimeDepthSpeed", PresetSetter::Float, {1.0f}},
    {"uRotationSpeed", PresetSetter::Float, {1.1f}},
    {"uRotationPhaseY", PresetSetter::Float, {11.0f}},
    {"uRotationPhaseZ", PresetSetter::Float, {33.0f}},
    {"uBubbleTimeScale", PresetSetter::Float, {0.3f}},
    {"uBubbleRadius", PresetSetter::Float, {0.2f}},
    {"uBubbleMin", PresetSetter::Float, {0.02f}},
    {"uOctaveStart", PresetSetter::Float, {3.0f}},
    {"uOctaveEnd", PresetSetter::Float, {50.0f}},
    {"uOctaveGrowth", PresetSetter::Float, {2.0f}},
    {"uWarpAmount", PresetSetter::Float, {0.8f}},
    {"uRadialRadius", PresetSetter::Float, {2.5f}},
    {"uRadialNegativeWeight", PresetSetter::Float, {0.1f}},
    {"uStepBase", PresetSetter::Float, {0.015f}},
    {"uStepDivisor", PresetSetter::Float, {3.0f}},
    {"uSafeStepMin", PresetSetter::Float, {0.02f}},
    {"uColorBandScale", PresetSetter::Float, {0.5f}},
    {"uColorPhase", PresetSetter::Vec4, {3.0f, 2.0f, 1.0f, 0.0f}},
    {"uColorPhaseScale", PresetSetter::Float, {0.4f}},
    {"uHighlightColor", PresetSetter::Vec4, {3.0f, 2.0f, 1.0f, 0.0f}},
    {"uTunnelGlow", PresetSetter::Float, {0.1f}},
    {"uBubbleGlow", PresetSetter::Float, {0.4f}},
    {"uExposure", PresetSetter::Float, {4000000.0f}},
};

constexpr TuningPreset kCables[] = {
    {"uCableCount", PresetSetter::Int, {}, 23},
    {"uMaxSteps", PresetSetter::Int, {}, 128},
    {"uTransitionDelay", PresetSetter::Float, {3.0f}},
    {"uTransitionPeriod", PresetSetter::Float, {4.0f}},
    {"uTransitionAmount", PresetSetter::Float, {1.0f}},
    {"uTwistSpeed", PresetSetter::Float, {0.35f}},
    {"uYRepeat", PresetSetter::Float, {2.0f}},
    {"uAngleMultiplier", PresetSetter::Float, {4.0f}},
    {"uCableRadius", PresetSetter::Float, {3.0f}},
    {"uCableThickness", PresetSetter::Float, {0.06f}},
    {"uRadiusBase", PresetSetter::Float, {0.5f}},
    {"uRadiusVariance", PresetSetter::Float, {0.25f}},
    {"uPulseAmount", PresetSetter::Float, {0.2f}},
    {"uMarchScale", PresetSetter::Float, {0.5f}},
    {"uMaxDistance", PresetSetter::Float, {25.0f}},
    {"uCameraDistance", PresetSetter::Float, {8.5f}},
    {"uFocalLength", PresetSetter::Float, {1.5f}},
    {"uWarmColor", PresetSetter::Vec3, {1.0f, 0.5f, 0.2f}},
    {"uCoolColor", PresetSetter::Vec3, {0.2f, 0.6f, 1.0f}},
    {"uCoolIntensity", PresetSetter::Float, {2.5f}},
    {"uAccentColor", PresetSetter::Vec3, {10.0f, 0.0f, 0.0f}},
    {"uAccentPower", PresetSetter::Float, {10.0f}},
    {"uDiffusePower", PresetSetter::Float, {3.0f}},
    {"uSpecularPower", PresetSetter::Float, {20.0f}},
    {"uSpecularIntensity", PresetSetter::Float, {2.5f}},
    {"uAoStrength", PresetSetter::Float, {30.0f}},
    {"uAoIntensity", PresetSetter::Float, {0.5f}},
    {"uFogDensity", PresetSetter::Float, {0.01f}},
    {"uGamma", PresetSetter::Float, {0.454545f}},
};

constexpr TuningPreset kBlueMass[] = {
    {"uMaxSteps", PresetSetter::Int, {}, 100},
    {"uMaxDistance", PresetSetter::Float, {100.0f}},
    {"uSurfaceDistance", PresetSetter::Float, {0.01f}},
    {"uTwistAmount", PresetSetter::Float, {0.1f}},
    {"uFlowSpeed", PresetSetter::Float, {0.1f}},
    {"uYOffset", PresetSetter::Float, {0.3f}},
    {"uGyroidScale1", PresetSetter::Float, {5.23f}},
    {"uGyroidScale2", PresetSetter::Float, {10.76f}},
    {"uGyroidThickness", PresetSetter::Float, {0.03f}},
    {"uGyroidBias1", PresetSetter::Float, {1.4f}},
    {"uGyroidBias2", PresetSetter::Float, {0.3f}},
    {"uSubtractStrength", PresetSetter::Float, {1.5f}},
    {"uDistanceScale", PresetSetter::Float, {0.95f}},
    {"uNormalEpsilon", PresetSetter::Float, {0.02f}},
    {"uCameraOrbitSpeed", PresetSetter::Float, {0.1f}},
    {"uCameraPitchAmount", PresetSetter::Float, {1.0f}},
    {"uCameraRollOffset", PresetSetter::Float, {0.0f}},
    {"uCameraDistance", PresetSetter::Float, {-0.03f}},
    {"uFocalLength", PresetSetter::Float, {0.8f}},
    {"uBackgroundIntensity", PresetSetter::Float, {2.0f}},
    {"uFlameFrequency1", PresetSetter::Float, {10.0f}},
    {"uFlameFrequency2", PresetSetter::Float, {7.0f}},
    {"uFlameFrequency3", PresetSetter::Float, {6.0f}},
    {"uFogNear", PresetSetter::Float, {0.0f}},
    {"uFogFar", PresetSetter::Float, {7.0f}},
    {"uSurfaceContrast", PresetSetter::Float, {2.0f}},
    {"uMaskWidth", PresetSetter::Float, {0.1f}},
    {"uCrackBaseWidth", PresetSetter::Float, {-0.02f}},
    {"uCrackNormalWidth", PresetSetter::Float, {0.04f}},
    {"uCrackScale1", PresetSetter::Float, {5.76f}},
    {"uCrackScale2", PresetSetter::Float, {4.76f}},
    {"uCrackSpeed1", PresetSetter::Float, {0.1f}},
    {"uCrackSpeed2", PresetSetter::Float, {0.05f}},
    {"uCrackIntensity", PresetSetter::Float, {20.0f}},
    {"uCrackPulse", PresetSetter::Float, {3.0f}},
    {"uGlowScale", PresetSetter::Float, {3.76f}},
    {"uGlowSpeed", PresetSetter::Float, {1.0f}},
    {"uHeightGlowDepth", PresetSetter::Float, {2.0f}},
    {"uBlueColor", PresetSetter::Vec3, {0.1f, 0.4f, 1.0f}},
    {"uHeightColor", PresetSetter::Vec3, {0.1f, 0.4f, 1.0f}},
};

}  // namespace

std::span<const TuningPreset> tuningPresetsFor(std::string_view type)
{
    if (type == "ceruleandreams")
        return kCeruleanDreams;
    if (type == "cables")
        return kCables;
    if (type == "bluemass")
        return kBlueMass;
    return {};
}

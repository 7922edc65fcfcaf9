#pragma once

#include "gui/analyzer/TwoDRender.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** One level bar of a meter array: it describes itself once per frame as coloured layers
    (TwoDRender), which the array's OpenGL renderer or the bar's own paint draws.

    Marks are positions in the bar's dB range (0 at the bottom, 1 at the top). The range is fixed
    at creation; a new range makes the array create new bars. The array writes the marks on the
    message thread under the bar's lock, which render also takes.
*/
class VuMeterComponent : public juce::Component, public TwoDRender
{
public:
    struct Options
    {
        float dbFrom = -60.0f, dbTo = 12.0f;
        bool flatDesign = true;
        bool clipIndicatorEnabled = false;
        bool hangsFromZero = false;
        bool openGLActive = false;
    };

    VuMeterComponent (const juce::String& name, const Options& options);

    /** Sets level and hold (linear, or dB with inDecibels); an unchanged pair does nothing.
        Levels of 0 or NaN put their mark off the scale. */
    void setLevel (bool inDecibels, float level, float hold);

    /** Sets the RMS mark from a level in dB; returns whether it moved. Repaints unless drawn by
        OpenGL. */
    bool setRmsDb (float rmsDb);

    /** The RMS marker is a circle instead of a diamond (the RMS referenced to a sine). */
    void setSineReferenced (bool isSineReferenced);

    /** While set, the bar is drawn by the array's renderer and asks for no repaints. */
    void setOpenGLActive (bool isActive);

    /** The position of a level in dB in this bar's range. */
    float positionOf (double decibels) const noexcept;

    const juce::String& getBarName() const noexcept { return barName; }
    float getLevelPosition() const noexcept { return levelPosition; }
    float getHoldPosition() const noexcept { return holdPosition; }
    float getRmsPosition() const noexcept { return rmsPosition; }
    float getZeroDbPosition() const noexcept { return zeroDbPosition; }
    float getMinus12DbPosition() const noexcept { return minus12DbPosition; }
    bool isClipped() const noexcept { return clipped; }

    void render (TwoDRender& target) override;
    void paint (juce::Graphics& g) override;

    juce::CriticalSection& getBarLock() noexcept { return barLock; }

    /** What a linear 0 reads as in dB. */
    static constexpr double minusInfinityDb = -99999997952.0;

private:
    void describeBackground (TwoDRender& target, int w, int h);
    void describeRisingLevel (TwoDRender& target, int w, int h);
    void describeHangingLevel (TwoDRender& target, int w, int h);
    void describeHold (TwoDRender& target, int w, int h);
    void describeRms (TwoDRender& target, int w, int h);
    void describeShadowAndOutline (TwoDRender& target, int w, int h);

    juce::Colour zoneColourAt (float position) const;
    float shownLevelPosition() const noexcept;

    static constexpr float offScale = -9999.0f;

    const juce::String barName;
    SkinColourReference background{"FlatDesign_Level_Meter_Background"};
    SkinColourReference green{"FlatDesign_Level_Meter_Green"};
    SkinColourReference yellow{"FlatDesign_Level_Meter_Yellow"};
    SkinColourReference red{"FlatDesign_Level_Meter_Red"};
    SkinColourReference max{"FlatDesign_Level_Meter_Max"};
    SkinColourReference outline{"FlatDesign_Level_Meter_Outline"};
    SkinColourReference saturation{"FlatDesign_Level_Meter_Saturation"};

    const float dbFrom, dbTo, range, top;
    const float zeroDbPosition, minus12DbPosition;

    float levelPosition = offScale, lastLevel = 0.0f;
    float holdPosition = offScale, lastHold = 0.0f;
    float rmsPosition = 0.0f;

    const bool flatDesign, clipIndicatorEnabled, hangsFromZero;
    bool clipped = false;
    bool openGLActive = false;
    bool sineReferenced = false;

    juce::CriticalSection barLock;

    JUCE_DECLARE_NON_COPYABLE (VuMeterComponent)
};

} // namespace VantLib

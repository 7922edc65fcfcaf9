#pragma once

#include "analyzer/AudioLevelAnalyzer.h"
#include "framework/ChannelNamesCallback.h"
#include "gui/analyzer/AutoUpdateRenderer.h"
#include "gui/analyzer/VuMeterComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace VantLib
{

class VuMeterSettings;

/** The level meter: a row of bars (one per measured channel) with an optional dB scale beside
    them and optional channel names below them. The editor's timer feeds it from a level analyser
    (setLevels); the gain-reduction meter feeds its one bar itself (setBarLevel).

    The bars are child components that paint themselves, or, while OpenGL is active, hidden
    components that the renderer draws from the same frame description.

    Optional facilities, all off unless their owner switches them on: a settings object with a
    range menu on right clicks, value labels with the highest peak and RMS since a reset, and a
    sine reference for the RMS reading.

    Message thread, except setNumVuVisible (any thread) and the OpenGL frames. The array's lock
    (the render lock) comes before a bar's lock; the OpenGL frames walk the bars under it.
*/
class VuMeterArrayComponent : public AutoUpdateRenderer,
                              public juce::ChangeListener,
                              public juce::ChangeBroadcaster
{
public:
    VuMeterArrayComponent (bool showChannelNames, int topMargin, int bottomMargin,
                           juce::Colour fallbackColour, bool flatDesign, bool showScale,
                           ChannelNamesCallback* channelNames, bool useOutputNames,
                           bool clipIndicatorEnabled);
    ~VuMeterArrayComponent() override;

    /** Shows count bars (at most maxBars), creating those missing; 0 or less changes nothing.
        Off the message thread the call is posted to it. */
    void setNumVuVisible (int count);

    /** Takes the analyser's levels for the channels it measured (or count bars when it measured
        none). Reads the analyser without a lock. */
    void setLevels (const AudioLevelAnalyzer& analyzer, int channelCount);

    /** Sets one bar's level, RMS in dB and hold; an index outside the bars is ignored. */
    void setBarLevel (int index, bool inDecibels, float level, float rmsDb, float hold);

    /** A new range rebuilds the bars; the same range, or one that is empty or reversed, changes
        nothing. */
    void setDbRange (float newDbFrom, float newDbTo);

    /** The colours of the channel names and of the scale. */
    void setMeterColours (const SkinColourReference& namesColour, const SkinColourReference& newScaleColour);

    /** For bars that hang from the 0 dB line (gain reduction); set before bars exist. */
    void setHangsFromZero (bool shouldHang);

    // Optional facilities
    /** Takes the range and the RMS reference from a settings object and offers its range menu
        on right clicks (null: none). The settings must outlive the array or be unset first. */
    void setSettings (VuMeterSettings* newSettings);

    /** Shows the highest peak and RMS since the last reset above the bars; a click on them asks
        the analyser for a reset. */
    void setShowLabels (bool shouldShow);

    int getNumVisible() const noexcept { return numVisible; }
    int getNumBars() const noexcept { return (int) bars.size(); }
    VuMeterComponent* getBar (int index) const;
    float getDbFrom() const noexcept { return dbFrom; }
    float getDbTo() const noexcept { return dbTo; }
    bool isSineReferenced() const noexcept { return sineReferenced; }
    juce::Colour getLabelColour() const { return labelColour->getColour(); }
    juce::Colour getScaleColour() const { return scaleColour->getColour(); }

    struct ScaleNumber
    {
        float decibels;
        int row; ///< the tick's row, counted from the top of the array
    };

    /** The scale's path and its numbers as drawn (the numbers of the first section). */
    const juce::Path& getScalePath() const noexcept { return scalePath; }
    const std::vector<ScaleNumber>& getScaleNumbers() const noexcept { return scaleNumbers; }

    /** The texts of the value labels (peak, RMS); empty without labels. */
    juce::StringArray getLabelTexts() const;
    juce::Rectangle<int> getLabelArea() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    static constexpr int maxBars = 500;
    static constexpr int labelAreaHeight = 44;

protected:
    void renderMeters (const MeterShaderProgram& shader) override;
    void openGLActiveChanged() override;

private:
    void showBars (int count);
    void rebuildBars();
    void updateScalePath();
    void updateLabels (const AudioLevelAnalyzer& analyzer);
    void applySettings();
    int barsTop() const noexcept;
    juce::String channelNameOf (int index) const;

    std::vector<std::unique_ptr<VuMeterComponent>> bars;
    int numVisible = 0;
    int layoutWidth = 0, layoutHeight = 0; ///< the size the bars were laid out for
    float dbFrom = -60.0f, dbTo = 12.0f;

    const bool showChannelNames;
    const int topMargin, bottomMargin;
    std::unique_ptr<SkinColourReference> labelColour, scaleColour;
    const bool flatDesign, showScale;
    ChannelNamesCallback* const channelNames;
    const bool useOutputNames, clipIndicatorEnabled;
    bool hangsFromZero = false;

    juce::Path scalePath;
    std::vector<ScaleNumber> scaleNumbers;

    VuMeterSettings* settings = nullptr;
    bool sineReferenced = false;

    bool showLabels = false;
    bool maximaResetPending = false;
    std::unique_ptr<juce::Label> peakTitle, rmsTitle, peakValue, rmsValue, resetLabel;

    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;

    JUCE_DECLARE_NON_COPYABLE (VuMeterArrayComponent)
};

} // namespace VantLib

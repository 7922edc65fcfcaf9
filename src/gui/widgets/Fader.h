#pragma once

#include "gui/widgets/FaderBubbleHolder.h"
#include "gui/widgets/FaderScale.h"
#include "shared/NestedTimerAutoStop.h"
#include "skins/SkinColourIds.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace VantLib
{

/** A linear fader: a thumb on a track over a normalised position (0 to 1) with a band of ticks
    and labels beside it, a value bubble shared by all faders, a popup menu of the labelled
    values, fine dragging, wheel steps and a reset to the default. Values, texts and ticks come
    from its FaderScale.

    Listeners see the user's changes grouped into gestures: a drag is one gesture from mouse-down
    to mouse-up; wheel steps, resets and menu choices open one that ends 2000 ms after it began.
    Values from outside (setValue) are refused while the user drags and for 500 ms after a wheel
    step. Starts and ends always come in pairs, also when the fader is destroyed mid-gesture.

    Looks derive from it and replace the paint operations. Message thread only.
*/
class Fader : public juce::Component, public juce::ChangeBroadcaster
{
public:
    struct Options
    {
        bool showName = false;      ///< the owning parameter fader draws the name beside it
        int nameSize = 20;          ///< size of that name area across the fader's side
        bool bubbleInEditor = true; ///< the bubble lives in the enclosing editor, not on the desktop
        bool vertical = true;       ///< 0 at the bottom; else 0 at the left
        bool scaleFirst = true;     ///< the scale left of (or above) the track
        int thumbLength = 39;
        int thumbThickness = -1; ///< 0 or less: the whole track band
        int scaleSize = 31;      ///< 0: no scale
        int borderSize = 5;
        SkinColourReference scaleColour{SkinColourIds::FlatDesign__Fader_Marker};
        float fontHeight = 13.1f;
        bool drawWedge = false;
        SkinColourReference wedgeColour{SkinColourIds::FlatDesign__Fader_Marker};
        int style = 0;      ///< 0 plain, 1 StyleFader, 2 FaderWithDisplay, 3 FaderFlat, 4 RoundKnobFader
        int styleImage = 2; ///< the StyleFader's thumb picture
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void faderValueChanged (Fader*) = 0;
        virtual void faderDragStarted (Fader*) = 0;
        virtual void faderDragEnded (Fader*) = 0;
    };

    struct Marker
    {
        FaderValue value;
        juce::String text;
        juce::Colour colour;
    };

    /** A null scale is a plain FaderScale without ticks. */
    Fader (Options options, std::unique_ptr<FaderScale> scale);
    ~Fader() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Moves the thumb to a value from outside. Refused (false) while the user drags or within
        500 ms of a wheel step, so that the caller tries again later. */
    bool setValue (FaderValue value, bool notify);

    double getPosition() const noexcept { return position; }
    FaderScale& getScale() noexcept { return *scale; }
    const Options& getOptions() const noexcept { return options; }
    bool isDragging() const noexcept { return dragging; }
    bool isGestureOpen() const noexcept { return gestureOpen; }

    enum WhichThumb
    {
        currentThumb = 0,
        referenceThumb = 1
    };

    juce::Rectangle<int> getThumbBounds (int whichThumb = currentThumb) const;

    /** A second, half-transparent thumb at a reference value. */
    void setReferenceValue (FaderValue value);
    void setShowReference (bool shouldShow);

    /** Arrows with a text on the scale band, drawn in key order. */
    void setMarker (int key, const Marker& marker);
    void removeMarker (int key);

    /** The ticks and label glyphs, one path filled in one colour. */
    const juce::Path& getScalePath() const noexcept { return scalePath; }

    /** Runs the callback of a menu of the scale's labels: result r picks label r - 1; 0 (the
        menu was dismissed) or a result past the labels changes nothing. */
    static void popupMenuFinished (int result, Fader* fader);

    bool wheelOnHorizontal = false;
    bool drawMinorTicks = true;

    static constexpr int wheelLockMs = 500;
    static constexpr int gestureGroupMs = 2000;
    static constexpr int bubbleDelayMs = 20;
    static constexpr int bubbleShowMs = 2000;

    /** Closes a gesture of wheel steps, resets and menu choices gestureGroupMs after its first
        change (a drag still under way keeps it open). */
    NestedTimerAutoStop gestureTimer;

    /** Runs for wheelLockMs after a wheel step; setValue refuses values meanwhile. */
    NestedTimerAutoStop wheelLockTimer;

    //==============================================================================
    virtual void paintThumb (juce::Graphics& g, juce::Rectangle<int> thumb);
    virtual void paintTrack (juce::Graphics& g);
    virtual void paintScale (juce::Graphics& g);

    /** Fills the scale path with ticks at the positions and, when drawLabels is set, the label
        texts beside the major ones. */
    virtual void buildScale (const juce::Array<double>& majorPositions, bool drawLabels,
                             const juce::StringArray& labelTexts, const juce::Array<double>& minorPositions,
                             float fontHeight);
    virtual void paintBorder (juce::Graphics& g);
    virtual void paintWedge (juce::Graphics& g);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    /** Geometry along the travel: the component's length and the thumb's free travel (negative
        when the fader is too short for its thumb). */
    int getLength() const noexcept;
    int getTravel() const noexcept;

    /** Pixels from the travel's start for a position (0 when there is no travel). */
    int getPixelOffset (double position) const noexcept;

    /** The thumb centre along the travel, in component pixels. */
    int getThumbCentre (double position) const noexcept;

    /** Across the travel: where the scale band and the track band lie (start, end). */
    juce::Range<int> getScaleBand() const noexcept;
    juce::Range<int> getTrackBand() const noexcept;

    /** A slot 2 pixels wide with rounded ends along the middle of the track band, as far as the
        thumb centre goes (the flat looks' track). */
    void paintTrackSlot (juce::Graphics& g, juce::Colour colour);

    /** The current value as the bubble and the display look show it. */
    juce::String getValueText() const;

    Options options;
    double position = 0.0;
    juce::Path scalePath;

private:
    /** Tells the listeners and the host; false when a listener deleted the fader. */
    [[nodiscard]] bool notifyValueChanged();
    void openGesture();
    void closeGesture();
    void snapToScale();
    void showTickMenu();
    void startBubbleTimer();
    void showValueBubble();
    void placeBubble (juce::BubbleMessageComponent& bubble);
    void paintMarker (juce::Graphics& g, const Marker& marker);
    void addLabel (const juce::String& text, int pixel, juce::Range<int> labelArea, const juce::Font& font);

    /** Calls every listener, the last registered first; false when a listener deleted the fader. */
    template <typename Callback>
    bool callListeners (Callback&& callback);

    double dragStartPosition = 0.0;
    FaderValue referenceValue;
    double referencePosition = -1.0;
    bool showReference = false;
    juce::Point<int> anchor;
    bool fineMode = false;
    bool dragging = false;
    bool gestureOpen = false;
    std::map<int, Marker> markers;
    NestedTimerAutoStop bubbleTimer;
    std::unique_ptr<FaderScale> scale;
    juce::WeakReference<juce::Component> bubbleHost;
    bool bubbleHostIsEditor = false;
    juce::SharedResourcePointer<FaderBubbleHolder> bubbleHolder;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fader)
};

} // namespace VantLib

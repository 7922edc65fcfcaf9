/*
 * Runs the strip along the top of the editor: it lays out the buttons the element flags ask for,
 * paints logo and texts, and passes clicks on to the processor, the preset box or the switcher.
 * Panel, preset and aux buttons take their toggle state from change messages, not from the click
 * itself, so a change made elsewhere shows as well. resized() also leaves behind the positions
 * that paint() and mouseDown() work with (rightGroupLeft, statusRight, extraLogoX), so showing or
 * hiding an element calls for a new layout before the repaint.
 */
#include "gui/frame/StandardTopComponent.h"

#include "gui/frame/HashTags.h"
#include "gui/frame/PluginPresetBox.h"
#include "gui/frame/PresetTreeContainer.h"
#include "gui/frame/StandardBasicGuiElements.h"
#include "parameters/AudioParameterBoolWithChangeBroadcoaster.h"
#include "skins/SkinColourTools.h"

namespace VantLib
{
namespace
{
const juce::Identifier topBarVisibleKey ("topBarVisible");
const juce::Identifier rightBarVisibleKey ("rightBarVisible");
const juce::Identifier bottomBarVisibleKey ("bottomBarVisible");
const juce::Identifier leftBarVisibleKey ("leftBarVisible");

constexpr float statusFontHeight = 9.0f;
constexpr float textFontHeight = 12.0f;
constexpr juce::uint8 textAlpha = 0x80;

// Changes one edge and keeps the others: a button connected at the bottom (8) that is joined on
// its left (1) gets 9, and goes back to 8 when that joint is undone.
void setEdgeFlag (juce::Button& button, int flag, bool isSet)
{
    const auto edges = button.getConnectedEdgeFlags();
    const auto changed = isSet ? (edges | flag) : (edges & ~flag);

    if (changed != edges)
        button.setConnectedEdges (changed);
}

/** Joins a button to the one placed before it (to its right) when they touch. */
void joinToTheRight (juce::Button& placed, juce::Button& rightNeighbour)
{
    // Touching means that one ends exactly where the other starts, say both at x = 410. The flags
    // are cleared as well as set, so a joint from an earlier layout does not linger.
    const bool touching = placed.isVisible() && placed.getRight() == rightNeighbour.getX();
    setEdgeFlag (placed, juce::Button::ConnectedOnRight, touching);
    setEdgeFlag (rightNeighbour, juce::Button::ConnectedOnLeft, touching);
}

// Null when the processor has no bypass parameter or one of another type; callers have to test for
// it.
AudioParameterBoolWithChangeBroadcoaster* findBypassSwitch (VantAudioProcessor& processor)
{
    return dynamic_cast<AudioParameterBoolWithChangeBroadcoaster*> (processor.getBypassParameter());
}
} // namespace

StandardTopComponent::StandardTopComponent (VantAudioProcessor& processorToUse,
                                            StandardBasicGuiElements& frameToUse, juce::Drawable& logoToUse,
                                            float logoHeightToUse, int elementFlagsToUse,
                                            bool showStatusToUse)
    : processor (processorToUse)
    , frame (frameToUse)
    , logo (logoToUse)
    , logoHeight (logoHeightToUse)
    , elementFlags (elementFlagsToUse)
    , showStatus (showStatusToUse)
{
    previousPresetButton.setName ("ArrowButton");
    previousPresetButton.pointsLeft = true;
    nextPresetButton.setName ("ArrowButton");
    analyzerButton.setName ("AnalyzerButton");
    warningButton.setName ("WarningButton");
    topPanelButton.drawTop = true;
    rightPanelButton.drawRight = true;
    bottomPanelButton.drawBottom = true;
    leftPanelButton.drawLeft = true;
    abSwitchButton.setTooltip (abTooltip);
    abCopyButton.setTooltip (abTooltip);

    addChildren();

    changeListeners.addAndInvoke (processor.getActivePresetBroadcaster(), [this] { updatePresetName(); });

    for (auto* button : getListenedButtons())
        button->addListener (this);

    optionsButton.onShiftClick = [this] { showDiagnosticsReport(); };
    copyABFlag();

    for (auto* child : getChildren())
    {
        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
    }

    // JUCE paints nothing behind an opaque component, so paint() has to cover every row: the
    // gradient fills all but the last, the line fills that one.
    setOpaque (true);

    // Registering a listener brings no callback, so the present colours, panel states and texts
    // are fetched by hand once, here and in the lines below.
    skinStore->getChangeBroadcaster().addChangeListener (this);
    applySkinColours();

    processor.getBarsBroadcaster().addChangeListener (this);
    updatePanelSwitches();
    timerCallback();

    frame.switcher.addChangeListener (this);
    auxManager->addChangeListener (this);
    // The message is delivered later, through changeListenerCallback(), and sets the aux button's
    // first state; the manager's other listeners hear it too.
    auxManager->sendChangeMessage();

    if (auto* bypass = findBypassSwitch (processor))
        changeListeners.addAndInvoke (*bypass, [this] { updateBypassState(); });

    buttonListeners.add (&warningButton, [this] { showWarning(); });

    // The tick also refreshes the preset name. Without the status line no timer runs, and the name
    // then follows the active preset's broadcaster.
    if (showStatus)
        startTimer (statusIntervalMs);
}

StandardTopComponent::~StandardTopComponent()
{
    changeListeners.removeAllBroadcasters();
    buttonListeners.removeAll();
    skinStore->getChangeBroadcaster().removeChangeListener (this);
    processor.getBarsBroadcaster().removeChangeListener (this);
    frame.switcher.removeChangeListener (this);
    auxManager->removeChangeListener (this);
    stopTimer();
    // False leaves a refresh button caught in mid-fade as it is, instead of jumping it to the end
    // of its animation.
    animator.cancelAllAnimations (false);

    for (auto* button : getListenedButtons())
        button->removeListener (this);
}

// The constructor and the destructor both walk this list, so what is added is also removed. The
// count must match the entries: a shorter list would still compile, with null pointers at its end
// that both loops would follow.
std::array<juce::Button*, 14> StandardTopComponent::getListenedButtons() noexcept
{
    return {&previousPresetButton, &presetNameButton, &nextPresetButton, &optionsButton,   &analyzerButton,
            &auxSendButton,        &topPanelButton,   &rightPanelButton, &leftPanelButton, &bottomPanelButton,
            &bypassButton,         &abSwitchButton,   &abCopyButton,     &refreshButton};
}

void StandardTopComponent::addChildren()
{
    // A JUCE component starts out invisible, so an element left out here stays that way, and
    // resized() can go by isVisible() alone to give it no room.
    const auto addIf = [this] (bool exists, juce::Component& child)
    {
        if (exists)
            addAndMakeVisible (child);
    };

    addIf (! has (noOptionsButton), optionsButton);
    addIf (has (analyzerElement), analyzerButton);
    addIf (has (auxSendElement), auxSendButton);
    addIf (has (bypassElement), bypassButton);
    addIf (has (abElements), abSwitchButton);
    addIf (has (abElements), abCopyButton);
    addIf (has (topPanelElement), topPanelButton);
    addIf (has (rightPanelElement), rightPanelButton);
    addIf (has (bottomPanelElement), bottomPanelButton);
    addIf (has (leftPanelElement), leftPanelButton);

    // Refresh and warning buttons become children even when hidden, because they may be shown
    // later on.
    addChildComponent (refreshButton);
    refreshButton.setVisible (has (refreshShownAtOnce));
    addChildComponent (warningButton);
    warningButton.setVisible (has (warningShownAtOnce));

    addIf (has (homePageElement), homePageButton);

    for (auto* control : getPresetControls())
        addIf (! has (noPresetControls), *control);
}

void StandardTopComponent::setExtraLogo (std::unique_ptr<juce::Drawable> newLogo, juce::Rectangle<int> box)
{
    extraLogo = std::move (newLogo);
    extraLogoBox = box;
    // The layout comes first: it finds extraLogoX and moves the refresh button clear of the logo.
    resized();
    repaint();
}

//==============================================================================
void StandardTopComponent::resized()
{
    const int w = getWidth();
    // A rightInset of 0 or less means the ordinary margin. With the frame's defaults (height 40,
    // margin 3) buttons are 32 high and start at 4, which leaves 4 pixels below them.
    const int inset = rightInset > 0 ? rightInset : frame.topBarMargin;
    const int bh = frame.topBarHeight - 2 * frame.topBarMargin - 2;
    const int by = frame.topBarMargin + 1;
    const bool hasExtraLogo = extraLogo != nullptr;

    logoArea = {logoX, logoY, (float) w - logoX, logoHeight};
    // logoBounds is where the logo really lands inside the area offered to it; the home button and
    // the top bar text start from its right edge. An empty drawing keeps the identity transform.
    const auto drawableBounds = logo.getDrawableBounds();
    logoTransform = drawableBounds.isEmpty() ? juce::AffineTransform()
                                             : logoPlacement.getTransformToFit (drawableBounds, logoArea);
    logoBounds = drawableBounds.transformedBy (logoTransform);

    // Elements go right to left; each one is joined to the last visible one when they touch.
    int r = buttonWidth + inset;
    optionsButton.setBounds (w - r, by, buttonWidth, bh);
    juce::Button* last = &optionsButton;
    r += buttonGap;

    const auto place = [&last] (juce::Button& button, juce::Rectangle<int> bounds)
    {
        button.setBounds (bounds);
        joinToTheRight (button, *last);

        if (button.isVisible())
            last = &button;
    };

    // r is the distance from the bar's right edge to the left edge of what is placed so far. With
    // w = 600 and r = 50, next takes 530 to 550, the name 410 to 530 and previous 390 to 410,
    // without gaps. These 160 pixels are used up even when the controls are hidden.
    place (nextPresetButton, {w - r - 20, by, 20, bh});
    place (presetNameButton, {w - r - 140, by, 120, bh});
    r += 160;
    place (previousPresetButton, {w - r, by, 20, bh});
    r += buttonGap;

    for (auto* button :
         std::initializer_list<juce::Button*>{&auxSendButton, &rightPanelButton, &bottomPanelButton,
                                              &topPanelButton, &leftPanelButton, &bypassButton})
    {
        if (button->isVisible())
        {
            r += buttonWidth;
            place (*button, {w - r, by, buttonWidth, bh});
        }
    }

    // This resets both buttons to their joint with each other and wipes the side joints of the
    // last layout, so it has to come before joinToTheRight() adds the new ones.
    abSwitchButton.setConnectedEdges (juce::Button::ConnectedOnBottom);
    abCopyButton.setConnectedEdges (juce::Button::ConnectedOnTop);

    if (abSwitchButton.isVisible())
    {
        r += buttonWidth;
        const int h2 = bh / 2;
        abSwitchButton.setBounds (w - r, by, buttonWidth, h2);
        abCopyButton.setBounds (w - r, by + h2, buttonWidth, h2);
        joinToTheRight (abSwitchButton, *last);
        joinToTheRight (abCopyButton, *last);
        last = &abCopyButton;
    }

    if (analyzerButton.isVisible())
    {
        r += buttonWidth;
        analyzerButton.setBounds (w - r, by, buttonWidth, bh);

        // The A/B buttons are stacked and share one left edge, but last names only the lower one.
        // The upper needs its own call, or its left side would stay unjoined beside the analyzer
        // button.
        if (abSwitchButton.isVisible())
            joinToTheRight (analyzerButton, abSwitchButton);

        joinToTheRight (analyzerButton, *last);
        last = &analyzerButton;
    }

    if (warningButton.isVisible())
    {
        r += buttonGap + buttonWidth;
        place (warningButton, {w - r, by, buttonWidth, bh});
    }

    // The extra logo sits left of the buttons with a gap on both sides, and k includes it. The
    // refresh button therefore adds its own gap only when there is no such logo.
    extraLogoX = w - r - extraLogoBox.getWidth() - extraLogoGap;
    int k = hasExtraLogo ? r + extraLogoBox.getWidth() + 2 * extraLogoGap : r;

    if (refreshButton.isVisible())
    {
        k += buttonWidth + (hasExtraLogo ? 0 : buttonGap);
        place (refreshButton, {w - k, by, buttonWidth, bh});
    }

    // The home button fills the room between logo and right group: from 200 to 400 it is 200 wide
    // and shown, from 200 to 330 it is 130 wide and hidden. This is decided again at each layout.
    const auto homeLeft = (int) (logoBounds.getRight() + (float) buttonGap);
    const auto homeRight = w - k - buttonGap;
    const auto homeWidth = std::abs (homeRight - homeLeft);
    homePageButton.setVisible (homeWidth > 130 && has (homePageElement));

    if (homePageButton.isVisible())
        place (homePageButton, {juce::jmin (homeLeft, homeRight), by, homeWidth, bh});

    // The refresh button's room is set aside even while it is hidden, so statusRight is the same
    // either way and the status line does not jump when the button comes or goes.
    statusRight = w - k;

    if (! refreshButton.isVisible())
        statusRight -= buttonWidth + (hasExtraLogo ? 0 : buttonGap);

    rightGroupLeft = w - k;
}

//==============================================================================
juce::Colour StandardTopComponent::getContrastColour (juce::uint8 alpha) const
{
    // The lower gradient colour alone decides: a brightness of 0.7 gives black text, 0.5 or less
    // gives white.
    const auto surface = gradientBottom.getColour();
    return (surface.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white)
        .withAlpha (alpha);
}

juce::Rectangle<int> StandardTopComponent::getTopBarTextArea() const
{
    // The width turns negative once the buttons reach the logo, so paint() draws the text only
    // when more than 10 pixels are left.
    const auto left = (int) logoBounds.getRight() + 10;
    return {left, 0, rightGroupLeft - left, getHeight() - 5};
}

juce::Rectangle<int> StandardTopComponent::getAuxSendLabelArea() const
{
    // With rightGroupLeft at 400 the label runs from 260 to 392; at 200 both edges fall on 192 and
    // the area is empty, not negative.
    const auto right = rightGroupLeft - 8;
    const auto left = juce::jmin (260, right);
    return juce::Rectangle<float> ((float) left, 6.0f, (float) (right - left), logoHeight)
        .getSmallestIntegerContainer();
}

void StandardTopComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setGradientFill (juce::ColourGradient::vertical (gradientTop.getColour(), 0.0f,
                                                       gradientBottom.getColour(), (float) (h - 2)));
    g.fillRect (0, 0, w, h - 1);

    if (w > 0)
    {
        g.setColour (bottomLine.getColour());
        g.fillRect (0, h - 1, w, 1);
    }

    // The text is right-aligned in a box that starts at 0 and ends 5 pixels before statusRight; on
    // a bar 40 high it takes rows 27 to 35.
    if (showStatus && rightGroupLeft >= 11)
    {
        // In the skin's own text colour: a faint contrast colour reads as grey on the bar.
        g.setColour (statusColour.getColour());
        g.setFont (statusFontHeight);
        g.drawText (statusText, 0, h - 13, statusRight - 5, 9, juce::Justification::right, true);
    }

    if (extraLogo != nullptr)
    {
        // The box's x is an offset from extraLogoX. Its y is not used, as the logo is centred by
        // height: 25 high in a bar of 40 starts at 8.
        const juce::Rectangle<int> box (extraLogoX + extraLogoBox.getX(),
                                        h / 2 - extraLogoBox.getHeight() / 2, extraLogoBox.getWidth(),
                                        extraLogoBox.getHeight());
        extraLogo->drawWithin (g, box.toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    logo.draw (g, 1.0f, logoTransform);

    g.setFont (textFontHeight);
    g.setColour (getContrastColour (textAlpha));

    if (const auto topBarText = processor.getTopBarText(); topBarText.isNotEmpty())
        if (const auto area = getTopBarTextArea(); area.getWidth() > 10)
            g.drawText (topBarText, area, juce::Justification::bottomLeft, true);

    if (processor.getActiveAuxSend() != nullptr)
        if (const auto name = getAuxSendName(); name.isNotEmpty())
            g.drawFittedText ("Aux Send: " + name, getAuxSendLabelArea(), juce::Justification::topRight, 1,
                              0.5f);
}

void StandardTopComponent::mouseDown (const juce::MouseEvent& e)
{
    // Child buttons receive their own clicks, so this sees the bar's free surface. The null test
    // is needed because the frame makes the bar before the about box.
    if (! e.mods.isRightButtonDown() && e.x < rightGroupLeft && frame.aboutBox != nullptr)
        frame.switcher.showComponent (frame.aboutBox.get());
}

void StandardTopComponent::timerCallback()
{
    // A single-precision stereo setup without oversampling reads "AP32 x1 2/2/2/2" after the
    // version: inputs, outputs, processing channels, active channels. Comparing it with the old
    // text avoids a repaint at each tick.
    const auto text = processor.getVersionText() +
                      (processor.isUsingDoublePrecision() ? " AP64 x" : " AP32 x") +
                      juce::String (processor.getOversamplingFactor()) + " " +
                      juce::String (processor.getTotalNumInputChannels()) + "/" +
                      juce::String (processor.getTotalNumOutputChannels()) + "/" +
                      juce::String (processor.getNumProcessingChannels()) + "/" +
                      juce::String (processor.getActiveAudioChannels());

    if (text != statusText)
    {
        statusText = text;
        repaint();
    }

    updatePresetName();
}

//==============================================================================
void StandardTopComponent::buttonClicked (juce::Button* button)
{
    if (button == &previousPresetButton || button == &nextPresetButton)
    {
        if (frame.presetContainer != nullptr)
            frame.presetContainer->getPresetBox().stepPreset (button == &nextPresetButton);
    }
    else if (button == &presetNameButton)
    {
        frame.switcher.showComponent (frame.presetContainer.get());
    }
    else if (button == &abSwitchButton)
    {
        processor.switchAB();
        copyABFlag();
    }
    else if (button == &abCopyButton)
    {
        abCopyButton.flash();
        processor.copyStateToAlternate();
        copyABFlag();
    }
    else if (button == &bypassButton)
    {
        if (auto* bypass = findBypassSwitch (processor))
        {
            // The value is flipped around 0.5: 0 becomes 1 and 1 becomes 0. setValue() by itself
            // does not notify the parameter's listeners, the host's wrapper among them, so the
            // second call is needed. The button follows through updateBypassState().
            const auto value = bypass->getValue() < 0.5f ? 1.0f : 0.0f;
            bypass->setValue (value);
            bypass->sendValueChangedMessageToListeners (value);
        }
    }
    else if (button == &topPanelButton)
    {
        togglePanel (topBarVisibleKey, rightBarVisibleKey);
    }
    else if (button == &rightPanelButton)
    {
        togglePanel (rightBarVisibleKey, topBarVisibleKey);
    }
    else if (button == &bottomPanelButton)
    {
        togglePanel (bottomBarVisibleKey, {});
    }
    else if (button == &leftPanelButton)
    {
        togglePanel (leftBarVisibleKey, {});
    }
    else if (button == &auxSendButton)
    {
        auxSendButtonClicked();
    }
}

void StandardTopComponent::togglePanel (const juce::Identifier& key, const juce::Identifier& exclusiveKey)
{
    // A flag that was never set counts as off, so the first click turns the panel on. Bottom and
    // left pass an empty identifier and so have no counterpart to close.
    processor.setPermanentFlag (key, ! processor.getPermanentFlag (key, false));

    if (exclusiveKey.isValid() && has (exclusivePanels) && processor.getPermanentFlag (exclusiveKey, false))
        processor.setPermanentFlag (exclusiveKey, false);
}

void StandardTopComponent::copyABFlag()
{
    const auto aIsActive = processor.isStateAActive();

    if (abSwitchButton.aIsActive != aIsActive)
    {
        abSwitchButton.aIsActive = aIsActive;
        abSwitchButton.repaint();
    }

    // The copy runs from the active state to the other one, so A being active also means A to B.
    if (abCopyButton.copiesAToB != aIsActive)
    {
        abCopyButton.copiesAToB = aIsActive;
        abCopyButton.repaint();
    }
}

void StandardTopComponent::showWarning()
{
    processor.addErrorMessage (warningButton.messageText);
}

void StandardTopComponent::showDiagnosticsReport()
{
    MessageBox::Message message;
    message.text = processor.buildDiagnosticsReport();
    message.buttonText1 = "Close";
    frame.showMessage (message);
}

void StandardTopComponent::showRefreshButton (bool show, bool spin)
{
    if (show != refreshButton.isVisible())
    {
        if (show)
            animator.fadeIn (&refreshButton, refreshFadeInMs);
        else
            animator.fadeOut (&refreshButton, refreshFadeOutMs);

        resized();
        repaint();
    }

    if (spin != refreshButton.isTimerRunning())
    {
        if (spin)
            refreshButton.startTimer (refreshSpinIntervalMs);
        else
            refreshButton.stopSpinning();
    }
}

//==============================================================================
void StandardTopComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &skinStore->getChangeBroadcaster())
    {
        applySkinColours();
    }
    else if (source == &processor.getBarsBroadcaster())
    {
        updatePanelSwitches();
    }
    else if (source == &frame.switcher)
    {
        const auto* current = frame.switcher.getCurrentComponent();
        // The null test matters: with no overlay open and no preset container made yet, both
        // pointers would be null and the button would light up.
        presetNameButton.setToggleState (current != nullptr && current == frame.presetContainer.get(),
                                         juce::dontSendNotification);
    }
    else if (source == &auxManager.get())
    {
        auxSendButton.setToggleState (processor.getActiveAuxSend() != nullptr, juce::dontSendNotification);
        repaint();
    }
}

void StandardTopComponent::updatePanelSwitches()
{
    const std::pair<PanelButton*, const juce::Identifier*> switches[] = {
        {&topPanelButton, &topBarVisibleKey},
        {&leftPanelButton, &leftBarVisibleKey},
        {&rightPanelButton, &rightBarVisibleKey},
        {&bottomPanelButton, &bottomBarVisibleKey}};

    // Without a notification the button's listeners stay silent, so showing a flag cannot toggle
    // it again.
    for (const auto& [button, key] : switches)
        button->setToggleState (processor.getPermanentFlag (*key, false), juce::dontSendNotification);
}

void StandardTopComponent::updatePresetName()
{
    auto name = splitHashTags (getActivePresetDisplayName (processor)).name;

    // The star goes to a real name only: a modified "Warm Pad" reads "Warm Pad*", while a nameless
    // preset stays "Presets". Setting an unchanged text costs no repaint.
    if (name.isEmpty())
        name = "Presets";
    else if (processor.isActivePresetModified())
        name << "*";

    presetNameButton.setButtonText (name);
}

void StandardTopComponent::updateBypassState()
{
    auto* bypass = findBypassSwitch (processor);

    if (bypass == nullptr)
        return;

    const bool bypassed = bypass->getValue() >= 0.5f;
    bypassButton.setToggleState (bypassed, juce::dontSendNotification);

    // The timer tests keep a repeated "bypassed" message from restarting the blink in mid-phase;
    // switching off resets the phase so that the button does not stay lit.
    if (bypassed && ! bypassButton.blinkTimer.isTimerRunning())
    {
        bypassButton.blinkPhase = true;
        bypassButton.blinkTimer.startTimer (bypassBlinkMs);
        bypassButton.repaint();
    }
    else if (! bypassed && bypassButton.blinkTimer.isTimerRunning())
    {
        bypassButton.blinkTimer.stopTimer();
        bypassButton.blinkPhase = false;
        bypassButton.repaint();
    }
}

void StandardTopComponent::applySkinColours()
{
    auto& store = *skinStore;

    for (auto* button : std::initializer_list<juce::Button*>{
             &presetNameButton, &previousPresetButton, &nextPresetButton, &optionsButton, &bypassButton,
             &abSwitchButton, &abCopyButton, &analyzerButton, &auxSendButton, &topPanelButton,
             &leftPanelButton, &bottomPanelButton, &rightPanelButton, &warningButton, &homePageButton})
        applySkinColoursToButton (store, *button, "FlatDesign__Top_Button", "FlatDesign__Top_Button_Active",
                                  "FlatDesign__Top_Button_Text", "FlatDesign__Top_Button_Text", 1.0f);

    // The refresh button has no fill of its own (a default juce::Colour is transparent), so its
    // text must stand out from the bar itself: the colour halfway between both gradient ends picks
    // black or white.
    const auto middle =
        store.getColour ("FlatDesign__Top_Gradient_1", juce::Colours::black, false)
            .interpolatedWith (store.getColour ("FlatDesign__Top_Gradient_2", juce::Colours::black, false),
                               0.5f);
    const auto refreshText =
        middle.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white;

    refreshButton.setColour (juce::TextButton::buttonColourId, juce::Colour());
    refreshButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour());
    refreshButton.setColour (juce::TextButton::textColourOffId, refreshText);
    refreshButton.setColour (juce::TextButton::textColourOnId, refreshText);
    repaint();
}

} // namespace VantLib

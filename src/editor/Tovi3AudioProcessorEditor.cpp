/*
 * Builds the reverb's editor window, connects its widgets to the processor and keeps the display
 * current. The constructor sets the order: impulse renderer and equalizer base first, then the
 * frames that use them, then the overlay panels and, once the widgets exist, the listeners and the
 * stored size. After that, control arrives through change broadcasters, bound layout values,
 * button and menu callbacks, file drops and a 40 ms timer that polls engine state. The frame's
 * switcher shows the preferences, the about box and the referenced-files view. Callbacks capture
 * the editor or its widgets by plain pointer, so the destructor detaches them before the members
 * go.
 */
#include "editor/Tovi3AudioProcessorEditor.h"

#include "EditorImages.h"
#include "editor/DampingPanel.h"
#include "editor/DynamicsPanel.h"
#include "editor/EQPanel.h"
#include "editor/EditorParameters.h"
#include "editor/ImagePanel.h"
#include "editor/MainParameterPanel.h"
#include "editor/MixPanel.h"
#include "editor/ModulationPanel.h"
#include "editor/SidePanel.h"
#include "editor/Tovi3AudioProcessorEditorPreferences.h"
#include "editor/Tovi3AudioProcessorEditorRoutingPanel.h"
#include "gui/frame/ScaleHelper.h"
#include "gui/frame/StandardTopComponent.h"
#include "gui/skins/AppearanceMenu.h"
#include "skins/SkinColourTools.h"

#include <optional>

namespace
{
// Gives null for any other processor type. The constructor dereferences the result without a
// further test, so the editor has to be created with a Tovi3AudioProcessor.
Tovi3AudioProcessor* asReverbProcessor (juce::AudioProcessor* processor)
{
    auto* reverb = dynamic_cast<Tovi3AudioProcessor*> (processor);
    jassert (reverb != nullptr); // only the reverb's wrapper makes this editor
    return reverb;
}

// The constructor passes *logo to the frame within its initialiser list. That works because logo
// is declared before frame in the class, so keep that order.
std::unique_ptr<juce::Drawable> makeEditorDrawable (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t) size);
}

/** A size read from the state: a number of at least the stored minimum, at most the maximum;
    anything else gives the default. */
int storedEditorDimension (const juce::var& stored, int defaultValue, int maximum)
{
    // A missing key arrives as a void var and a number stored as text is a string; both take the
    // default, as a bool does.
    if (! (stored.isInt() || stored.isInt64() || stored.isDouble()))
        return defaultValue;

    const auto value = (double) stored;

    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // in the default.
    if (! (value >= (double) VantLib::VantAudioProcessorEditor::minimumStoredSize))
        return defaultValue;

    // The limit is tested on the double, before the cast, so a huge value never reaches the
    // conversion to int. With a maximum of 1600, a stored 5000 gives 1600 and 1200.7 gives 1200.
    return value > (double) maximum ? maximum : (int) value;
}
} // namespace

//==============================================================================
Tovi3AudioProcessorEditor::DraggingOverlay::DraggingOverlay()
{
    setInterceptsMouseClicks (false, false);
}

void Tovi3AudioProcessorEditor::DraggingOverlay::paint (juce::Graphics& g)
{
    // Two nested rectangles with even-odd filling leave the inner one open, which makes a ring 5
    // pixels wide. At 200 by 100 the inner rectangle measures 190 by 90; jmax stops its size from
    // going negative when the overlay is under 10 pixels wide or high.
    juce::Path outline;
    outline.addRectangle (getLocalBounds().toFloat());
    outline.addRectangle (5.0f, 5.0f, (float) juce::jmax (0, getWidth() - 10),
                          (float) juce::jmax (0, getHeight() - 10));
    outline.setUsingNonZeroWinding (false);
    g.setColour (juce::Colours::red);
    g.fillPath (outline);
}

//==============================================================================
Tovi3AudioProcessorEditor::Tovi3AudioProcessorEditor (juce::AudioProcessor* processorToUse)
    : VantLib::VantAudioProcessorEditor (processorToUse)
    , logo (makeEditorDrawable (EditorImages::Tovi3Logo_svg, EditorImages::Tovi3Logo_svgSize))
    , frame (asReverbProcessor (processorToUse), this, *logo, 34.0f, 0,
             Tovi3AudioProcessor::getPresetFormatName(), true, 1)
    , processor (asReverbProcessor (processorToUse))
{
    buildTopBar();

    enlargeLabel.setJustificationType (juce::Justification::centred);
    addChildComponent (enlargeLabel);

    auto& mainData = processor->getMainData();
    // Has to run before buildFrames: it also creates equalizerBase, which createPanelContent
    // dereferences for the EQPanel.
    buildImpulseView();

    buildFrames();
    // Needs the equalizer frame's buttons and content, which buildFrames has just made.
    wireEqualizerFrame();

    // Added without being made visible; the clicks counted in mouseDown reveal it.
    sidePanel = std::make_unique<SidePanel> (*this);
    addChildComponent (*sidePanel);

    sidePanelBar = std::make_unique<VantLib::DragBar>();
    addAndMakeVisible (*sidePanelBar);
    browserBar = std::make_unique<VantLib::DragBar>();
    browserBar->minimum = 180;
    browserBar->maximum = 500;
    addAndMakeVisible (*browserBar);

    addChildComponent (draggingOverlay);

    preferencesPanel = std::make_unique<Preferences> (*this);
    addChildComponent (*preferencesPanel);
    frame.switcher.addItem (preferencesPanel.get(), nullptr, {}, false);
    buildReferencedFilesView();

    irCutLabel.setJustificationType (juce::Justification::centred);
    addChildComponent (irCutLabel);

    // Sizes and maximise states bound to the layout keys arrange the editor again whenever the
    // keys change, whoever changes them.
    for (auto* value :
         {&sidePanelBar->value, &browserBar->value, &browserFrame.getMinMaxButton()->getToggleStateValue(),
          &imageFrame.getMinMaxButton()->getToggleStateValue(),
          &equalizerFrame.getMinMaxButton()->getToggleStateValue(),
          &modulationFrame.getMinMaxButton()->getToggleStateValue()})
        valueListener.addListenerLocked (value, [this] { layoutContent(); });

    disableKeyboardFocusOfChildren (*this);

    // Each registration runs its callback once at once as well. A plug-in's copy of JUCE may take
    // the host's thread for another than its message thread, so the first runs are made here
    // rather than left to the registration.
    changeListener.listenTo (processor->getBarsBroadcaster(), [this] { layoutContent(); });
    layoutContent();
    // A stored default layout is shown as stored at first, not opened up by the active effects.
    autoOpenPanels = ! processor->getProperties().getValueTree ("PanelLayout").isValid();
    // The binding is repeated when the state replaces its whole tree, since values bound to the
    // old tree would no longer follow the stored layout.
    changeListener.listenTo (getLayoutState().stateReplacedBroadcaster, [this] { bindPanelLayout(); });
    bindPanelLayout();
    changeListener.listenTo (skinStore->getChangeBroadcaster(), [this] { applyFrameSkinColours(); });
    applyFrameSkinColours();
    changeListener.listenTo (static_cast<juce::ChangeBroadcaster&> (*processor),
                             [this] { openActivePanels(); });
    // Set back only after the binding and the processor's registration have had their first runs,
    // which must still see the value chosen above. From here on, effects that are switched on may
    // open their frames.
    autoOpenPanels = true;

    // A preset can bring another impulse, so the browser's selection is brought into line after a
    // load.
    changeListener.listenTo (processor->getPresetLoadedBroadcaster(),
                             [this]
                             {
                                 if (auto* browser = browserFrame.getContent())
                                     browser->selectCurrentImpulse();
                             });
    // Only the line of file names shows the arrangement here; its views repaint themselves.
    changeListener.listenTo (mainData.getArrangement(), [this] { repaint (getFileNamesArea()); });

    constrainer.setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    resizeCorner = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (*resizeCorner);

    // The size is applied after the child components exist. Without usable stored numbers the
    // editor opens at 1020 by 768.
    const auto& tree = getLayoutState().tree;
    setSizeFromState (storedEditorDimension (tree["GuiWidth"], defaultWidth, maximumWidth),
                      storedEditorDimension (tree["GuiHeight"], defaultHeight, maximumHeight));

    startTimer (timerIntervalMs);
}

Tovi3AudioProcessorEditor::~Tovi3AudioProcessorEditor()
{
    // The timers and listeners are stopped while the members they reach still exist, so no
    // callback can meet a partly destroyed editor.
    detachOpenGL();
    stopTimer();
    referencedFilesDelay.stopTimer();
    buttonListener.removeAll();
    changeListener.removeAllBroadcasters();
    valueListener.removeAll();
    // This button was registered directly in buildTopBar, not through buttonListener, so removeAll
    // above does not cover it.
    frame.topBar->optionsButton.removeListener (this);
    // Members are destroyed in reverse order of declaration, so the preferences panel and the
    // referenced-files view go before the frame. The switcher must let go of them first.
    frame.switcher.showComponent (nullptr);
}

VantLib::PresetIndepenentState& Tovi3AudioProcessorEditor::getLayoutState()
{
    return *processor->getPresetIndependentState();
}

void Tovi3AudioProcessorEditor::buildImpulseView()
{
    // The renderer comes first: both diagrams draw what it computes.
    auto& mainData = processor->getMainData();
    impulseRenderer = std::make_unique<VantLib::ConvolutionPluginGUIIRRender> (mainData);
    // Remembers the rate at which the renderer was built; timerCallback compares it with the
    // processor's rate to notice a later change.
    impulseRenderRate = processor->getSampleRate();
    earlyReflectionsDiagram =
        std::make_unique<VantLib::ConvolutionEarlyRefectionsDiagram> (mainData, *impulseRenderer);
    impulseDiagram = std::make_unique<VantLib::ConvolutionIRDiagram> (mainData, *impulseRenderer);
    createEqualizerBase();

    // Both views label their axes in the surface's text colour.
    impulseDiagram->getWaveformDisplay().setLabelsColourId (VantLib::SkinColourIds::FlatDesign__Surface_Text);
    earlyReflectionsDiagram->getView().setLabelsColourId (VantLib::SkinColourIds::FlatDesign__Surface_Text);

    addAndMakeVisible (*impulseDiagram);
    addAndMakeVisible (*earlyReflectionsDiagram);
}

void Tovi3AudioProcessorEditor::createEqualizerBase()
{
    equalizerBase = std::make_unique<VantLib::Equalizer::GUI::Base> (processor->getEqualizer());
    auto& base = *equalizerBase;

    // The selected band's panel offers only the filter-type icon button.
    base.setDelayedSelection (true);
    base.showBypassButton = false;
    base.showFilterKindButton = true;
    base.showFilterTypeButton = false;
    base.showChannelModeButton = false;
    base.showPhaseModeButton = false;
    base.showGainQLinkButton = false;

    // The knobs' menu without "active M/S Channels"; a double-click resets a band.
    base.channelActivationItemShown = false;
    base.doubleClickTogglesBypass = false;

    base.axesBandWidth = 0;
    base.axesBandHeight = 0;
    base.panelTopOffset = 20;
}

void Tovi3AudioProcessorEditor::wireEqualizerFrame()
{
    auto* onOff = equalizerFrame.getOnOffButton();
    // Without either the button or the parameter nothing is wired. The lambdas may keep both plain
    // pointers because the destructor removes the listeners first.
    auto* bypass = EditorParameters::findSwitch (*processor, "EQBYPASS");

    if (onOff != nullptr && bypass != nullptr)
    {
        changeListener.listenTo (*bypass,
                                 [onOff, bypass] { EditorParameters::showSwitchOff (*onOff, *bypass); });
        EditorParameters::showSwitchOff (*onOff, *bypass);
        buttonListener.add (onOff, [onOff, bypass] { EditorParameters::flipSwitchOff (*onOff, *bypass); });
    }

    // The content is looked up at the click rather than captured, so the handler does nothing if
    // the frame then holds no EQPanel.
    if (auto* options = equalizerFrame.getOptionsButton())
        options->onClick = [this, options]
        {
            if (auto* panel = dynamic_cast<EQPanel*> (equalizerFrame.getContent()))
                EQPanel::showAsyncMenu (panel, juce::PopupMenu::Options().withTargetComponent (options));
        };
}

void Tovi3AudioProcessorEditor::buildTopBar()
{
    auto& topBar = *frame.topBar;
    topBar.logoX = 12.0f;
    topBar.logoY = 5.0f;
    topBar.rightInset = 14;
    topBar.extraLogoGap = 12;
    topBar.setExtraLogo (
        makeEditorDrawable (EditorImages::ProductPicture_svg, EditorImages::ProductPicture_svgSize),
        {0, 0, 75, 38});
    topBar.optionsButton.addListener (this);
}

void Tovi3AudioProcessorEditor::buildFrames()
{
    // An empty optional means that the frame has no such button. A number is handed on to the
    // frame's setter, and 0 is a real value: the image frame's 0 still gives it a min/max button.
    struct FrameSpec
    {
        VantLib::FoldableComponentAbstract& frame;
        const char* title;
        bool overlay;
        std::optional<int> onOff, minMax, options;
        float initialScale;
    };

    const FrameSpec specs[] = {
        {basicFrame, "Basic", false, {}, {}, {}, 0.75f},
        {equalizerFrame, "Equalizer", true, -25, -3, -47, 1.0f},
        {mixFrame, "Mix", false, {}, {}, {}, 1.0f},
        {browserFrame, "File Browser", false, {}, 3, -23, 1.0f},
        {modulationFrame, "Modulation", false, {}, 3, {}, 0.75f},
        {dampingFrame, "Damping", false, 3, {}, {}, 1.0f},
        {dynamicsFrame, "Dynamics", false, 3, {}, {}, 1.0f},
        {routingFrame, "Routing", false, {}, {}, {}, 0.75f},
        {imageFrame, "Image", true, {}, 0, {}, 1.0f},
    };

    // Generic because PanelFrame and BrowserFrame are different instances of the same template,
    // each with its own content type. It also creates the buttons, so code that binds them has to
    // run after it.
    const auto setUp = [] (auto& panelFrame, const FrameSpec& spec, auto* content)
    {
        panelFrame.headerHeight = 20;
        panelFrame.cornerSize = 5.0f;
        panelFrame.border = {23, 5, 5, 5};
        panelFrame.overlayMode = spec.overlay;

        // An overlay frame gets no border at all, replacing the 23 pixel top and 5 pixel sides set
        // just before.
        if (spec.overlay)
            panelFrame.border = {0, 0, 0, 0};

        panelFrame.setContentScale (spec.initialScale);
        panelFrame.setContent (content, spec.title);

        if (spec.onOff)
            panelFrame.setHasOnOffButton (*spec.onOff);

        if (spec.minMax)
            panelFrame.setHasMinMaxButton (*spec.minMax);

        if (spec.options)
            panelFrame.setHasOptionsButton (*spec.options);
    };

    for (const auto& spec : specs)
    {
        // The browser needs its own branch because its frame accepts only an IRFileBrowser as
        // content.
        if (&spec.frame == &browserFrame)
        {
            auto& mainData = processor->getMainData();
            setUp (browserFrame, spec,
                   new VantLib::IRFileBrowser (mainData.getBrowserSettings(), mainData.getArrangement(),
                                               processor->getUserImpulsesDirectory(),
                                               juce::File (processor->getContentLibraryFolder()), mainData));
            if (auto* options = browserFrame.getOptionsButton())
                options->onClick = [this]
                {
                    if (auto* browser = browserFrame.getContent())
                        browser->showOptionsMenu (*browserFrame.getOptionsButton());
                };
        }
        else
        {
            // The cast is valid because the browser frame has been dealt with above and the other
            // eight entries are all PanelFrame objects. A new frame of another type would need its
            // own branch.
            auto& panelFrame = static_cast<PanelFrame&> (spec.frame);
            setUp (panelFrame, spec, createPanelContent (panelFrame));
            bindOnOffButton (panelFrame);
        }

        addAndMakeVisible (spec.frame);

        // The preset tree overlay lets clicks through to the mix panel.
        if (&spec.frame == &mixFrame)
            frame.clickThroughTest = [this] (int x, int y)
            {
                // Compares in the editor's coordinates, with the right and bottom edges outside: a
                // frame at x 100 with width 50 covers 100 to 149.
                const auto b = mixFrame.getBounds();
                return x >= b.getX() && y >= b.getY() && x < b.getRight() && y < b.getBottom();
            };
    }
}

// This order differs from the table in buildFrames, where the equalizer comes before the mix
// frame, so an index into one does not fit the other.
juce::Array<VantLib::FoldableComponentAbstract*> Tovi3AudioProcessorEditor::getPanelFrames()
{
    return {&basicFrame,   &mixFrame,      &equalizerFrame, &browserFrame, &modulationFrame,
            &dampingFrame, &dynamicsFrame, &routingFrame,   &imageFrame};
}

// Picks the content by the frame's address and returns a raw new that the caller passes straight
// to setContent. It runs while the editor is still under construction: the RoutingPanel receives
// an editor whose side panel, drag bars and preferences do not exist yet.
VantLib::FoldableComponentContent* Tovi3AudioProcessorEditor::createPanelContent (PanelFrame& panelFrame)
{
    // A frame whose panel is not made here holds an empty content, so folding and the
    // arrangement work for all nine.
    if (&panelFrame == &basicFrame)
        return new MainParameterPanel (*processor);

    // The pointer is also kept in mixPanel, which does not own it, so that timerCallback can
    // update the meters without a cast.
    if (&panelFrame == &mixFrame)
        return mixPanel = new MixPanel (*processor);

    if (&panelFrame == &equalizerFrame)
        return new EQPanel (*processor, *equalizerBase);

    //--------------------------------------------------------------------------
    if (&panelFrame == &modulationFrame)
        return new ModulationPanel (*processor);

    if (&panelFrame == &dampingFrame)
        return new DampingPanel (processor->getMainData().getParameters());

    if (&panelFrame == &dynamicsFrame)
        return new DynamicsPanel (*processor);

    //--------------------------------------------------------------------------
    if (&panelFrame == &routingFrame)
        return new RoutingPanel (*this);

    //--------------------------------------------------------------------------
    if (&panelFrame == &imageFrame)
        return new ImagePanel (*processor);

    return new VantLib::FoldableComponentContent();
}

// Binds only the damping and dynamics panels. The equalizer frame has an on/off button too, but
// its content matches neither cast; wireEqualizerFrame ties that button to EQBYPASS.
void Tovi3AudioProcessorEditor::bindOnOffButton (PanelFrame& panelFrame)
{
    auto* button = panelFrame.getOnOffButton();

    if (button == nullptr)
        return;

    if (auto* damping = dynamic_cast<DampingPanel*> (panelFrame.getContent()))
        damping->bindOnOffButton (*button);
    else if (auto* dynamics = dynamic_cast<DynamicsPanel*> (panelFrame.getContent()))
        dynamics->bindOnOffButton (*button);
}

void Tovi3AudioProcessorEditor::buildReferencedFilesView()
{
    // Showing the view takes two steps: its report starts the timer, and this callback stops it
    // again, so one report leads to one showing. The current component is tested again because the
    // view may have been opened during the 500 ms wait.
    referencedFilesDelay.callback = [this]
    {
        referencedFilesDelay.stopTimer();

        if (frame.switcher.getCurrentComponent() != referencedFilesView.get())
            frame.switcher.showComponent (referencedFilesView.get());
    };

    referencedFilesView = std::make_unique<VantLib::AudioFileArrangementFileSelector> (
        processor->getMainData().getArrangement(),
        [this]
        {
            if (frame.switcher.getCurrentComponent() != referencedFilesView.get())
                referencedFilesDelay.startTimer (referencedFilesDelayMs);
        },
        [this] { closeSwitcherItem (*referencedFilesView); });

    addChildComponent (*referencedFilesView);
    frame.switcher.addItem (referencedFilesView.get(), nullptr, {}, false);
}

// Passing the component already shown to showComponent closes it, hence the same call as for
// opening. This is also why other callers test the current component first. An item in a window of
// its own is closed through that window, and an item shown in neither place is left alone.
void Tovi3AudioProcessorEditor::closeSwitcherItem (juce::Component& item)
{
    if (frame.switcher.getCurrentComponent() == &item)
        frame.switcher.showComponent (&item);
    else if (auto* window = frame.switcher.getExternalWindow (&item))
        window->closeButtonPressed();
}

void Tovi3AudioProcessorEditor::refreshImpulseBrowserRoots()
{
    auto* browser = browserFrame.getContent();

    if (browser == nullptr)
        return;

    const auto& library = processor->getContentLibraryFolder();
    // juce::File expects an absolute path, so a library folder that is unset or relative is passed
    // on as an empty File.
    browser->setRootDirectories (processor->getUserImpulsesDirectory(),
                                 juce::File::isAbsolutePath (library) ? juce::File (library) : juce::File());
    browser->openFolderOfCurrentImpulse();
}

juce::Label* Tovi3AudioProcessorEditor::addLabel (juce::OwnedArray<juce::Component>& owner,
                                                  juce::Component& parent, const juce::String& text,
                                                  int width, int height)
{
    auto* label = new juce::Label ({}, text);
    parent.addAndMakeVisible (label);
    owner.add (label);

    // One given size is enough to store both properties. With width 80 and no height, the height
    // property is written as -1.
    if (width != -1 || height != -1)
    {
        label->getProperties().set (VantLib::QLayout::widthKey, width);
        label->getProperties().set (VantLib::QLayout::heightKey, height);
    }

    return label;
}

juce::TextEditor* Tovi3AudioProcessorEditor::addTextBlock (juce::OwnedArray<juce::Component>& owner,
                                                           juce::Component& parent, const juce::String& text)
{
    auto* block = new juce::TextEditor();
    block->setMultiLine (true, true);
    // The false keeps the initial text from being reported as a change.
    block->setText (text, false);
    block->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00ffffff));
    block->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    block->setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
    parent.addAndMakeVisible (block);
    owner.add (block);
    return block;
}

void Tovi3AudioProcessorEditor::applyFrameSkinColours()
{
    using namespace VantLib::SkinColourIds;
    processor->resetAnalyzerConfiguration();
    // The order matters from here on: this pass colours children of the editor in general, and the
    // cut label and the browser then receive their own colours. Run last, it could overwrite them.
    VantLib::applySkinTextColourToChildren (*skinStore, *this, FlatDesign__Surface_Text);
    irCutLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    irCutLabel.setColour (juce::Label::backgroundColourId, juce::Colours::red);

    if (auto* browser = browserFrame.getContent())
        VantLib::applySkinTextColourToChildren (*skinStore, *browser, FlatDesign__Foldable_Panel_Text);

    const juce::Button* buttons[] = {equalizerFrame.getOnOffButton(),   dampingFrame.getOnOffButton(),
                                     dynamicsFrame.getOnOffButton(),    browserFrame.getMinMaxButton(),
                                     imageFrame.getMinMaxButton(),      equalizerFrame.getMinMaxButton(),
                                     equalizerFrame.getOptionsButton(), modulationFrame.getMinMaxButton(),
                                     browserFrame.getOptionsButton()};

    // The frames return null for a button they were not given, so changing the table in
    // buildFrames does not break this loop.
    for (const auto* button : buttons)
        if (button != nullptr)
            VantLib::applySkinColoursToButton (
                *skinStore, *const_cast<juce::Button*> (button), FlatDesign__Foldable_Panel_Gradient_1,
                FlatDesign__Foldable_Panel_Gradient_1, FlatDesign__Foldable_Panel_Text,
                FlatDesign__Foldable_Panel_Text, 1.0f);

    repaint();
}

//==============================================================================
void Tovi3AudioProcessorEditor::paint (juce::Graphics& g)
{
    g.setColour (surfaceTextColour.getColour());
    g.drawText (processor->getMainData().getArrangement().getFileNamesText(), getFileNamesArea(),
                juce::Justification::centredLeft, true);
}

// Used both for painting and for the partial repaint when the arrangement changes, so the two
// cannot drift apart. The right end follows the early reflections diagram: with a top bar 50 high
// and the diagram ending at 700, the area runs from (25, 60) to (695, 70).
juce::Rectangle<int> Tovi3AudioProcessorEditor::getFileNamesArea() const
{
    const auto top = frame.topBarHeight + 10;
    const auto right = earlyReflectionsDiagram->getRight() - 5;
    return {juce::Point<int> (25, top), juce::Point<int> (right, top + 10)};
}

void Tovi3AudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // Only the bottom left corner counts. At a height of 768 that is x up to 9 and y from 759.
    if (e.x > 9 || e.y <= getHeight() - 10)
        return;

    // The counter starts at 5 and is compared before it is decremented, so the tests see 5, 4, 3,
    // 2, 1 and the fifth click shows the panel. Clicks elsewhere do not reset it, and later corner
    // clicks show the panel again.
    if (hiddenPanelClicks-- <= 1)
    {
        sidePanel->setVisible (true);
        layoutContent();
    }
}

//==============================================================================
void Tovi3AudioProcessorEditor::timerCallback()
{
    // Counted even while the editor is hidden. At 40 ms a tick, the refresh button is checked
    // every 80 ms and the slower group below every 400 ms.
    ++tickCount;

    if (! isOnScreen())
        return;

    if (mixPanel != nullptr)
        mixPanel->updateMeters();

    if (tickCount % 2 == 0)
        updateRefreshButton();

    if (tickCount % 10 == 0)
    {
        updateEngineWarning();
        updateCutNotice();

        // The impulse view's build needs the host's rate: an editor opened first gets it late.
        if (processor->getSampleRate() != impulseRenderRate)
        {
            // The new rate is stored first, so one change leads to one rebuild. The renderer's
            // listener callback is called directly, with no broadcaster behind it.
            impulseRenderRate = processor->getSampleRate();
            impulseRenderer->changeListenerCallback (nullptr);
        }
    }
}

bool Tovi3AudioProcessorEditor::isOnScreen()
{
    const juce::Component* top = this;

    // The loop tests components that have a parent; the topmost one leaves it untested and is
    // checked below, together with its peer. Without a peer there is no window on the desktop.
    for (; top->getParentComponent() != nullptr; top = top->getParentComponent())
        if (! top->isVisible())
            return false;

    const auto* peer = top->isVisible() ? top->getPeer() : nullptr;

    if (peer == nullptr)
        return false;

    // Asking the window system is a round trip: a shown window is asked every few ticks, a
    // minimised one every tick, so that the editor wakes up at once when it is restored.
    if (windowMinimised || tickCount % minimisedCheckTicks == 0)
        windowMinimised = peer->isMinimised();

    return ! windowMinimised;
}

void Tovi3AudioProcessorEditor::updateRefreshButton()
{
    auto& kernels = processor->getMainData().getTransitionProcessor();
    // The sum counts builds running, kernels waiting to come in and a requested follow-up; any one
    // of them is enough. One running build plus a follow-up gives 2, which is above 0.
    const auto working = kernels.getNumBuildsRunning() + kernels.getNumIncomingKernels() +
                             (kernels.isFollowUpRequested() ? 1 : 0) >
                         0;
    // Only while the host sends audio: the new kernel is heard only then.
    const auto shown = working && processor->isHostCalling();

    // The top bar is touched only when the state changes, not on each check.
    if (shown != frame.topBar->refreshButton.isVisible())
        frame.topBar->showRefreshButton (shown, shown);
}

void Tovi3AudioProcessorEditor::updateEngineWarning()
{
    auto& mainData = processor->getMainData();
    const auto failed = ! mainData.isKernelValid();
    auto& warning = frame.topBar->warningButton;

    // A change of visibility alters the space the top bar has to share out, hence its new layout
    // and repaint.
    if (failed != warning.isVisible())
    {
        warning.setVisible (failed);
        frame.topBar->resized();
        frame.topBar->repaint();
    }

    // Rewritten on each check while the failure lasts, so a newer error replaces the old text. The
    // closing bracket matches the one that ends engineErrorText.
    if (failed)
        warning.messageText = juce::String (engineErrorText) + mainData.getLastError() + ")";
}

void Tovi3AudioProcessorEditor::updateCutNotice()
{
    const auto cut = processor->getMainData().wasImpulseTruncated();

    if (cut == irCutLabel.isVisible())
        return;

    // The notice names the length limit, not the length of the file that was cut.
    if (cut)
        irCutLabel.setText (getCutNotice (VantLib::ConvolutionPluginV2_MainData::maxImpulseLength),
                            juce::dontSendNotification);

    irCutLabel.setVisible (cut);

    // Raised above children added after it, without taking the keyboard focus.
    if (cut)
        irCutLabel.toFront (false);
}

juce::String Tovi3AudioProcessorEditor::getCutNotice (double seconds)
{
    return "IR was cut to " + juce::String ((juce::int64) seconds) + " sec.";
}

//==============================================================================
void Tovi3AudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button != &frame.topBar->optionsButton)
        return;

    // The menu is asynchronous, so the editor may be gone when an item is chosen. forComponent
    // then passes null, which menuItemChosen tests for.
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (button),
                                juce::ModalCallbackFunction::forComponent (menuItemChosen, this));
}

juce::PopupMenu Tovi3AudioProcessorEditor::createMenu()
{
    juce::PopupMenu menu;
    menu.addItem (restoreDefaultItem, "Restore Default Settings");
    menu.addItem (preferencesItem, "Preferences");
    menu.addSectionHeader ("View");
    VantLib::ScaleHelper::createScalePopup (menu, this);
    menu.addSubMenu ("Appearance",
                     VantLib::SkinDb::createPopup (*skinStore, processor->getSkinStoreInfo(), this));

    // This item carries its own action instead of an id, so it needs its own guard against an
    // editor deleted while the menu is open.
    juce::Component::SafePointer<Tovi3AudioProcessorEditor> editor (this);
    menu.addItem (defaultPanelLayoutText,
                  [editor]
                  {
                      if (editor != nullptr)
                          editor->askPanelLayoutDefault();
                  });
    menu.addSeparator();
    menu.addItem (manualItem, "Manual");
    menu.addItem (aboutItem, "About");
    return menu;
}

void Tovi3AudioProcessorEditor::menuItemChosen (int result, Tovi3AudioProcessorEditor* editor)
{
    // A result of 0 means that the menu was dismissed without a choice.
    if (editor == nullptr || result == 0)
        return;

    switch (result)
    {
        case restoreDefaultItem:
            editor->processor->restoreDefaultState();

            // The defaults may bring a different impulse, so the browser selects the one now in
            // use.
            if (auto* browser = editor->browserFrame.getContent())
                browser->selectCurrentImpulse();
            break;

        case preferencesItem:
            editor->frame.switcher.showComponent (editor->preferencesPanel.get());
            break;

        case manualItem:
            editor->launcher.open (manualAddress);
            break;

        case aboutItem:
            editor->frame.switcher.showComponent (editor->frame.aboutBox.get());
            break;

        // Ids without a case here, such as that of an item with its own action, need nothing more.
        default:
            break;
    }
}

//==============================================================================
bool Tovi3AudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    // Accepts every drag whatever the file names; filesDropped does not look at file types either.
    return true;
}

void Tovi3AudioProcessorEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    showsFilesDragged (true);
}

void Tovi3AudioProcessorEditor::fileDragMove (const juce::StringArray&, int, int) {}

void Tovi3AudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    showsFilesDragged (false);
}

void Tovi3AudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // A drop ends the drag without a fileDragExit, so the overlay has to be hidden here as well.
    showsFilesDragged (false);

    // An empty list would empty the impulse arrangement: a drop of nothing keeps the impulse.
    if (files.isEmpty())
        return;

    juce::StringArray paths;

    // Absolute paths are normalised through juce::File; others go on unchanged, because File does
    // not accept a relative path. The files keep their order and are loaded in one call.
    for (const auto& path : files)
        paths.add (juce::File::isAbsolutePath (path) ? juce::File (path).getFullPathName() : path);

    processor->getMainData().loadImpulseFiles (paths);
}

void Tovi3AudioProcessorEditor::showsFilesDragged (bool shown)
{
    draggingOverlay.setVisible (shown);

    // The preferences panel and the referenced-files view are added after the overlay and would
    // otherwise cover it.
    if (shown)
        draggingOverlay.toFront (false);
}

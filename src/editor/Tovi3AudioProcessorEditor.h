#pragma once

#include "gui/diagrams/DragBar.h"
#include "gui/equalizer/Base.h"
#include "gui/frame/FoldableComponent.h"
#include "gui/frame/IRFileBrowser.h"
#include "gui/frame/StandardBasicGuiElements.h"
#include "gui/frame/VantAudioProcessorEditor.h"
#include "gui/impulse/AudioFileArrangementFileSelector.h"
#include "gui/impulse/ConvolutionEarlyRefectionsDiagram.h"
#include "gui/impulse/ConvolutionIRDiagram.h"
#include "gui/impulse/ConvolutionPluginGUIIRRender.h"
#include "platform/DesktopLauncher.h"
#include "reverb/Tovi3AudioProcessor.h"
#include "shared/NestedTimer.h"
#include "shared/ScopedButtonListener.h"
#include "shared/ScopedChangeListener.h"
#include "shared/ScopedValueListener.h"
#include "skins/SkinColourReference.h"

#include <memory>

class MixPanel;

/** The reverb's editor: the impulse view across the top, nine foldable panels below it, the
    impulse browser column at their right and a hidden side panel at the right edge, inside the
    standard frame's top bar. The scaling wrapper holds it.

    The arrangement follows the panel layout keys of the processor's preset-independent state
    (which frames are open or maximised, the widths of the browser column and the side panel);
    folding a frame, a maximise button or a drag bar writes them. The user can make the present
    layout the default of new instances ("PanelLayout" in the plug-in properties). Files dropped
    on the editor become the impulse. Message thread only.
*/
class Tovi3AudioProcessorEditor : public VantLib::VantAudioProcessorEditor,
                                  public juce::Timer,
                                  public juce::Button::Listener,
                                  public juce::DragAndDropContainer,
                                  public juce::FileDragAndDropTarget
{
public:
    /** The red frame shown while files are dragged over the editor; never takes the mouse. */
    class DraggingOverlay : public juce::Component
    {
    public:
        DraggingOverlay();
        void paint (juce::Graphics& g) override;
    };

    class RoutingPanel;
    class IRSetupPanel;
    class Preferences;
    class PresetPanel;
    class SidePanel;

    using PanelFrame = VantLib::FoldableComponent<VantLib::FoldableComponentContent>;
    using BrowserFrame = VantLib::FoldableComponent<VantLib::IRFileBrowser>;

    /** The menu's item ids. */
    enum MenuItem
    {
        aboutItem = 2,
        restoreDefaultItem = 3,
        manualItem = 4,
        preferencesItem = 5
    };

    static constexpr int minimumWidth = 960, minimumHeight = 740;
    static constexpr int maximumWidth = 1600, maximumHeight = 2040;
    static constexpr int defaultWidth = 1020, defaultHeight = 768;
    /** The main area's width that the side panel leaves at least: what the editor's minimum
        width leaves beside the side panel's default width. */
    static constexpr int minimumMainWidth = minimumWidth - 150;
    static constexpr int timerIntervalMs = 40;
    static constexpr const char* defaultPanelLayoutText = "Default Panel Layout";
    static constexpr const char* enlargeText = "Please enlarge the plugin-window";
    static constexpr const char* engineErrorText =
        "Sorry! Something went wrong, the engine could not be initialized\n(";
    static constexpr const char* panelLayoutQuestion =
        "When a new Tovi3 instance is created, should\nthe current panel layout be set as default?";

    explicit Tovi3AudioProcessorEditor (juce::AudioProcessor* processorToUse);
    ~Tovi3AudioProcessorEditor() override;

    //==============================================================================
    juce::ComponentBoundsConstrainer* getConstrainer() override { return &constrainer; }
    void layoutContent() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    /** The editor menu (restore, preferences, view settings, layout default, manual, about). */
    juce::PopupMenu createMenu();

    /** What a chosen menu id does; nothing for 0 or when the editor is gone. */
    static void menuItemChosen (int result, Tovi3AudioProcessorEditor* editor);

    /** Asks whether the present layout becomes the default of new instances. */
    void askPanelLayoutDefault();

    /** The layout dialog's answer: 1 stores the present layout keys, 2 the factory default (an
        invalid tree), 0 nothing. */
    static void panelLayoutDialogFinished (int result, Tovi3AudioProcessorEditor* editor);

    /** Binds the layout keys to the frames, maximise buttons and drag bars, then opens the frames
        of the effects that are on; a missing key shows its default, and nothing is written. */
    void bindPanelLayout();

    /** Shows the frames of the effects that are switched on open, without storing it; never folds
        one. */
    void openActivePanels();

    /** Gives the impulse browser the user's impulse folder and the content library as its roots
        and shows the folder of the impulse in use. */
    void refreshImpulseBrowserRoots();

    /** A label with the text, shown in parent and owned by owner; a width or height other than
        -1 becomes its row layout size. */
    static juce::Label* addLabel (juce::OwnedArray<juce::Component>& owner, juce::Component& parent,
                                  const juce::String& text, int width = -1, int height = -1);

    /** A transparent, word-wrapping block of text, shown in parent and owned by owner. */
    static juce::TextEditor* addTextBlock (juce::OwnedArray<juce::Component>& owner, juce::Component& parent,
                                           const juce::String& text);

    /** The cut notice: "IR was cut to " and the whole seconds, truncated toward zero. */
    static juce::String getCutNotice (double seconds);

    /** The address of the product manual. */
    static constexpr const char* manualAddress = "https://www.kelvarn.com/tovi3/manual";

    /** Opens the manual with the desktop's application (tests give it a runner of their own). */
    VantLib::Platform::DesktopLauncher launcher;

    //==============================================================================
    // What the tests look at
    Tovi3AudioProcessor& getReverbProcessor() noexcept { return *processor; }
    VantLib::StandardBasicGuiElements& getFrame() noexcept { return frame; }
    PanelFrame& getBasicFrame() noexcept { return basicFrame; }
    PanelFrame& getMixFrame() noexcept { return mixFrame; }
    PanelFrame& getEqualizerFrame() noexcept { return equalizerFrame; }
    BrowserFrame& getBrowserFrame() noexcept { return browserFrame; }
    PanelFrame& getModulationFrame() noexcept { return modulationFrame; }
    PanelFrame& getDampingFrame() noexcept { return dampingFrame; }
    PanelFrame& getDynamicsFrame() noexcept { return dynamicsFrame; }
    PanelFrame& getRoutingFrame() noexcept { return routingFrame; }
    PanelFrame& getImageFrame() noexcept { return imageFrame; }

    /** The nine frames in their order. */
    juce::Array<VantLib::FoldableComponentAbstract*> getPanelFrames();

    VantLib::ConvolutionEarlyRefectionsDiagram& getEarlyReflectionsDiagram() noexcept
    {
        return *earlyReflectionsDiagram;
    }
    VantLib::ConvolutionIRDiagram& getImpulseDiagram() noexcept { return *impulseDiagram; }
    VantLib::ConvolutionPluginGUIIRRender& getImpulseRenderer() noexcept { return *impulseRenderer; }
    VantLib::Equalizer::GUI::Base& getEqualizerBase() noexcept { return *equalizerBase; }
    juce::Label& getEnlargeLabel() noexcept { return enlargeLabel; }
    juce::Label& getCutLabel() noexcept { return irCutLabel; }
    DraggingOverlay& getDraggingOverlay() noexcept { return draggingOverlay; }
    VantLib::DragBar& getSidePanelBar() noexcept { return *sidePanelBar; }
    VantLib::DragBar& getBrowserBar() noexcept { return *browserBar; }
    juce::Component& getSidePanel() noexcept { return *sidePanel; }
    juce::Component& getPreferencesPanel() noexcept { return *preferencesPanel; }
    juce::ResizableCornerComponent& getResizeCorner() noexcept { return *resizeCorner; }
    VantLib::AudioFileArrangementFileSelector& getReferencedFilesView() noexcept
    {
        return *referencedFilesView;
    }

    /** Shows the referenced-files view a moment after it found a missing file. */
    VantLib::NestedTimer& getReferencedFilesDelay() noexcept { return referencedFilesDelay; }
    static constexpr int referencedFilesDelayMs = 500;
    int getTickCount() const noexcept { return tickCount; }

private:
    void buildImpulseView();
    void createEqualizerBase();
    void buildFrames();
    void wireEqualizerFrame();
    VantLib::FoldableComponentContent* createPanelContent (PanelFrame& panelFrame);
    /** Ties a frame's on/off button to what its panel switches. */
    void bindOnOffButton (PanelFrame& panelFrame);
    void buildTopBar();
    void buildReferencedFilesView();
    void closeSwitcherItem (juce::Component& item);
    void applyFrameSkinColours();
    void showsFilesDragged (bool shown);
    void updateEngineWarning();
    void updateCutNotice();
    void updateRefreshButton();
    /** Where paint writes the arrangement's file names. */
    juce::Rectangle<int> getFileNamesArea() const;
    /** isShowing, with the window system's minimised state asked only now and then. */
    bool isOnScreen();
    VantLib::PresetIndepenentState& getLayoutState();

    int hiddenPanelClicks = 5;
    juce::SharedResourcePointer<VantLib::SkinDb::SkinStoreInternal> skinStore;
    std::unique_ptr<juce::Drawable> logo;
    juce::ComponentBoundsConstrainer constrainer;
    VantLib::StandardBasicGuiElements frame;
    std::unique_ptr<VantLib::ConvolutionPluginGUIIRRender> impulseRenderer;
    juce::Label enlargeLabel{{}, enlargeText};
    std::unique_ptr<VantLib::ConvolutionEarlyRefectionsDiagram> earlyReflectionsDiagram;
    std::unique_ptr<VantLib::ConvolutionIRDiagram> impulseDiagram;
    std::unique_ptr<VantLib::Equalizer::GUI::Base> equalizerBase;
    DraggingOverlay draggingOverlay;

    PanelFrame basicFrame, mixFrame, equalizerFrame;
    BrowserFrame browserFrame;
    PanelFrame modulationFrame, dampingFrame, dynamicsFrame, routingFrame, imageFrame;

    std::unique_ptr<juce::Component> sidePanel;
    std::unique_ptr<VantLib::DragBar> sidePanelBar, browserBar;
    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;
    std::unique_ptr<juce::Component> preferencesPanel;
    VantLib::NestedTimer referencedFilesDelay;
    std::unique_ptr<VantLib::AudioFileArrangementFileSelector> referencedFilesView;

    VantLib::ScopedButtonListener buttonListener;
    VantLib::ScopedChangeListener changeListener{"Tovi3AudioProcessorEditor"};
    VantLib::ScopedValueListener valueListener;
    juce::Label irCutLabel;
    bool autoOpenPanels = true;
    Tovi3AudioProcessor* const processor;
    int tickCount = 0;
    static constexpr int minimisedCheckTicks = 10;
    bool windowMinimised = false;
    double impulseRenderRate = 0.0;
    VantLib::SkinColourReference surfaceTextColour{VantLib::SkinColourIds::FlatDesign__Surface_Text};
    bool engineWarningShown = false;
    MixPanel* mixPanel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tovi3AudioProcessorEditor)
};

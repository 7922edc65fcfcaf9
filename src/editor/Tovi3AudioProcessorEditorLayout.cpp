// The editor's arrangement: the layout pass, the binding of the layout keys and the default
// layout of new instances.

#include "editor/Tovi3AudioProcessorEditor.h"

#include "core/SettingsPropertyWithDefault.h"
#include "editor/PanelOpenValueSource.h"
#include "reverb/PanelLayout.h"

namespace
{
/** One frame in a flex row: grows and shrinks from its basis while open, a fixed 30 px strip while
    folded. */
juce::FlexItem makePanelFlexItem (VantLib::FoldableComponentAbstract& frame, float openBasis,
                                  juce::FlexItem::Margin margin, bool fixedWhenOpen = false)
{
    // An open frame with fixedWhenOpen neither grows nor shrinks, so the mix frame stays at its
    // basis of 230 px while its neighbours share what is left.
    const auto open = frame.isOpen();
    const auto flexible = open && ! fixedWhenOpen;
    return juce::FlexItem (frame)
        .withFlex (flexible ? 1.0f : 0.0f, flexible ? 1.0f : 0.0f, open ? openBasis : 30.0f)
        .withMargin (margin);
}

// Places the items from left to right. performLayout sets the bounds of the components themselves,
// so the FlexBox can be a temporary.
void performPanelRow (juce::Array<juce::FlexItem> items, juce::Rectangle<int> area)
{
    juce::FlexBox row;
    row.items = std::move (items);
    row.performLayout (area.toFloat());
}

/** Whether a stored layout value has the type its key needs: a number for a size, a number or a
    bool for a flag. Anything else reads as the key's default. */
bool hasLayoutValueType (const juce::var& value, const juce::var& defaultValue)
{
    // A void var, which a missing property gives, is neither numeric nor bool and so leads to the
    // default.
    const auto numeric = value.isInt() || value.isInt64() || value.isDouble();
    return defaultValue.isBool() ? (numeric || value.isBool()) : numeric;
}

juce::var readLayoutValue (const VantLib::Settings& state, const char* key)
{
    // The lock covers just the read. The var is returned by value, so callers convert it without
    // holding the lock.
    const juce::ScopedLock sl (state.lock);
    return state.tree[key];
}

bool readLayoutFlag (const VantLib::Settings& state, const char* key, bool defaultValue)
{
    // The bool default turns into a bool var here, which makes the type check accept numbers too:
    // a stored 1 reads as true, a 0 as false.
    const auto value = readLayoutValue (state, key);
    return hasLayoutValueType (value, defaultValue) ? (bool) value : defaultValue;
}

/** A stored size as a whole number of pixels within what an editor can be; anything else, NaN
    included, reads as the key's default. */
int readLayoutSize (const VantLib::Settings& state, const char* key, int defaultValue)
{
    const auto value = readLayoutValue (state, key);

    if (! hasLayoutValueType (value, defaultValue))
        return defaultValue;

    const auto size = (double) value;
    // NaN is the one value unequal to itself. The clamp comes before the cast because converting
    // an out-of-range double to int is undefined: 1e12 becomes 100000, and 149.9 is cut to 149.
    return size == size ? (int) juce::jlimit (-100000.0, 100000.0, size) : defaultValue;
}

/** The source of a frame's open state once its key is bound. */
PanelOpenValueSource* getOpenStateSource (VantLib::FoldableComponentAbstract& frame)
{
    // Gives null as long as the frame's value has another kind of source, as before
    // bindPanelLayout has run, so callers test the result.
    return dynamic_cast<PanelOpenValueSource*> (&frame.openState.getValueSource());
}

// The margins run top, right, bottom, left. A row item keeps 5 px below it and to its left;
// lastItemMargin adds 5 px on the right for the end of a maximised row.
const juce::FlexItem::Margin rowItemMargin{0.0f, 0.0f, 5.0f, 5.0f};
const juce::FlexItem::Margin lastItemMargin{0.0f, 5.0f, 5.0f, 5.0f};
} // namespace

// Works from the outside in, and the order matters: the side panel's share fixes the main width,
// the diagrams' bounds fix where the frames start, and the content scale is read from the height
// the modulation frame has after the rows are placed. The stored layout is only read here.
void Tovi3AudioProcessorEditor::layoutContent()
{
    const auto W = getWidth();
    const auto H = getHeight();

    if (H == 0)
        return;

    auto& state = getLayoutState();
    draggingOverlay.setBounds (0, 0, W, H);

    // The stored width is drawn within the bar's range and never written back: a pass that
    // wrote would run the layout again, and at a host's first 1 x 1 size it never settled.
    sidePanelBar->maximum = juce::jmax (sidePanelBar->minimum, W - minimumMainWidth);
    const auto side = sidePanelBar->limit (readLayoutSize (state, "SidePanelSize", 150));
    // With the side panel hidden the main area takes the full width, and the bar and panel placed
    // further down land at x = W, outside the editor.
    const auto mainW = sidePanel->isVisible() ? juce::jmax (10, W - side) : W;
    const auto third = mainW / 3;
    const auto top = frame.topBarHeight;
    // The diagrams end 5 px above 40 % of the height, and the frames start 10 px below that. At H
    // = 600 this gives 235 and 245.
    const auto diagramBottom = H * 40 / 100 - 5;

    irCutLabel.setBounds (third - 140, top + 6, 135, 18);
    using Corners = juce::Rectangle<int>;
    // The two-point constructor of juce::Rectangle sorts its corners. If a tiny editor puts the
    // bottom above the top, the result is still a rectangle without negative size.
    earlyReflectionsDiagram->setBounds (Corners ({5, top + 15}, {third, diagramBottom}));
    impulseDiagram->setBounds (Corners ({third, top + 15}, {mainW - 5, diagramBottom}));
    enlargeLabel.setBounds (Corners ({5, top + 15}, {mainW, diagramBottom}));

    // The impulse diagram's size decides for both diagrams. With mainW = 600 it spans 200 to 595,
    // which is 395 px, so both are hidden and the label takes their place. The bounds are set even
    // then, because the frames below are measured from them.
    const auto diagramsShown = impulseDiagram->getHeight() >= 101 && impulseDiagram->getWidth() >= 401;
    impulseDiagram->setVisible (diagramsShown);
    earlyReflectionsDiagram->setVisible (diagramsShown);
    enlargeLabel.setVisible (! diagramsShown);

    const auto browserShown = readLayoutFlag (state, "ShowFileBrowserPanel", true);
    const auto browserMaximised = readLayoutFlag (state, "BrowserMaximized", false);
    // Several maximised flags can be stored at once. The browser wins over the equalizer and the
    // equalizer over the modulation, so at most one of the three is true here.
    const auto equalizerMaximised = readLayoutFlag (state, "EQMaximized", false) && ! browserMaximised;
    const auto modulationMaximised =
        readLayoutFlag (state, "ModulationMaximized", false) && ! equalizerMaximised && ! browserMaximised;
    const auto normal = ! (browserMaximised || equalizerMaximised || modulationMaximised);
    // A stored width outside the bar's range is used as stored, but never wider than the main area.
    const auto storedBrowserWidth =
        juce::jlimit (0, juce::jmax (0, mainW), readLayoutSize (state, "IrBrowserSize", 265));
    // A folded browser keeps a 30 px strip, and a maximised panel leaves it no column. With right
    // = 795 and a width of 265, splitX is 530: main runs from 5 to 525, the bar fills 525 to 530
    // and the browser column runs from 530 to 790.
    const auto browserWidth = normal ? (browserShown ? storedBrowserWidth : 30) : 0;

    const auto right = impulseDiagram->getRight();
    const auto below = impulseDiagram->getBottom() + 10;
    const auto splitX = right - browserWidth;
    const auto main = Corners ({5, below}, {splitX - 5, H - 5});
    const auto browserColumn = Corners ({splitX, below}, {right - 5, H - 10});

    for (auto* normalOnly : {&basicFrame, &mixFrame, &dampingFrame, &dynamicsFrame, &routingFrame})
        normalOnly->setVisible (normal);

    // The image frame joins the maximised browser because the buttons of both are bound to the
    // same key.
    browserFrame.setVisible (normal || browserMaximised);
    imageFrame.setVisible (normal || browserMaximised);
    equalizerFrame.setVisible (normal || equalizerMaximised);
    modulationFrame.setVisible (normal || modulationMaximised);
    browserBar->setVisible (normal && browserShown);

    if (browserMaximised)
    {
        performPanelRow ({makePanelFlexItem (browserFrame, 180.0f, rowItemMargin),
                          makePanelFlexItem (imageFrame, 180.0f, lastItemMargin)},
                         main);
    }
    else if (equalizerMaximised)
    {
        performPanelRow ({makePanelFlexItem (equalizerFrame, 180.0f, lastItemMargin)}, main);
    }
    else if (modulationMaximised)
    {
        performPanelRow ({makePanelFlexItem (modulationFrame, 400.0f, lastItemMargin)}, main);
    }
    else
    {
        // The lower row gets two fifths, rounded down, and the upper row the rest, so no pixel is
        // lost: a height of 347 splits into 209 and 138.
        const auto m = main.getHeight();
        const auto l = (2 * m) / 5;
        performPanelRow ({makePanelFlexItem (basicFrame, 180.0f, rowItemMargin),
                          makePanelFlexItem (mixFrame, 230.0f, rowItemMargin, true),
                          makePanelFlexItem (equalizerFrame, 180.0f, rowItemMargin)},
                         main.withHeight (m - l));
        performPanelRow ({makePanelFlexItem (modulationFrame, 315.0f, rowItemMargin),
                          makePanelFlexItem (dampingFrame, 108.0f, rowItemMargin),
                          makePanelFlexItem (dynamicsFrame, 160.0f, rowItemMargin),
                          makePanelFlexItem (routingFrame, 130.0f, rowItemMargin),
                          makePanelFlexItem (imageFrame, 100.0f, rowItemMargin)},
                         main.withTop (main.getBottom() - l));
        browserFrame.setBounds (browserColumn);
        browserBar->setBounds (splitX - 5, main.getY(), 5, m);
    }

    // Must follow the row layout, whose result it reads. A modulation frame 250 px high means
    // scale 1, and 200 px gives 0.8 and tree rows of 18 px; the scale stops falling at 0.7. While
    // another panel is maximised the frame isn't laid out, so its last height counts.
    const auto k = juce::jmax (0.7f, (float) modulationFrame.getHeight() / 250.0f);

    if (auto* browser = browserFrame.getContent(); browser != nullptr && browser->getTreeBrowser() != nullptr)
        browser->getTreeBrowser()->getFileTree().setItemHeight ((int) (23.0f * k));

    // Minimum and absolute difference make the bar span the distance between top and H - 15
    // whichever is larger, matching the sorted corners of sideArea.
    sidePanelBar->setBounds (mainW, juce::jmin (top, H - 15), 5, std::abs (top - (H - 15)));
    const auto sideArea = Corners ({mainW + 5, top}, {W, H - 15});
    sidePanel->setBounds (sideArea.withWidth (juce::jmax (5, sideArea.getWidth())));

    // Taking 100 px off each side needs more than 200 px in both directions; a smaller editor
    // gives the pages an empty area. At 900 x 600 they get 700 x 400.
    const auto switcherArea = W > 200 && H > 200 ? getLocalBounds().reduced (100) : juce::Rectangle<int>();
    frame.switcher.setItemArea (preferencesPanel.get(), switcherArea);
    frame.switcher.setItemArea (referencedFilesView.get(), switcherArea);

    resizeCorner->setBounds (W - 10, H - 10, 10, 10);
    frame.layoutOverlays();

    // A maximised modulation frame is much higher, and k would enlarge its content with it, so the
    // content stays at scale 1 instead.
    modulationFrame.setContentScale (readLayoutFlag (state, "ModulationMaximized", false) ? 1.0f : k);
    routingFrame.setContentScale (k);
    basicFrame.setContentScale (1.15f * k);
    dampingFrame.setContentScale (k);
    dynamicsFrame.setContentScale (k);
}

//==============================================================================
void Tovi3AudioProcessorEditor::bindPanelLayout()
{
    auto& state = getLayoutState();

    // A missing key, or one of the wrong type, shows its default: binding writes nothing.
    const auto storedOrDefault = [&state] (const char* key, const juce::var& defaultValue)
    {
        // The predicate holds its own copy of defaultValue, since the reference ends with this
        // call while the value source can live on.
        return VantLib::makePropertyValueWithDefault (state, key, defaultValue,
                                                      [defaultValue] (const juce::var& value)
                                                      { return hasLayoutValueType (value, defaultValue); });
    };

    const auto bind = [&storedOrDefault] (const char* key, const juce::var& defaultValue, juce::Value& target)
    { target.referTo (storedOrDefault (key, defaultValue)); };

    // Puts a PanelOpenValueSource between the frame and its stored key, so that openActivePanels
    // can open the frame without changing the key. juce::Value counts references to its source and
    // deletes it with the last one.
    const auto bindFrame = [&storedOrDefault] (const char* key, bool defaultValue, auto& panelFrame)
    {
        panelFrame.openState.referTo (
            juce::Value (new PanelOpenValueSource (storedOrDefault (key, defaultValue))));
        panelFrame.updateOpenState();
    };

    bind ("SidePanelSize", 150, sidePanelBar->value);
    bind ("IrBrowserSize", 265, browserBar->value);
    bindFrame ("ShowEqPanel", true, equalizerFrame);
    bindFrame ("ShowBasicParametersPanel", true, basicFrame);
    bindFrame ("ShowMixPanel", true, mixFrame);
    bindFrame ("ShowFileBrowserPanel", true, browserFrame);
    bind ("BrowserMaximized", false, browserFrame.getMinMaxButton()->getToggleStateValue());
    bindFrame ("ShowModulationPanel", false, modulationFrame);
    bind ("ModulationMaximized", false, modulationFrame.getMinMaxButton()->getToggleStateValue());
    bindFrame ("ShowDampingPanel", false, dampingFrame);
    bindFrame ("ShowDynamicsPanel", false, dynamicsFrame);
    bindFrame ("ShowRoutingPanel", true, routingFrame);
    bindFrame ("ShowImagePanel", true, imageFrame);
    // The same key as the browser frame's button, so either button maximises or restores the pair.
    bind ("BrowserMaximized", false, imageFrame.getMinMaxButton()->getToggleStateValue());
    bind ("EQMaximized", false, equalizerFrame.getMinMaxButton()->getToggleStateValue());

    // Frames opened for their effects went with the old binding.
    openActivePanels();
}

// Opens the frames whose effects are in use. It relies on the sources that bindFrame installs, so
// it has to run after the binding; a frame without one is skipped.
void Tovi3AudioProcessorEditor::openActivePanels()
{
    if (! autoOpenPanels)
        return;

    // The parameters are bypass switches, so a value below 0.5 means the effect is on. An id that
    // no parameter has counts as off and opens nothing.
    const auto isOn = [this] (const char* bypassId)
    {
        for (auto* parameter : processor->getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
                withId != nullptr && withId->paramID == bypassId)
                return withId->getValue() < 0.5f;

        return false;
    };

    // The frames open for this editor; the state keeps the user's own choice.
    const auto openIf = [] (bool active, auto& panelFrame)
    {
        // An inactive effect leaves its frame as it is; nothing is folded here.
        if (auto* source = getOpenStateSource (panelFrame); active && source != nullptr)
        {
            source->openUnstored();
            panelFrame.updateOpenState();
        }
    };

    auto& parameters = processor->getMainData().getParameters();
    openIf (isOn ("EQBYPASS"), equalizerFrame);
    openIf (isOn ("DYNBYPASS"), dynamicsFrame);
    openIf (parameters.getBoolProperty ("DampingOn", true), dampingFrame);
    openIf (VantLib::getModulationTarget (parameters) != 1, modulationFrame);
}

//==============================================================================
void Tovi3AudioProcessorEditor::askPanelLayoutDefault()
{
    // The box returns at once and the answer arrives later in panelLayoutDialogFinished.
    juce::AlertWindow::showYesNoCancelBox (
        juce::MessageBoxIconType::QuestionIcon, defaultPanelLayoutText, panelLayoutQuestion,
        "Yes, set current layout as default", "Use the factory default for new Tovi3 instances", "Cancel",
        this, juce::ModalCallbackFunction::forComponent (panelLayoutDialogFinished, this));
}

void Tovi3AudioProcessorEditor::panelLayoutDialogFinished (int result, Tovi3AudioProcessorEditor* editor)
{
    // forComponent passes null if the editor was deleted while the question was open. A result of
    // 0 is Cancel, 1 the first button and 2 the second.
    if (editor == nullptr || result == 0)
        return;

    auto& properties = editor->processor->getProperties();

    if (result == 2)
    {
        // The factory choice hands over an invalid tree, not a copy of the factory values.
        properties.setValueTree ("PanelLayout", juce::ValueTree());
        return;
    }

    // Collected in a tree of its own, so the frames marked open further down don't alter the
    // editor's state.
    juce::ValueTree layout ("PanelLayout");
    auto& state = editor->getLayoutState();
    {
        const juce::ScopedLock sl (state.lock);

        // The default layout supplies the list of keys, which keeps other properties of the state
        // out. A key the state lacks is left out as well, not filled with its default.
        for (const auto& key : createDefaultPanelLayout())
            if (state.tree.hasProperty (key))
                layout.setProperty (key, state.tree[key], nullptr);
    }

    // Frames shown open for their effects are part of the layout the user sees.
    for (const auto& [key, frame] : {std::pair<const char*, VantLib::FoldableComponentAbstract*> (
                                         "ShowEqPanel", &editor->equalizerFrame),
                                     {"ShowDynamicsPanel", &editor->dynamicsFrame},
                                     {"ShowDampingPanel", &editor->dampingFrame},
                                     {"ShowModulationPanel", &editor->modulationFrame}})
        if (auto* source = getOpenStateSource (*frame); source != nullptr && source->isOpenedUnstored())
            layout.setProperty (key, true, nullptr);

    properties.setValueTree ("PanelLayout", layout);
}

#include "editor/DampingPanel.h"
#include "editor/PanelTestSupport.h"
#include "support/ComponentSnapshot.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace tovi::test::reverbeditor;
using tovi::test::pumpMessagesUntil;

namespace
{
/** Builds the editor as JUCE's VST3 wrapper does: on the host's thread, which is not yet the
    message thread, while that thread holds the message manager's lock. This (message) thread
    serves the lock meanwhile. */
std::unique_ptr<Tovi3AudioProcessorEditorScaleWrapper>
createUnderMessageManagerLock (juce::AudioProcessor& processor)
{
    std::unique_ptr<Tovi3AudioProcessorEditorScaleWrapper> editor;
    std::atomic<bool> built{false};

    std::thread hostThread (
        [&]
        {
            const juce::MessageManagerLock lock;
            editor.reset (dynamic_cast<Tovi3AudioProcessorEditorScaleWrapper*> (processor.createEditor()));
            built = true;
        });

    EXPECT_TRUE (pumpMessagesUntil ([&] { return built.load(); }, 60000));
    hostThread.join();
    return editor;
}

/** One line per component of the editor: where it is in the tree, whether it is visible, and what
    a user reads off it (values, texts, selections, toggles and the colours they are drawn in). */
juce::StringArray describeControls (juce::Component& component, const juce::String& path = "editor")
{
    juce::StringArray lines;
    auto line = path + (component.isVisible() ? "" : " hidden");

    if (auto* slider = dynamic_cast<juce::Slider*> (&component))
        line << " slider " << slider->getValue() << " box "
             << slider->findColour (juce::Slider::textBoxBackgroundColourId).toString();
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
        line << " box " << box->getSelectedId() << " '" << box->getText() << "' "
             << box->findColour (juce::ComboBox::backgroundColourId).toString();
    else if (auto* label = dynamic_cast<juce::Label*> (&component))
        line << " label '" << label->getText() << "' "
             << label->findColour (juce::Label::backgroundColourId).toString() << " "
             << label->findColour (juce::Label::textColourId).toString();
    else if (auto* button = dynamic_cast<juce::Button*> (&component))
        line << " button " << (int) button->getToggleState() << " '" << button->getButtonText() << "' "
             << button->findColour (juce::TextButton::buttonColourId).toString();
    else if (auto* text = dynamic_cast<juce::TextEditor*> (&component))
        line << " text '" << text->getText() << "'";

    lines.add (line);

    for (int i = 0; i < component.getNumChildComponents(); ++i)
        lines.addArray (describeControls (*component.getChildComponent (i), path + "/" + juce::String (i)));

    return lines;
}

/** The lines of actual that differ from reference, for the failure message. */
juce::String differingLines (const juce::StringArray& reference, const juce::StringArray& actual)
{
    juce::String differences;
    int count = 0;

    for (int i = 0; i < juce::jmax (reference.size(), actual.size()); ++i)
        if (reference[i] != actual[i] && ++count <= 12)
            differences << "\n  expected " << reference[i] << "\n  shown    " << actual[i];

    return juce::String (count) + " differing" + differences;
}

/** The share of pixels that differ by more than a few steps in any channel. */
double differingPixelShare (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 1.0;

    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

            if (std::abs (p.getRed() - q.getRed()) > 3 || std::abs (p.getGreen() - q.getGreen()) > 3 ||
                std::abs (p.getBlue() - q.getBlue()) > 3)
                ++differing;
        }

    return (double) differing / (double) (a.getWidth() * a.getHeight());
}

/** What the editor shows once its impulse view has drawn. */
struct EditorPicture
{
    juce::StringArray controls;
    juce::Image image;
};

EditorPicture pictureOf (Tovi3AudioProcessorEditorScaleWrapper& wrapper, const juce::String& name)
{
    auto& renderer = wrapper.getContent()->getImpulseRenderer();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return renderer.getPublished().numSamples > 0; }, 60000)) << name;

    // The browser marks the current impulse once its folders are listed.
    using SelectionTimer = VantLib::FileTreeBrowser::SelectDeeplyNestedFileTimer;
    EXPECT_TRUE (pumpMessagesUntil ([] { return SelectionTimer::getLiveTimers().isEmpty(); }, 60000)) << name;
    tovi::test::drainPendingMessages();
    return {describeControls (*wrapper.getContent()), tovi::test::takeSnapshot (wrapper, name)};
}

} // namespace

TEST (EditorUnderMessageManagerLock, showsTheStatesValuesAndSkinAsAnEditorBuiltOnTheMessageThreadDoes)
{
    EditorHarness harness (false);
    harness.processor->prepareToPlay (48000.0, 512);

    auto reference = [&]
    {
        harness.open();
        auto picture = pictureOf (*harness.wrapper, "message thread");
        harness.wrapper.reset();
        return picture;
    }();

    // Built, closed and built again, as hosts re-open editors.
    for (const auto* name : {"message manager lock", "message manager lock again"})
    {
        SCOPED_TRACE (name);
        auto wrapper = createUnderMessageManagerLock (*harness.processor);
        ASSERT_NE (wrapper, nullptr);
        auto& editor = *wrapper->getContent();

        // The values a user reads, against the state they come from.
        struct Control
        {
            const char* what;
            double shown, stored;
        };

        auto& stereoInSlider = dynamic_cast<VantLib::ParameterSlider&> (
            *panelOf<MainParameterPanel> (editor.getBasicFrame()).getControls()[6]);
        ASSERT_NE (stereoInSlider.getParameter(), nullptr);
        auto& damping = panelOf<DampingPanel> (editor.getDampingFrame());
        auto& parameters = harness.processor->getMainData().getParameters();
        const auto shownBy = [&] (DampingPanel::SliderIndex index)
        { return damping.getSlider (index).getSlider().getValue(); };

        const Control controls[] = {
            {"Stereo-In", stereoInSlider.getSlider().getValue(), stereoInSlider.getParameter()->getValue()},
            {"low/mid crossover", shownBy (DampingPanel::lowMidSeparation),
             parameters.getDoubleProperty ("DampingLowMidSeparationFrequenzyLog", std::log (200.0))},
            {"mid/high crossover", shownBy (DampingPanel::midHighSeparation),
             parameters.getDoubleProperty ("DampingMidHighSeparationFrequenzyLog", std::log (4000.0))},
        };

        for (const auto& control : controls)
            EXPECT_NEAR (control.shown, control.stored, 1.0e-6) << control.what;

        const auto shown = pictureOf (*wrapper, name);
        EXPECT_EQ (shown.controls, reference.controls) << differingLines (reference.controls, shown.controls);
        EXPECT_LT (differingPixelShare (shown.image, reference.image), 0.002);
    }
}

// Every stored value the editor sizes its drawing by, set to an extreme, still lets the editor
// open and lay out, with no more grid lines than its diagrams have pixels and nothing drawn from
// a value that is not a finite number.

#include "editor/ReverbEditorTestSupport.h"
#include "equalizer/EqualizerCoreEqSettings.h"
#include "gui/diagrams/DiagramDisplay.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace tovi::test::reverbeditor;

namespace
{
/** Where a stored value lives: the settings tree of one part of the processor. */
using StoreFunction = std::function<void (Tovi3AudioProcessorWithEditor&, const juce::var&)>;

// One case of the suite: the key, how to write it, and which list of extremes suits its type.
struct StoredValue
{
    // Also becomes part of the test's name, so it has to stay within letters, digits and
    // underscores. The pointer is kept as it is, hence the string literals below.
    const char* name;
    StoreFunction store;
    bool integer;
};

// Writes straight into the tree under the settings' lock, with no undo manager and no range check
// here, so the extreme arrives just as a loaded state could hold it.
void storeIn (VantLib::Settings& settings, const char* key, const juce::var& value)
{
    const juce::ScopedLock sl (settings.lock);
    settings.tree.setProperty (key, value, nullptr);
}

// The settings are looked up when the value is stored, not when the case is made, because a new
// processor exists for each value. Key and lookup are captured by copy, as the returned case
// outlives this call.
StoredValue inSettings (const char* key, std::function<VantLib::Settings&(Tovi3AudioProcessorWithEditor&)> of,
                        bool integer = false)
{
    return {key,
            [key, of] (Tovi3AudioProcessorWithEditor& p, const juce::var& v) { storeIn (of (p), key, v); },
            integer};
}

// The analyser's configuration is written through its own setProperty rather than through a
// settings tree.
StoredValue inAnalyser (const char* key, bool integer = false)
{
    return {key,
            [key] (Tovi3AudioProcessorWithEditor& p, const juce::var& v)
            { p.getAnalyzerConfiguration().setProperty (key, v); },
            integer};
}

/** Every point of the volume envelope at the value, on x or y. */
StoredValue inEnvelopePoints (const char* key)
{
    return {key,
            [key] (Tovi3AudioProcessorWithEditor& p, const juce::var& v)
            {
                using Kind = VantLib::ConvolutionParameters::EnvelopeKind;
                auto& parameters = p.getMainData().getParameters();

                // Both envelopes get the value, not just the volume one.
                for (const auto kind : {Kind::volume, Kind::lowPass})
                {
                    auto envelope = parameters.getEnvelope (kind);
                    auto points = envelope.getChildWithName ("EnvelopePoints");

                    // A ValueTree is a handle to shared data, so changing the loop's copy changes
                    // the point itself. Without an "EnvelopePoints" child the loop runs zero
                    // times.
                    for (auto point : points)
                        point.setProperty (key, v, nullptr);

                    // Hands the edited tree back, so the change arrives whether getEnvelope gave
                    // out the stored tree or a copy.
                    parameters.setEnvelope (kind, envelope);
                }
            },
            false};
}

std::vector<StoredValue> storedValues()
{
    // The return type is spelled out in these lookups because a lambda would otherwise deduce a
    // plain Settings and try to return a copy.
    const auto thumbnail = [] (Tovi3AudioProcessorWithEditor& p) -> VantLib::Settings&
    { return p.getMainData().getThumbnailSettings(); };
    const auto impulseZoom = [] (Tovi3AudioProcessorWithEditor& p) -> VantLib::Settings&
    { return p.getMainData().getImpulseZoom(); };
    const auto reflectionsZoom = [] (Tovi3AudioProcessorWithEditor& p) -> VantLib::Settings&
    { return p.getMainData().getEarlyReflectionsZoom(); };
    const auto parameters = [] (Tovi3AudioProcessorWithEditor& p) -> VantLib::Settings&
    { return p.getMainData().getParameters(); };
    const auto equaliser = [] (Tovi3AudioProcessorWithEditor& p) -> VantLib::Settings&
    { return p.getEqualizer().getSettings(); };
    const auto layout = [] (Tovi3AudioProcessorWithEditor& p) -> VantLib::Settings&
    { return *p.getPresetIndependentState(); };

    // Tests address the entries by index and call this function again for the list, so the order
    // must be the same on every call. Adding an entry adds a test, but inserting one renumbers
    // those after it.
    return {
        inSettings ("LogResolution", thumbnail),
        inSettings ("ShowSingleChannel", thumbnail, true),
        inSettings ("Logarithmic", thumbnail),
        inSettings ("ZoomStartPosition", impulseZoom),
        inSettings ("ZoomEndPosition", impulseZoom),
        inSettings ("ZoomStartPosition", reflectionsZoom),
        inSettings ("ZoomEndPosition", reflectionsZoom),
        inSettings ("BeginPosition", parameters),
        inSettings ("EndPosition", parameters),
        inSettings ("EarlyReflectionsAnalysisWindowSizeMs", parameters),
        inSettings ("EarlyReflectionsPeakDistanceMs", parameters),
        inSettings ("Pitch", parameters),
        inSettings ("DecayPerSecond", parameters),
        inAnalyser ("DisplayMinDb"),
        inAnalyser ("DisplayMaxDb"),
        inAnalyser ("GapSize", true),
        inAnalyser ("NumberOfPeakFrequenciesToDetect", true),
        inAnalyser ("BandsPerOctave", true),
        inAnalyser ("FFTSizePowerOfTwo", true),
        inAnalyser ("TimeBufferInMS"),
        inAnalyser ("NumInputChannels", true),
        inEnvelopePoints ("X"),
        inEnvelopePoints ("Y"),
        inSettings ("ShowPhase", equaliser),
        inSettings ("ShowSlider", equaliser),
        inSettings ("SidePanelSize", layout, true),
        inSettings ("IrBrowserSize", layout, true),
    };
}

// Searches depth first and goes on below a diagram it has found, so nested ones are collected too.
void collectDiagrams (juce::Component& component, juce::Array<VantLib::DiagramDisplay*>& found)
{
    if (auto* diagram = dynamic_cast<VantLib::DiagramDisplay*> (&component))
        found.add (diagram);

    for (auto* child : component.getChildren())
        collectDiagrams (*child, found);
}

/** The diagrams hold no more lines than their axes have pixels (a few for one without a size
    yet), and every line they draw lies on a finite pixel. */
void expectDiagramsBounded (Tovi3AudioProcessorEditorScaleWrapper& wrapper)
{
    juce::Array<VantLib::DiagramDisplay*> diagrams;
    collectDiagrams (wrapper, diagrams);
    // Without diagrams the loop below would pass without checking anything.
    ASSERT_FALSE (diagrams.isEmpty());

    for (auto* diagram : diagrams)
    {
        // For example, 675 x 247 allows 675 + 247 + 16 = 938 lines, and a diagram with no size yet
        // allows 32 + 32 + 16 = 80. An extreme range divided into fixed steps would go far beyond
        // that.
        const auto allowed = std::max (diagram->getWidth(), 32) + std::max (diagram->getHeight(), 32) + 16;
        EXPECT_LE (diagram->getCoordinateLines().size(), allowed)
            << diagram->getName() << " " << diagram->getWidth() << " x " << diagram->getHeight();

        for (const auto* line : diagram->getCoordinateLines())
        {
            // A line without a position has nothing to check and is passed over.
            if (const auto position = diagram->getLinePosition (*line, 1000.0))
            {
                EXPECT_TRUE (std::isfinite (*position));
            }
        }

        // The axes are checked as well, since a diagram with no lines at all would get through the
        // loop above even with a NaN range.
        EXPECT_TRUE (std::isfinite (diagram->getXAxis().visibleStart) &&
                     std::isfinite (diagram->getXAxis().visibleEnd) &&
                     std::isfinite (diagram->getYAxis().visibleStart) &&
                     std::isfinite (diagram->getYAxis().visibleEnd))
            << "an axis range that is no finite number";
    }
}
} // namespace

// The parameter is an index into storedValues(), not the case itself.
class EditorStoredExtremes : public ::testing::TestWithParam<size_t>
{
};

TEST_P (EditorStoredExtremes, openTheEditorWithBoundedWork)
{
    // Copies the entry, because the vector it comes from is gone after this statement.
    const auto stored = storedValues()[GetParam()];
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // 1.0e300 is a finite double but too large for a float or an int. NaN makes comparisons false,
    // so it can slip through a limit written with them. Zero and -1 try divisors and counts.
    const std::vector<juce::var> extremes{1.0e9, -1.0e9, 1.0e300, -1.0, 0.0, nan};
    // Held as int, so the stored type matches too. At the int maximum, adding one already
    // overflows. There is no NaN here, as an int can't hold one.
    const std::vector<juce::var> integerExtremes{1000000000, -1000000000, std::numeric_limits<int>::max(), -1,
                                                 0};

    for (const auto& value : stored.integer ? integerExtremes : extremes)
    {
        // Names the key and value in failures, including those reported from
        // expectDiagramsBounded.
        SCOPED_TRACE (juce::String (stored.name) + " = " + value.toString());

        EditorHarness harness (false);
        // Stored before the editor exists, and the resulting messages are delivered, so that the
        // editor has to open on the extreme value rather than meet it as a later change.
        stored.store (*harness.processor, value);
        drainPendingMessages();

        harness.open();
        ASSERT_NE (harness.wrapper, nullptr);

        for (const auto size :
             {juce::Point<int> (1020, 768), juce::Point<int> (1600, 2040), juce::Point<int> (960, 740)})
        {
            harness.wrapper->setSize (size.x, size.y);
            drainPendingMessages();
            // Runs the editor's periodic work now, at this size, instead of waiting for its timer.
            harness.editor().timerCallback();
            expectDiagramsBounded (*harness.wrapper);
        }

        // The whole editor paints.
        const auto picture = harness.wrapper->createComponentSnapshot (harness.wrapper->getLocalBounds());
        // Shows that painting came to an end and gave an image; what the image looks like is not
        // compared.
        EXPECT_TRUE (picture.isValid());
    }
}

// The range excludes its end, so the last index is size() - 1.
INSTANTIATE_TEST_SUITE_P (StoredValues, EditorStoredExtremes,
                          ::testing::Range ((size_t) 0, storedValues().size()),
                          [] (const ::testing::TestParamInfo<size_t>& paramInfo)
                          {
                              const auto stored = storedValues()[paramInfo.param];
                              // The index keeps names unique where a key occurs in two settings:
                              // 3_ZoomStartPosition is the impulse zoom and 5_ZoomStartPosition
                              // that of the early reflections.
                              return std::to_string (paramInfo.param) + "_" + stored.name;
                          });

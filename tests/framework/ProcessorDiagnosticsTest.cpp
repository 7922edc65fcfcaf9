/*
 * Checks the text a processor gives about itself and the report that joins the texts of the living
 * instances. Processors are made as VST plugins, because the expected head names that format. The
 * text is compared in two parts: a fixed head with version and OpenGL lines, then the state as
 * JSON, which is parsed and looked up by key. The report is checked with two instances alive and
 * again after one is gone.
 */
#include "framework/PluginProperties.h"
#include "support/TemporaryHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

using tovi::test::TestProcessor;

namespace
{
// Built from the JUCE version the tests are compiled with, so a change of JUCE does not break the
// expected head.
const juce::String juceVersionText = "J v" + juce::String (JUCE_MAJOR_VERSION) + "." +
                                     juce::String (JUCE_MINOR_VERSION) + "." +
                                     juce::String (JUCE_BUILDNUMBER);

// The head is compared character for character, including the space before the first line break
// and the two spaces before "plugin".
juce::String expectedHead (const char* openGL, const char* openGLCheck)
{
    return "ProductID:TestProduct \n"
           "Version:v1.1.038 R VST 64i  plugin " +
           juceVersionText + "\nOpenGL:" + openGL + "\nOpenGL-Check:" + openGLCheck + "\nPlugin State:\n";
}

struct VstProcessor : public TestProcessor
{
    static VstProcessor* create()
    {
        // The AudioProcessor constructor takes its wrapper type from this setting, so it has to be
        // in place before new. It is put back afterwards, or processors made later on this thread
        // would pass for VST ones too.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST);
        auto* processor = new VstProcessor();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }
};
} // namespace

TEST (ProcessorDiagnostics, pluginSectionHasItsLinesThenTheStateAsJson)
{
    std::unique_ptr<VstProcessor> processor (VstProcessor::create());
    const auto text = processor->getDiagnosticsText();

    const auto head = expectedHead ("no", "no");
    // An ASSERT, because the JSON below is found by cutting off the length of this head.
    ASSERT_TRUE (text.startsWith (head)) << text;
    EXPECT_TRUE (text.endsWith ("}\n"));

    // The rest is the state chunk as JSON: one object per tree, named by its type.
    const auto json = juce::JSON::parse (text.substring (head.length()));
    ASSERT_TRUE (json.isObject());
    EXPECT_TRUE (static_cast<bool> (json["StateIsFresh"]));
    EXPECT_EQ (static_cast<int> (json["KelvarnVersionNumber"]), 11038);
    EXPECT_EQ (json["TestKey"].toString(), "saved");
    EXPECT_EQ (static_cast<int> (json["VantAudioProcessorData"]["activeAudioChannels"]), -1);
    EXPECT_EQ (static_cast<double> (json["Parameters"]["id_GAIN"]), 0.5);
}

TEST (ProcessorDiagnostics, openGLLinesFollowThePluginProperties)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    VantLib::PluginProperties properties ("Tovi3", "Kelvarn", home.getFullPathName(), true);
    std::unique_ptr<VstProcessor> processor (VstProcessor::create());
    // The processor gets a plain pointer to an object owned by the test, and the pointer is taken
    // back at the end.
    processor->properties = &properties;

    EXPECT_TRUE (processor->getDiagnosticsText().startsWith (expectedHead ("no", "no")));

    // The same processor is asked again after each change, so the text must be built from the
    // current properties on each call.
    properties.propertiesFile->setValue ("OpenGLEnabled", true);
    EXPECT_TRUE (processor->getDiagnosticsText().startsWith (expectedHead ("yes", "no")));

    properties.propertiesFile->setValue ("OpenGLChecked", true);
    EXPECT_TRUE (processor->getDiagnosticsText().startsWith (expectedHead ("yes", "yes")));

    processor->properties = nullptr;
}

TEST (ProcessorDiagnostics, reportCarriesOneSectionPerInstanceInAddressOrder)
{
    std::unique_ptr<VstProcessor> first (VstProcessor::create()), second (VstProcessor::create());

    const auto nameLineOf = [] (const VstProcessor* p)
    { return "Plugin " + juce::String::toHexString ((juce::pointer_sized_uint) p) + "\n"; };

    const juce::String separator ("\n-------\n");
    const auto report = first->getDiagnostics().buildReport();
    ASSERT_TRUE (report.startsWith ("Diagnostics Report:\n===================\n"));

    // Which instance lies lower in memory depends on the allocator, so the expected order is
    // worked out at run time and not taken from the order of creation.
    const auto* low = std::min (first.get(), second.get());
    const auto* high = std::max (first.get(), second.get());

    // Sections follow each other between separators, the lower address first.
    const auto lowSection =
        separator + nameLineOf (low) + const_cast<VstProcessor*> (low)->getDiagnosticsText() + separator;
    const auto highSection =
        nameLineOf (high) + const_cast<VstProcessor*> (high)->getDiagnosticsText() + separator;

    EXPECT_TRUE (report.endsWith (lowSection + highSection));

    // The line is made from the address, so it has to be taken before reset() clears the pointer.
    const auto firstNameLine = nameLineOf (first.get());
    first.reset();
    const auto laterReport = second->getDiagnostics().buildReport();

    EXPECT_FALSE (laterReport.contains (firstNameLine));
    EXPECT_TRUE (laterReport.contains (nameLineOf (second.get())));
}

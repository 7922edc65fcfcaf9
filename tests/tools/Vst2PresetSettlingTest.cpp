// A VST 2 host opens a project saved with an unmodified factory preset selected, then sets
// parameters while the load settles: from its own controls, a mapped controller or automation,
// or to send back every value the plug-in reported, as Qtractor does after each load. A VST 2
// host never passes a change gesture. A value it moves marks the preset modified in the project
// it saves next; the values it sends back do not.

#include "tools/ToolsTestSupport.h"
#include "tools/Vst2TestHost.h"

#include "reverb/Tovi3EmbeddedFactoryPresets.h"
#include "reverb/Tovi3FactoryPresetArchive.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using tovi::test::Vst2TestHost;

namespace
{
constexpr double settlingRate = 48000.0;
constexpr int settlingBlockSize = 512;
const juce::String settlingPresetName ("Club small");

/** The interface's audioMasterAutomate: the plug-in tells the host a parameter's new value. */
constexpr std::int32_t audioMasterAutomate = 0;

using GetParameter = float (*) (Vst2TestHost::Effect*, std::int32_t);
using SetParameter = void (*) (Vst2TestHost::Effect*, std::int32_t, float);

float getParameter (Vst2TestHost& host, int index)
{
    auto& effect = host.getEffect();
    return reinterpret_cast<GetParameter> (effect.getParameter) (&effect, index);
}

void setParameter (Vst2TestHost& host, int index, float value)
{
    auto& effect = host.getEffect();
    reinterpret_cast<SetParameter> (effect.setParameter) (&effect, index, value);
}

juce::ValueTree permanentDataOf (const juce::ValueTree& root)
{
    return root.getChildWithName ("VantAudioProcessorData").getChildWithName ("PermanentData");
}

/** The chunk of a project saved a while after the user picked the factory preset and changed
    nothing: the preset's state in an instance, its name selected and unmodified. */
juce::MemoryBlock projectWithUnmodifiedPreset (const juce::File& module)
{
    const auto presets = Tovi3FactoryPresetArchive::read (Tovi3EmbeddedFactoryPresets::getData(),
                                                          Tovi3EmbeddedFactoryPresets::getSize());
    const auto* preset =
        std::find_if (presets.begin(), presets.end(),
                      [] (const auto& entry) { return entry.name.startsWith (settlingPresetName); });

    if (preset == presets.end())
    {
        ADD_FAILURE() << "no factory preset " << settlingPresetName;
        return {};
    }

    Vst2TestHost instance (module, settlingRate, settlingBlockSize);
    EXPECT_TRUE (instance.isOpen());
    instance.setChunk (preset->data);
    const auto chunk = instance.getChunk();

    auto root = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
    root.setProperty ("StateIsFresh", false, nullptr);
    auto permanent = permanentDataOf (root);
    EXPECT_TRUE (permanent.isValid());
    permanent.setProperty ("activePreset", "Factory Presets/" + preset->name + ".Tovi3Preset", nullptr);
    permanent.setProperty ("activePresetModified", false, nullptr);

    juce::MemoryOutputStream project;
    root.writeToStream (project);
    return project.getMemoryBlock();
}

/** Sends every parameter's value back as getParameter reports it. */
void sendReportedValuesBack (Vst2TestHost& host)
{
    const auto numParameters = host.getEffect().numParams;

    for (int index = 0; index < numParameters; ++index)
        setParameter (host, index, getParameter (host, index));
}
} // namespace

TEST (Vst2PresetSettling, aValueTheHostMovesWhileTheProjectsPresetSettlesMarksItModifiedOneSentBackDoesNot)
{
    tovi::test::installLibraryForThisUser ({});
    const auto module = tovi::test::getVstPlugin();

    struct Case
    {
        const char* what;
        std::function<void (Vst2TestHost&)> change;
        bool modified;
    };

    const Case cases[] = {
        {"every value sent back as reported, at once and after the plug-in announced them",
         [] (Vst2TestHost& host)
         {
             sendReportedValuesBack (host);

             // The load announces every parameter a moment later; a host may answer that too.
             const auto numParameters = host.getEffect().numParams;
             const auto announced = [&host, numParameters]
             {
                 const auto callbacks = host.getCallbacks();
                 return std::count (callbacks.begin(), callbacks.end(), audioMasterAutomate) >= numParameters;
             };

             for (const auto end = juce::Time::getMillisecondCounterHiRes() + 60000.0;
                  ! announced() && juce::Time::getMillisecondCounterHiRes() < end;)
                 std::this_thread::sleep_for (std::chrono::milliseconds (5));

             EXPECT_TRUE (announced()) << "the load announced every parameter";
             sendReportedValuesBack (host);
         },
         false},
        {"the first parameter moved by the host",
         [] (Vst2TestHost& host) { setParameter (host, 0, getParameter (host, 0) > 0.5f ? 0.1f : 0.9f); },
         true},
    };

    std::atomic<bool> done{false};

    // The host's own thread, while this one delivers the test's own messages.
    std::thread hostThread (
        [&]
        {
            const juce::ScopeGuard finished{[&] { done = true; }};
            const auto project = projectWithUnmodifiedPreset (module);
            ASSERT_FALSE (project.isEmpty());

            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.what);
                Vst2TestHost host (module, settlingRate, settlingBlockSize);
                ASSERT_TRUE (host.isOpen());
                host.resume();

                // The settling of the load lasts seconds: all of this falls within it.
                host.setChunk (project);
                c.change (host);

                const auto saved = host.getChunk();
                const auto permanent =
                    permanentDataOf (juce::ValueTree::readFromData (saved.getData(), saved.getSize()));
                EXPECT_TRUE (permanent["activePreset"].toString().contains (settlingPresetName));
                ASSERT_TRUE (permanent.hasProperty ("activePresetModified"));
                EXPECT_EQ (static_cast<bool> (permanent["activePresetModified"]), c.modified);
                host.close();
            }
        });

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return done.load(); }, 10 * 60 * 1000));
    hostThread.join();
}

/*
 * Checks how a processor stores its OpenGL settings in the plugin properties and when it announces
 * a change. Requests go in through the processor's setters, and the results are read from the
 * properties in memory, from the XML on disk and from a counter on the shared broadcaster. Reading
 * the disk while the properties are still open proves that a value was saved at once and not on
 * destruction. Without properties the same calls must have no effect.
 */
#include "framework/PluginProperties.h"
#include "support/ChangeCounter.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

using tovi::test::TestProcessor;

namespace
{
struct DefaultOn : public TestProcessor
{
    bool isOpenGLEnabledByDefault() override { return true; }
};
} // namespace

TEST (OpenGLSetting, isStoredSavedAndAnnouncedOnlyWhenItChanges)
{
    // One request and its outcome: whether the key exists afterwards, and whether this request
    // alone caused an announcement.
    struct Step
    {
        bool enable;
        bool stored, announced;
    };

    const auto home = tovi::test::makeTemporaryFolder ("home");
    VantLib::PluginProperties properties ("Tovi3", "Kelvarn", home.getFullPathName(), false);
    auto& file = *properties.propertiesFile;

    /** The value the file on disk holds, or "" without one. */
    const auto onDisk = [&file]
    {
        if (const auto xml = juce::parseXML (file.getFile()))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == "OpenGLEnabled")
                    return value->getStringAttribute ("val");

        return juce::String();
    };

    for (const bool defaultOn : {false, true})
    {
        SCOPED_TRACE (defaultOn ? "on by default" : "off by default");
        // Both rounds use the same file. The first ends with "0" stored, so without this the
        // second would start from that value and its first request would count as a change.
        file.removeValue ("OpenGLEnabled");
        ASSERT_TRUE (file.save());
        std::unique_ptr<TestProcessor> processor (defaultOn ? new DefaultOn() : new TestProcessor());
        processor->properties = &properties;
        tovi::test::ChangeCounter announcements (processor->getShared().openGLSettingBroadcaster);

        // What is stored counts, or else the product's default.
        const Step steps[] = {{defaultOn, false, false},
                              {! defaultOn, true, true},
                              {! defaultOn, true, false},
                              {defaultOn, true, true}};

        for (const auto& step : steps)
        {
            // The counter runs on through the whole round, so only the difference belongs to this
            // step.
            const auto before = announcements.count;
            processor->setOpenGLEnabled (step.enable);
            EXPECT_EQ (announcements.dispatch() - before, step.announced ? 1 : 0) << step.enable;
            EXPECT_EQ (file.containsKey ("OpenGLEnabled"), step.stored) << step.enable;
            EXPECT_EQ (onDisk(), step.stored ? (step.enable ? "1" : "0") : "") << "saved at once";

            if (step.stored)
            {
                // The fallback is the opposite of the expected value, so a missing key cannot pass
                // as a correct one.
                EXPECT_EQ (file.getBoolValue ("OpenGLEnabled", ! step.enable), step.enable);
            }
        }

        // The test owns the properties, so the processor lets go of them before it is destroyed.
        processor->properties = nullptr;
    }
}

TEST (OpenGLSetting, withoutPluginPropertiesNothingHappens)
{
    TestProcessor processor;
    tovi::test::ChangeCounter announcements (processor.getShared().openGLSettingBroadcaster);

    // This asks for a value other than the default, so the silence comes from the missing
    // properties and not from an unchanged setting.
    processor.setOpenGLEnabled (true);
    EXPECT_EQ (announcements.dispatch(), 0);
    EXPECT_FALSE (processor.openGLFailureNoticePending);
}

TEST (OpenGLSetting, theCheckedFlagAndTheAttachmentGuardAreSavedAtOnce)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    VantLib::PluginProperties properties ("Tovi3", "Kelvarn", home.getFullPathName(), false);
    auto& file = *properties.propertiesFile;
    TestProcessor processor;
    processor.properties = &properties;

    const auto onDisk = [&file] (const char* key)
    {
        if (const auto xml = juce::parseXML (file.getFile()))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == key)
                    return value->getStringAttribute ("val");

        return juce::String();
    };

    processor.setOpenGLChecked (true);
    EXPECT_EQ (onDisk ("OpenGLChecked"), "1");
    // Switching off writes "0" and does not remove the key.
    processor.setOpenGLChecked (false);
    EXPECT_EQ (onDisk ("OpenGLChecked"), "0");

    EXPECT_FALSE (processor.isOpenGLErrorDetectionRunning());
    processor.startOpenGLErrorDetection();
    // "0" on disk means that a detection is under way. It is written before
    // startOpenGLErrorDetection returns, so it would still be there if the process ended during
    // the attachment.
    EXPECT_EQ (onDisk ("OpenGLErrorIndicatorFlag"), "0") << "saved before the attachment";
    EXPECT_TRUE (processor.isOpenGLErrorDetectionRunning());

    processor.endOpenGLErrorDetection();
    // This reads the value in memory, not the one on disk.
    EXPECT_TRUE (file.getBoolValue ("OpenGLErrorIndicatorFlag", false));
    EXPECT_FALSE (processor.isOpenGLErrorDetectionRunning()) << "one shot";

    processor.properties = nullptr;
}

TEST (OpenGLSetting, withoutPluginPropertiesThereIsNoGuard)
{
    TestProcessor processor;
    processor.setOpenGLChecked (true);
    processor.startOpenGLErrorDetection();
    // The running state depends on the stored flag, so with nowhere to store it a start leaves it
    // false.
    EXPECT_FALSE (processor.isOpenGLErrorDetectionRunning());
}

#pragma once

// What the patch bay tests share: where a pin is drawn (from its relative position, as the pin
// model defines it), readable routes and connections, and a product with a convolution model
// whose user impulse folder is a temporary folder.

#include "gui/impulse/ConvolutionLayoutPatchbay.h"
#include "gui/impulse/PatchbayConnectorComponent.h"
#include "kernel/ChannelMixLayout.h"
#include "kernel/ConvolutionTestProcessor.h"

#include "gui/WidgetTestSupport.h"
#include "support/MessageLoop.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace VantLib
{
inline void PrintTo (const ConvolutionRoute& route, std::ostream* os)
{
    *os << "(" << route.input << ", " << route.impulseChannel << ", " << route.output << ")";
}

inline void PrintTo (const PatchBay::Connection& c, std::ostream* os)
{
    *os << "(" << c.sourceItem << ", " << c.sourcePin << ") -> (" << c.targetItem << ", " << c.targetPin
        << ")";
}
} // namespace VantLib

namespace tovi::test::impulse
{

using Connection = VantLib::PatchBay::Connection;
using VantLib::ConvolutionRouting;

// The items of the routing patch bay's pins.
constexpr int inputItem = VantLib::ConvolutionLayoutPatchbayGeneric::inputItem;
constexpr int impulseItem = VantLib::ConvolutionLayoutPatchbayGeneric::impulseItem;
constexpr int outputItem = VantLib::ConvolutionLayoutPatchbayGeneric::outputItem;

/** The centre of a pin at relative position (x, y) on a patch bay whose pins are inset by their
    size s: x (W - 2s) + s and y (H - 2s) + s, cut to whole pixels. */
inline juce::Point<float> insetPinCentre (const VantLib::PatchBay& bay, double x, double y)
{
    const auto s = (double) bay.getPinSize();
    return {(float) (int) (x * (bay.getWidth() - 2.0 * s) + s),
            (float) (int) (y * (bay.getHeight() - 2.0 * s) + s)};
}

/** The pin of an item with that number and direction; fails the test when there is none. */
inline const VantLib::PatchBayPin& pinOf (const VantLib::PatchBay& bay, int item, int number, int direction)
{
    for (auto* pin : bay.getPins())
        if (pin->itemId == item && pin->pinNumber == number && pin->direction == direction)
            return *pin;

    ADD_FAILURE() << "no pin " << item << "/" << number << "/" << direction;
    static const VantLib::PatchBayPin none;
    return none;
}

inline juce::Point<float> centreOf (const VantLib::PatchBay& bay, int item, int number, int direction)
{
    const auto& pin = pinOf (bay, item, number, direction);
    return insetPinCentre (bay, pin.x, pin.y);
}

inline std::vector<Connection> connectionsOf (const VantLib::PatchBay& bay)
{
    std::vector<Connection> list;

    for (auto* connection : bay.getConnections())
        list.push_back (*connection);

    return list;
}

/** The ends of the cables shown, in the order they were made. */
inline std::vector<Connection> cablesOf (const VantLib::PatchBay& bay)
{
    std::vector<Connection> list;

    for (auto* cable : bay.getCables())
        list.push_back (cable->getEnds());

    return list;
}

//==============================================================================
/** The convolution test product with the user impulse folder as its file-access base folder,
    as the reverb has it. */
class RoutingProduct : public ConvolutionTestProcessor
{
public:
    explicit RoutingProduct (const BusesProperties& busesToUse = stereoBuses())
        : ConvolutionTestProcessor (busesToUse)
    {
        EXPECT_TRUE (userFolder.createDirectory());
    }

    juce::String getBaseDirectoryPath() override { return impulseFolderPath; }

    void storeRouting (const ConvolutionRouting& routes)
    {
        mainData.getParameters().setInterconnectionLayout (VantLib::writeChannelMixLayout (routes));
    }

    ConvolutionRouting storedRouting() { return mainData.getParameters().getRouting(); }

    /** A float WAV file of the user folder whose sample i of channel c is c + 1 + i / 1000. */
    juce::File writeWave (const juce::String& name, int numChannels, int numSamples = 64)
    {
        const auto file = userFolder.getChildFile (name);
        EXPECT_TRUE (writeFloatWave (file, numChannels, numSamples, 48000.0,
                                     [] (int c, int i) { return (float) c + 1.0f + (float) i / 1000.0f; }));
        return file;
    }

    /** Makes the files the impulse, one channel per item. */
    void loadImpulse (const juce::StringArray& paths)
    {
        juce::String error;
        EXPECT_TRUE (mainData.getArrangement().setFiles (paths, true, &error)) << error;
    }

    /** The error lines so far, emptied. */
    juce::StringArray takeErrors() { return take (getErrors()); }

    /** The result lines so far, emptied. */
    juce::StringArray takeMessages() { return take (getMessages()); }

    const juce::File userFolder = folder.getChildFile ("User");
    juce::String impulseFolderPath = userFolder.getFullPathName();

private:
    static juce::StringArray take (VantLib::MessageList& list)
    {
        const auto lines = list.getLines();
        list.clear();
        return lines;
    }
};

/** Records, in order, the patch bay's change messages ("change") and the stored routing's
    ("stored"). */
class RoutingEvents : private juce::ChangeListener
{
public:
    RoutingEvents (VantLib::PatchBay& bayToWatch, VantLib::ConvolutionParameters& parametersToWatch)
        : bay (bayToWatch)
        , parameters (parametersToWatch)
    {
        bay.addChangeListener (this);
        parameters.routingBroadcaster.addChangeListener (this);
    }

    ~RoutingEvents() override
    {
        bay.removeChangeListener (this);
        parameters.routingBroadcaster.removeChangeListener (this);
    }

    juce::StringArray events;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        events.add (source == &bay ? "change" : "stored");
    }

    VantLib::PatchBay& bay;
    VantLib::ConvolutionParameters& parameters;
};

} // namespace tovi::test::impulse

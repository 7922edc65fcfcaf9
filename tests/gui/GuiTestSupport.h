#pragma once

#include "skins/SkinClientSetUp.h"
#include "skins/SkinTestSupport.h"

#include "support/ComponentSnapshot.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tovi::test
{

/** The skin store as a plug-in instance leaves it: the factory skins set up for the product's
    client, "Standard" as the code defaults. */
class SkinnedStore
{
public:
    SkinnedStore() { VantLib::SkinDb::setUpSkinClient (*store, productSkinClient(), nullptr); }

    VantLib::SkinDb::SkinStoreInternal& operator*() { return *store; }
    VantLib::SkinDb::SkinStoreInternal* operator->() { return &*store; }

    /** Selects a factory skin and lets the colour references follow. */
    void select (const juce::String& skinName)
    {
        store->selectPreset (productSkinClient(), skinName, false);
        EXPECT_TRUE (deliverPendingMessages());
    }

    /** Gives one colour id a skin colour and lets the colour references follow. */
    void setColour (const juce::String& colourId, juce::uint32 argb)
    {
        store->readColours (
            makeSkinDocument ({{colourId, juce::String::toHexString ((juce::int64) argb), "1", {}}}), false);
        EXPECT_TRUE (deliverPendingMessages());
    }

    /** The colour the store shows for an id, without counting a use. */
    juce::Colour colourOf (const juce::Identifier& colourId)
    {
        return juce::Colour (shownColour (*store, colourId));
    }

private:
    SkinStore store;
};

/** What drawing does on a transparent image of the given size. */
inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    draw (g);
    return image;
}

inline bool isTransparent (const juce::Image& image)
{
    return countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 0; }) == 0;
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** Whether every channel (alpha included) is within tolerance of the expected colour. */
inline bool isNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return isColour (expected, tolerance) (actual);
}

inline ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    if (isNear (actual, expected, tolerance))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not within " << tolerance
                                         << " of " << expected.toDisplayString (true);
}

} // namespace tovi::test

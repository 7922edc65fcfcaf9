/*
 * Checks a panel as it comes, with nothing overridden: painting its header leaves the image fully
 * transparent, and it reports a header child as visible whether given a real button or a null
 * pointer.
 */
#include "gui/frame/FoldableComponentContent.h"

#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace tovi::test;

TEST (FoldableComponentContent, byDefaultAPanelPaintsNoHeaderAndShowsEveryHeaderChild)
{
    VantLib::FoldableComponentContent panel;
    juce::TextButton child;

    const auto header = render (200, 20,
                                [&] (juce::Graphics& g) {
                                    panel.paintHeader (g, {26, 0, 169, 20});
                                });

    EXPECT_TRUE (isTransparent (header));
    EXPECT_TRUE (panel.isHeaderComponentVisible (&child));
    EXPECT_TRUE (panel.isHeaderComponentVisible (nullptr));
}

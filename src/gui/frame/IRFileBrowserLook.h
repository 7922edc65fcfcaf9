#pragma once

#include "gui/frame/IRFileBrowser.h"
#include "gui/impulse/ArrangementReadRetry.h"
#include "gui/looks/FlatLookAndFeel.h"

namespace VantLib
{

/** The rows of the impulse browser's tree. While the tree shows the factory folder, a row shows
    the impulse's name without extension, with a closing " true stereo" or " stereo" moved into a
    bold tag at the right; elsewhere rows show an icon and the file name (with size and time on
    wide rows). A file that is one of the impulses in use gets a filled circle at the right end.
    The selection colours come from the skin; the in-use list follows the arrangement and shows
    at the tree's next repaint.
*/
class IRFileBrowser::Look : public FlatLookAndFeel
{
public:
    explicit Look (IRFileBrowser& ownerToUse);
    ~Look() override;

    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file,
                             const juce::String& filename, juce::Image* icon,
                             const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             juce::DirectoryContentsDisplayComponent&) override;

    /** A factory row's name and tag. */
    struct FactoryName
    {
        juce::String name;
        juce::String tag;
    };

    /** The name without extension, a closing " true stereo" or else " stereo" (case-sensitive)
        taken off into the tag. */
    static FactoryName splitFactoryName (const juce::File& file);

    const juce::StringArray& getImpulsePathsInUse() const noexcept { return impulsePathsInUse; }

private:
    void applySkin();
    bool isFactoryFolderShown();
    void drawFactoryRow (juce::Graphics&, int width, int height, const juce::File& file,
                         juce::Colour rowTextColour);
    void drawPlainRow (juce::Graphics&, int width, int height, const juce::String& filename,
                       const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                       bool isDirectory, juce::Colour rowTextColour);

    IRFileBrowser& owner;
    SkinColourReference selectionActiveColour;
    juce::StringArray impulsePathsInUse;
    ArrangementReadRetry pathsRead{owner.getArrangement(), [this]
                                   { impulsePathsInUse = owner.getArrangement().getDistinctFilePaths(); }};
    ScopedChangeListener listener{"IRFileBrowser::Look"};
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> store;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Look)
};

} // namespace VantLib

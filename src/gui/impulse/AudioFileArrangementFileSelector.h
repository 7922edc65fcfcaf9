#pragma once

#include "gui/impulse/ArrangementReadRetry.h"
#include "gui/impulse/MultiPlatformFileLocationComponent.h"
#include "impulse/AudioFileArrangement.h"

#include <functional>
#include <memory>

namespace VantLib
{

/** The referenced-files view, titled "Select new file locations": one row per distinct file of
    the impulse arrangement, telling whether it is found, with a "Select" button that opens a file
    chooser over the list. The chooser can search a folder tree for a file of the missing file's
    name; the file chosen replaces the location of every item that used the old one, and the
    arrangement's change message rebuilds the rows. Message thread only.
*/
class AudioFileArrangementFileSelector : public juce::Component
{
public:
    class ChooseFileDialog;

    static constexpr const char* titleText = "Select new file locations";
    static constexpr int stripHeight = 50;
    static constexpr int maxRowHeight = 100;
    static constexpr int rowGap = 15;

    /** onMissingFiles runs after a rebuild that found a missing file; onClose is what "Close "
        does. The arrangement must outlive the view. */
    AudioFileArrangementFileSelector (AudioFileArrangement& arrangementToShow,
                                      std::function<void()> onMissingFilesToUse,
                                      std::function<void()> onClose);
    ~AudioFileArrangementFileSelector() override;

    /** Rebuilds the rows from the arrangement's distinct locations, at once or as soon as the
        arrangement's lock is free (ArrangementReadRetry). */
    void update();

    /** Opens a new chooser for a new place of the location's file, in place of the previous one. */
    void selectNewFile (MultiPlatformFileLocation location);

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onMissingFiles;

    AudioFileArrangement& getArrangement() noexcept { return arrangement; }
    const juce::OwnedArray<MultiPlatformFileLocationComponent>& getRows() const noexcept { return rows; }
    ChooseFileDialog* getChooser() noexcept { return chooser.get(); }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour.getColour(); }
    juce::Colour getTextColour() const noexcept { return textColour.getColour(); }

private:
    void layoutRows (juce::Rectangle<int> area);
    void rebuildRows();

    SkinColourReference backgroundColour{SkinColourIds::FlatDesign__Default_Background};
    SkinColourReference textColour{SkinColourIds::FlatDesign__Text};
    juce::TextButton closeButton{"Close "};
    std::unique_ptr<ChooseFileDialog> chooser;
    juce::Rectangle<int> titleArea, listArea, bottomArea;
    int listContentHeight = 0;
    ScopedChangeListener arrangementListener{"AudioFileArrangementFileSelector"};
    AudioFileArrangement& arrangement;
    juce::OwnedArray<MultiPlatformFileLocationComponent> rows;
    ArrangementReadRetry rowsRead{arrangement, [this] { rebuildRows(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileArrangementFileSelector)
};

} // namespace VantLib

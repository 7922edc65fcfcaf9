/*
 * Shows an arrangement's files as rows and keeps them in step with it. A change message calls
 * update(), which goes through the lock retry to rebuildRows() and ends in a new layout. A row's
 * button leads to selectNewFile(), which lays a chooser over the list; what the chooser replaces
 * in the arrangement comes back as the next change message.
 */
#include "gui/impulse/AudioFileArrangementFileSelector.h"

#include "gui/impulse/AudioFileArrangementFileSelectorDialog.h"

namespace VantLib
{

AudioFileArrangementFileSelector::AudioFileArrangementFileSelector (AudioFileArrangement& arrangementToShow,
                                                                    std::function<void()> onMissingFilesToUse,
                                                                    std::function<void()> onClose)
    : onMissingFiles (std::move (onMissingFilesToUse))
    , arrangement (arrangementToShow)
{
    closeButton.onClick = std::move (onClose);
    addAndMakeVisible (closeButton);
    arrangementListener.addAndInvoke (arrangement, [this] { update(); });
}

AudioFileArrangementFileSelector::~AudioFileArrangementFileSelector()
{
    // The listener goes first, so no change message reaches a half-destroyed view. The chooser
    // refers to this view and waits for its search thread when destroyed, so it goes while the
    // other members still exist.
    arrangementListener.removeAllBroadcasters();
    chooser.reset();
}

void AudioFileArrangementFileSelector::update()
{
    rowsRead.run();
}

void AudioFileArrangementFileSelector::rebuildRows()
{
    // Deleting a JUCE component also takes it out of its parent, so the old rows need no removal
    // of their own.
    rows.clear();
    auto anyMissing = false;

    for (const auto& location : arrangement.getFileLocations (true))
    {
        auto* row = rows.add (std::make_unique<MultiPlatformFileLocationComponent> (location));
        row->onSelect = [this] (MultiPlatformFileLocation selected) { selectNewFile (std::move (selected)); };
        addAndMakeVisible (row);
        anyMissing = anyMissing || row->isMissing();
    }

    // An open chooser stays above the rebuilt list.
    if (chooser != nullptr)
        chooser->toFront (false);

    // Called once per rebuild however many files are missing, and still under the arrangement's
    // item lock, since this method is the build that rowsRead runs.
    if (anyMissing && onMissingFiles != nullptr)
        onMissingFiles();

    // The view's own size has not changed, so JUCE would not lay out the new rows by itself.
    resized();
}

void AudioFileArrangementFileSelector::selectNewFile (MultiPlatformFileLocation location)
{
    const auto fields = location.getFields();
    juce::File startFolder;

    // The old file's folder comes first, if it still exists, then the reference's base folder.
    // With /a/b/ir.wav, /a/b gone and a base of /p, the chooser opens in /p.
    if (juce::File::isAbsolutePath (fields.absolutePath) &&
        juce::File (fields.absolutePath).getParentDirectory().isDirectory())
        startFolder = juce::File (fields.absolutePath).getParentDirectory();
    else if (fields.referenceCallback != nullptr &&
             juce::File::isAbsolutePath (fields.referenceCallback->getBaseDirectoryPath()))
        startFolder = juce::File (fields.referenceCallback->getBaseDirectoryPath());

    chooser = std::make_unique<ChooseFileDialog> (*this, startFolder, location);
    addAndMakeVisible (*chooser);
    resized();
}

void AudioFileArrangementFileSelector::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour.getColour());
    g.setColour (textColour.getColour());
    g.drawText (titleText, titleArea, juce::Justification::centred, true);
}

void AudioFileArrangementFileSelector::resized()
{
    auto area = getLocalBounds();
    titleArea = area.removeFromTop (juce::jmin (area.getHeight(), stripHeight));
    bottomArea = area.removeFromBottom (juce::jmin (area.getHeight(), stripHeight));
    listArea = area;

    if (chooser != nullptr)
        chooser->setBounds (listArea.reduced (30));

    // Two rows in a list 400 high take 200; five would want 500 and have to share the 400.
    listContentHeight = juce::jmin (listArea.getHeight(), maxRowHeight * rows.size());
    layoutRows (listArea.withHeight (listContentHeight));

    closeButton.setBounds (bottomArea.withSizeKeepingCentre (75, 30));
}

void AudioFileArrangementFileSelector::layoutRows (juce::Rectangle<int> area)
{
    if (area.getWidth() == 0)
        return;

    juce::FlexBox flex;
    flex.flexDirection = juce::FlexBox::Direction::row;
    flex.flexWrap = juce::FlexBox::Wrap::wrap;

    // Every row is visible, so each takes a line of its own.
    const auto itemWidth = (float) (area.getWidth() - rowGap - rowGap);

    // Each item brings its gap at the top and left, and the trimmed area below supplies it at the
    // right and bottom. At a width of 430 an item is 400 wide and starts at 15.
    for (auto* row : rows)
        if (row->isVisible())
            flex.items.add (
                juce::FlexItem (*row)
                    .withFlex (1.0f, 1.0f, 0.0f)
                    .withWidth (itemWidth)
                    .withMargin (juce::FlexItem::Margin ((float) rowGap, 0.0f, 0.0f, (float) rowGap)));

    flex.performLayout (area.withTrimmedRight (rowGap).withTrimmedBottom (rowGap));
}

} // namespace VantLib

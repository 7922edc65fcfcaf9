/*
 * Paints the rows of the impulse browser's tree from two things it keeps: the paths of the
 * impulses in use and the skin's selection colours. The constructor asks for both at once and
 * listens for their changes, so painting only reads them. A row gets its selection background,
 * then the factory or the plain layout according to the tree's root at that moment, then the
 * in-use circle on top.
 */
#include "gui/frame/IRFileBrowserLook.h"

#include "skins/SkinColourIds.h"

namespace VantLib
{
namespace
{
constexpr int plainRowNameX = 32;
constexpr int plainRowMinTextWidth = 38;
constexpr int plainRowMinColumnsWidth = 451;
constexpr int factoryRowInset = 5;

const juce::String trueStereoTag ("true stereo");
const juce::String stereoTag ("stereo");
} // namespace

// pathsRead is initialised from owner, so owner has to stay declared before it in the class.
IRFileBrowser::Look::Look (IRFileBrowser& ownerToUse)
    : owner (ownerToUse)
    , selectionActiveColour (SkinColourIds::FlatDesign__Foldable_Panel_Selection_Active)
{
    listener.addAndInvoke (owner.getArrangement(), [this] { pathsRead.run(); });

    listener.addAndInvoke (store->getChangeBroadcaster(), [this] { applySkin(); });
}

void IRFileBrowser::Look::applySkin()
{
    using Display = juce::DirectoryContentsDisplayComponent;
    const std::pair<int, juce::Identifier> skinColours[] = {
        {Display::highlightColourId, SkinColourIds::FlatDesign__Foldable_Panel_Selection},
        {Display::highlightedTextColourId, SkinColourIds::FlatDesign__Foldable_Panel_Selection_Text},
    };

    // Set on the look itself; a row reaches them because the tree component's findColour falls
    // back on its look-and-feel, which is this object.
    for (const auto& [colourId, skinId] : skinColours)
        setColour (colourId, store->getColour (skinId, juce::Colours::blue, true));
}

IRFileBrowser::Look::~Look()
{
    listener.removeAllBroadcasters();
}

// The longer tag is tried first, as " true stereo" also ends with " stereo". "Hall true
// stereo.wav" loses 11 + 1 characters and gives "Hall" and "true stereo"; in the other order it
// would give "Hall true" and "stereo". A name that is just "stereo" has no space before it and
// stays whole.
IRFileBrowser::Look::FactoryName IRFileBrowser::Look::splitFactoryName (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();

    for (const auto* tag : {&trueStereoTag, &stereoTag})
        if (name.endsWith (" " + *tag))
            return {name.dropLastCharacters (tag->length() + 1), *tag};

    return {name, {}};
}

bool IRFileBrowser::Look::isFactoryFolderShown()
{
    // The browser makes this look before its tree, so the pointer can still be null.
    const auto* treeBrowser = owner.getTreeBrowser();

    return treeBrowser != nullptr && treeBrowser->getRoot().getFullPathName().equalsIgnoreCase (
                                         owner.getFactoryDirectory().getFullPathName());
}

void IRFileBrowser::Look::drawFileBrowserRow (juce::Graphics& g, int width, int height,
                                              const juce::File& file, const juce::String& filename,
                                              juce::Image*, const juce::String& fileSizeDescription,
                                              const juce::String& fileTimeDescription, bool isDirectory,
                                              bool isItemSelected, int,
                                              juce::DirectoryContentsDisplayComponent& display)
{
    const auto* displayComponent = dynamic_cast<juce::Component*> (&display);
    const auto rowColour = [this, displayComponent] (int colourId)
    { return displayComponent != nullptr ? displayComponent->findColour (colourId) : findColour (colourId); };

    if (isItemSelected)
        g.fillAll (rowColour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    const auto rowTextColour =
        rowColour (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                  : juce::DirectoryContentsDisplayComponent::textColourId);

    if (isFactoryFolderShown())
        drawFactoryRow (g, width, height, file, rowTextColour);
    else
        drawPlainRow (g, width, height, filename, fileSizeDescription, fileTimeDescription, isDirectory,
                      rowTextColour);

    // Paths are compared ignoring case. In a row 300 wide and 20 high the circle starts at x 279
    // and is 18 across; drawn last, it covers any text that reaches there.
    if (impulsePathsInUse.contains (file.getFullPathName(), true))
    {
        g.setColour (selectionActiveColour.getColour());
        g.fillEllipse (juce::Rectangle<int> (width - height - 1, 1, height - 2, height - 2).toFloat());
    }
}

void IRFileBrowser::Look::drawFactoryRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                          juce::Colour rowTextColour)
{
    const auto [name, tag] = splitFactoryName (file);
    const auto rowHeight = (float) height;
    g.setColour (rowTextColour);
    g.setFont (juce::Font (rowHeight * 0.8f));

    if (tag.isEmpty())
    {
        g.drawFittedText (name, factoryRowInset, 0, width - factoryRowInset, height,
                          juce::Justification::centredLeft, 1);
        return;
    }

    // The texts end left of the in-use circle.
    const auto textEnd = width - height - factoryRowInset;
    // In a row of 300 by 20 textEnd is 275 and nameWidth 165: the name runs from 5 to 170 and the
    // tag from 170 to 275, short of the circle at 279.
    const auto nameWidth = (textEnd * 3) / 5;
    g.drawFittedText (name, factoryRowInset, 0, nameWidth, height, juce::Justification::centredLeft, 1);

    g.setFont (juce::Font (rowHeight * 0.7f, juce::Font::bold));
    g.drawFittedText (tag, nameWidth + factoryRowInset, 0, textEnd - nameWidth - factoryRowInset, height,
                      juce::Justification::centredRight, 1);
}

void IRFileBrowser::Look::drawPlainRow (juce::Graphics& g, int width, int height,
                                        const juce::String& filename, const juce::String& fileSizeDescription,
                                        const juce::String& fileTimeDescription, bool isDirectory,
                                        juce::Colour rowTextColour)
{
    g.setColour (juce::Colours::black);

    // The icon's box runs from x 2 to 30, just short of the name; a larger picture is shrunk to
    // fit, a smaller one keeps its size.
    if (const auto* picture = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        picture->drawWithin (g, {2.0f, 2.0f, plainRowNameX - 4.0f, (float) height - 4.0f},
                             juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                             1.0f);

    g.setColour (rowTextColour);
    g.setFont ((float) height * 0.7f);

    if (width >= plainRowMinColumnsWidth && ! isDirectory)
    {
        // At width 500 the name runs from 32 to 350, the size ends at 392, and the time runs from
        // 400 to 492; the 8 pixels keep the right-aligned size off the time.
        const auto sizeX = juce::roundToInt ((float) width * 0.7f);
        const auto timeX = juce::roundToInt ((float) width * 0.8f);
        g.drawFittedText (filename, plainRowNameX, 0, sizeX - plainRowNameX, height,
                          juce::Justification::centredLeft, 1);

        g.setFont ((float) height * 0.5f);
        g.setColour (rowTextColour.withAlpha ((juce::uint8) 0xb2));
        g.drawFittedText (fileSizeDescription, sizeX, 0, timeX - sizeX - 8, height,
                          juce::Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, timeX, 0, width - timeX - 8, height,
                          juce::Justification::centredRight, 1);
    }
    else if (width >= plainRowMinTextWidth)
    {
        // Folders come here on wide rows too, as they get no columns. Below a width of 38 fewer
        // than 6 pixels would be left for the name, so none is drawn.
        g.drawFittedText (filename, plainRowNameX, 0, width - plainRowNameX, height,
                          juce::Justification::centredLeft, 1);
    }
}

} // namespace VantLib

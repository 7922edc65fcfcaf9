/*
 * Draws one preset row and turns clicks on it into calls on the shared store. A click outside the
 * options button applies the row's preset; the button opens a menu that is answered later, through
 * handleMenuResult. One table decides both what the menu offers and which results are accepted.
 * Deleting, moving and selecting end in requestRefresh, which asks the owner to rebuild the rows,
 * while exporting leaves the list alone.
 */
#include "gui/skins/SkinnerComponentPresetSelector.h"

#include <algorithm>
#include <iterator>

namespace VantLib
{
namespace
{
struct SkinnerRowMenuItem
{
    int result;
    const char* text;
    bool userPresetsOnly;
};

// Items marked true are for user presets only, so "Default" and factory presets get just the two
// moves.
constexpr SkinnerRowMenuItem skinnerRowMenuItems[] = {
    {SkinnerComponent::PresetSelector::deleteItem, "delete", true},
    {SkinnerComponent::PresetSelector::moveUpItem, "move up", false},
    {SkinnerComponent::PresetSelector::moveDownItem, "move down", false},
    {SkinnerComponent::PresetSelector::exportItem, "export to clipboard", true},
};

bool isSkinnerRowItemOffered (const SkinnerRowMenuItem& item, bool userPreset)
{
    return userPreset || ! item.userPresetsOnly;
}

constexpr int skinnerTickBoxSize = 30;
constexpr int skinnerOptionsButtonWidth = 30;
// Leaves 10 pixels between text and options button: in a row 400 wide the text runs from 30 to 360
// and the button starts at 370.
constexpr int skinnerRowTextRightMargin = 40;
} // namespace

SkinnerComponent::PresetSelector::PresetSelector (const juce::String& presetName,
                                                  SkinnerComponent& ownerToUse)
    : name (presetName)
    , owner (ownerToUse)
{
    optionsButton.addListener (this);
    addAndMakeVisible (optionsButton);
}

SkinnerComponent::PresetSelector::~PresetSelector()
{
    optionsButton.removeListener (this);
}

bool SkinnerComponent::PresetSelector::isSelected()
{
    return name == owner.getStore().getLastPresetSelected (owner.getClient());
}

bool SkinnerComponent::PresetSelector::isUserPreset()
{
    return name.isNotEmpty() && ! owner.getStore().isFactoryPreset (owner.getClient(), name);
}

juce::String SkinnerComponent::PresetSelector::getText()
{
    auto& store = owner.getStore();
    auto& client = owner.getClient();

    auto text = name;

    if (name.isEmpty())
        text = "Default";
    else if (store.isFactoryPreset (client, name))
        text << " (factory preset)";

    // The change flag is one per client, so it is tied to the selected row: a changed, selected
    // factory preset "Warm" reads "Warm (factory preset)*".
    if (store.getWasChanged (client) && isSelected())
        text << "*";

    return text;
}

juce::PopupMenu SkinnerComponent::PresetSelector::createMenu()
{
    const auto userPreset = isUserPreset();
    juce::PopupMenu menu;

    for (const auto& item : skinnerRowMenuItems)
        if (isSkinnerRowItemOffered (item, userPreset))
            menu.addItem (item.result, item.text);

    return menu;
}

void SkinnerComponent::PresetSelector::buttonClicked (juce::Button*)
{
    // The menu is answered later, and a rebuild may have deleted this row by then; the pointer is
    // null in that case.
    juce::Component::SafePointer<PresetSelector> row (this);
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton),
                                [row] (int result)
                                {
                                    if (row != nullptr)
                                        row->handleMenuResult (result);
                                });
}

void SkinnerComponent::PresetSelector::handleMenuResult (int result)
{
    // Asked again rather than remembered from createMenu, as the preset's standing may differ by
    // the time the menu is answered.
    const auto userPreset = isUserPreset();
    const auto offered =
        std::any_of (std::begin (skinnerRowMenuItems), std::end (skinnerRowMenuItems),
                     [&] (const auto& item)
                     { return item.result == result && isSkinnerRowItemOffered (item, userPreset); });

    if (! offered)
        return;

    switch (result)
    {
        case deleteItem:
            owner.getStore().removePreset (owner.getDescription(), name);
            requestRefresh();
            break;

        case moveUpItem:
            movePreset (-1);
            requestRefresh();
            break;

        case moveDownItem:
            movePreset (1);
            requestRefresh();
            break;

        case exportItem:
            exportToClipboard();
            break;

        default:
            break;
    }
}

// Moving the first preset up puts it last; the last one moved down stays where it is.
void SkinnerComponent::PresetSelector::movePreset (int offset)
{
    auto& store = owner.getStore();
    // Held from the search to the move, so that the index found still means the same preset.
    const juce::ScopedLock sl (store.getLock());
    auto& client = owner.getClient();

    for (int index = 0; index < store.getNumPresets (client); ++index)
    {
        if (store.getPresetName (client, index) == name)
        {
            // moveChild takes an index out of range as the end. With three presets, moving index 1
            // up gives 0, while index 0 gives -1 and lands at 2.
            client.presets.moveChild (index, index + offset, nullptr);
            return;
        }
    }
}

void SkinnerComponent::PresetSelector::exportToClipboard()
{
    juce::String text;

    // If the preset is gone, the text stays empty and is copied all the same.
    if (const auto preset = owner.getStore().findPreset (owner.getClient(), name); preset.isValid())
        if (const auto xml = preset.createXml())
            text = xml->toString();

    juce::SystemClipboard::copyTextToClipboard (text);
}

void SkinnerComponent::PresetSelector::requestRefresh()
{
    // Posted, not called: updatePresetList deletes this row, whose own method is still running at
    // this point.
    owner.postCommandMessage (refreshPresetsCommand);
}

void SkinnerComponent::PresetSelector::mouseDown (const juce::MouseEvent&)
{
    auto& store = owner.getStore();
    // Without the reset first, colours the preset does not list would keep the values of the one
    // before.
    store.resetColours (owner.getDescription());

    // A preset gone meanwhile leaves the reset standing.
    if (name.isNotEmpty())
        store.selectPreset (owner.getDescription(), name, false);

    requestRefresh();
}

void SkinnerComponent::PresetSelector::paint (juce::Graphics& g)
{
    getLookAndFeel().drawTickBox (g, *this, 0.0f, 0.0f, (float) skinnerTickBoxSize,
                                  (float) skinnerTickBoxSize, isSelected(), true, false, false);

    // In the colour the tick box leaves behind: black beside a tick, half black otherwise.
    g.drawFittedText (getText(), skinnerTickBoxSize, 0,
                      getWidth() - skinnerTickBoxSize - skinnerRowTextRightMargin, getHeight(),
                      juce::Justification::centredLeft, 1);
}

void SkinnerComponent::PresetSelector::resized()
{
    optionsButton.setBounds (getWidth() - skinnerOptionsButtonWidth, 0, skinnerOptionsButtonWidth,
                             getHeight());
}

} // namespace VantLib

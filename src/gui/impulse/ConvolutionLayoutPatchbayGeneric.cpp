/*
 * Translates routing entries into pins, boxes and cables, and the cables back into entries. In
 * rebuild, each entry gets a slot of its own on its impulse channel, and the slot's pin number
 * joins the entry's two cables. A user change restarts the commit delay, and when that ends
 * commitRouting reads the cables and hands the entries to setRouting. Both directions rely on the
 * same pin numbering, so a change to it has to reach rebuild, commitRouting and resized together.
 */
#include "gui/impulse/ConvolutionLayoutPatchbayGeneric.h"

#include "convolution/RoutingMatrix.h"

#include <array>
#include <unordered_map>

namespace VantLib
{
namespace
{
constexpr int defaultPatchbayWidth = 400;
constexpr int defaultPatchbayHeight = 200;
// Pixels kept free at the right of each impulse box for the track number.
constexpr int trackNumberWidth = 30;
constexpr float minimumNameFontHeight = 9.0f;

/** The stored entries the view shows: those the engine takes (channels below its limit, an
    output of -1 for none), at most one slot numbering's worth per impulse channel. */
ConvolutionRouting selectShownRoutes (const ConvolutionRouting& stored)
{
    using TOVICONVOLUTION4::maxChannels;
    const auto isChannel = [] (int value, int lowest) { return value >= lowest && value < maxChannels; };

    // Counts the entries accepted per impulse channel. Slot 1000 of channel 0 would have pin
    // number 1000, which is already slot 0 of channel 1, so further entries are left out.
    std::array<int, maxChannels> slotsUsed{};
    ConvolutionRouting shown;

    for (const auto& route : stored)
    {
        // This check also keeps the array index below within bounds.
        if (! isChannel (route.input, 0) || ! isChannel (route.impulseChannel, 0) ||
            ! isChannel (route.output, -1))
            continue;

        auto& used = slotsUsed[(size_t) route.impulseChannel];

        if (used < ConvolutionLayoutPatchbayGeneric::slotNumbering)
        {
            ++used;
            shown.push_back (route);
        }
    }

    return shown;
}
} // namespace

// Only a reference to the arrangement is kept, so the arrangement has to outlive the box.
ConvolutionLayoutPatchbayGeneric::ImpulseComponent::ImpulseComponent (
    int channel, const AudioFileArrangement& arrangementToShow)
    : impulseChannel (channel)
    , arrangement (arrangementToShow)
{
    // A label only: presses and drops go to the patch bay.
    setInterceptsMouseClicks (false, false);
}

void ConvolutionLayoutPatchbayGeneric::ImpulseComponent::paint (juce::Graphics& g)
{
    const auto item = arrangement.getItem (impulseChannel);

    // A box can stand for a channel that only a routing entry names, with no file behind it; it is
    // plain grey.
    if (item == nullptr)
    {
        g.fillAll (juce::Colour (0xff808080));
        return;
    }

    // The hue moves on by a tenth of the circle per channel, so channel 10 has the colour of
    // channel 0 again.
    g.fillAll (juce::Colour (0xffffc0cb).withRotatedHue (0.1f * (float) impulseChannel));

    const auto width = getWidth();
    // A box 100 wide gives 70 to the name and 30 to the number. One only 20 wide gives all of it
    // to the number and none to the name.
    const auto numberWidth = std::min (width, trackNumberWidth);
    const auto name = item->location.getFileName();
    const auto nameWidth = std::max (width - trackNumberWidth, 0);

    // JUCE cuts a name without an ellipsis where fewer than three letters and the ellipsis fit:
    // the font shrinks (not below minimumNameFontHeight) until they do.
    auto font = g.getCurrentFont();
    const auto fits = [&name, nameWidth] (const juce::Font& f)
    {
        return f.getStringWidthFloat (name) <= (float) nameWidth ||
               f.getStringWidthFloat (name.substring (0, 3) + "...") <= (float) nameWidth;
    };

    // The lower limit ends the loop even when nothing fits: from a height of 15 it takes at most
    // 12 steps to reach 9.
    while (font.getHeight() > minimumNameFontHeight && ! fits (font))
        font = font.withHeight (std::max (minimumNameFontHeight, font.getHeight() - 0.5f));

    g.setFont (font);
    g.drawText (name, 0, 0, nameWidth, getHeight(), juce::Justification::centredLeft, true);
    // Track numbers are stored from 0 and shown from 1.
    g.drawText (juce::String (item->trackNumber + 1), width - numberWidth, 0, numberWidth, getHeight(),
                juce::Justification::centred, true);
}

//==============================================================================
ConvolutionLayoutPatchbayGeneric::ConvolutionLayoutPatchbayGeneric()
{
    // The view listens to its own change messages. Each one starts the delay anew, so a quick
    // series of edits is stored once.
    changeListener.listenTo (*this, [this] { startDelay (commitDelayMs); });
    setSize (defaultPatchbayWidth, defaultPatchbayHeight);
}

ConvolutionLayoutPatchbayGeneric::~ConvolutionLayoutPatchbayGeneric()
{
    // Unsubscribing comes first, so that no late change message can start the delay again after it
    // is stopped.
    changeListener.removeAllBroadcasters();
    stopDelay();
}

void ConvolutionLayoutPatchbayGeneric::rebuild()
{
    clearPinsAndConnections();
    impulseBoxes.clear();

    const auto routes = selectShownRoutes (getRouting());
    int inputsUsed = 0, impulseChannelsUsed = 0, outputsUsed = 0;

    for (const auto& route : routes)
    {
        // A channel index needs index + 1 pins. An output of -1 gives 0 and so asks for no output
        // pin.
        inputsUsed = std::max (inputsUsed, route.input + 1);
        impulseChannelsUsed = std::max (impulseChannelsUsed, route.impulseChannel + 1);
        outputsUsed = std::max (outputsUsed, route.output + 1);
    }

    // Stored entries may name more channels than there are at present. An entry for input 5 with
    // two input channels still makes six input pins, so its cable has an end.
    numInputs = std::max (inputsUsed, getNumInputChannels());
    numOutputs = std::max (outputsUsed, getNumOutputChannels());
    numImpulseChannels = std::max (impulseChannelsUsed, getArrangement().getNumChannels());

    slotsPerImpulseChannel.clearQuick();
    slotsPerImpulseChannel.insertMultiple (0, 0, numImpulseChannels);

    for (const auto& route : routes)
        slotsPerImpulseChannel.getReference (route.impulseChannel)++;

    int totalSlots = 0;

    for (auto& slots : slotsPerImpulseChannel)
    {
        // A channel without entries keeps one free slot, so that the user can wire it.
        slots = std::max (slots, 1);
        totalSlots += slots;
    }

    const auto sideX = getSideColumnX();

    for (int i = 0; i < numInputs; ++i)
        addRoutingPin (inputItem, i, PatchBayPin::source, sideX, (i + 0.5) / numInputs, getInputPinLabel (i));

    // The offset counts the slots of all channels before k. Entry counts of 2, 0 and 1 become 2, 1
    // and 1 slots, four in all, at heights 0.125, 0.375, 0.625 and 0.875.
    for (int k = 0, offset = 0; k < numImpulseChannels; offset += slotsPerImpulseChannel[k++])
    {
        for (int j = 0; j < slotsPerImpulseChannel[k]; ++j)
        {
            const auto y = (offset + j + 0.5) / totalSlots;
            const auto label = getImpulsePinLabel (k);
            // Both pins of a slot share item and number; only the direction tells them apart,
            // which is why findPin asks for it.
            addRoutingPin (impulseItem, k * slotNumbering + j, PatchBayPin::target, 0.25, y, label);
            addRoutingPin (impulseItem, k * slotNumbering + j, PatchBayPin::source, 0.75, y, label);

            // One box serves all slots of the channel; resized stretches it over them.
            if (j == 0)
                addAndMakeVisible (
                    impulseBoxes.add (std::make_unique<ImpulseComponent> (k, getArrangement())));
        }
    }

    for (int i = 0; i < numOutputs; ++i)
        addRoutingPin (outputItem, i, PatchBayPin::target, 1.0 - sideX, (i + 0.5) / numOutputs,
                       getOutputPinLabel (i));

    juce::Array<int> slotsFilled;
    slotsFilled.insertMultiple (0, 0, numImpulseChannels);

    // Entries take the slots of their channel in stored order. Two entries for channel 1 get pins
    // 1000 and 1001. Using the same filtered list as the count above keeps the slots from running
    // out.
    for (const auto& route : routes)
    {
        const auto slotPin =
            route.impulseChannel * slotNumbering + slotsFilled.getReference (route.impulseChannel)++;
        // Building the view must not count as a user change, which would start the commit delay;
        // hence the false.
        addConnection ({inputItem, route.input, impulseItem, slotPin}, false);

        if (route.output >= 0)
            addConnection ({impulseItem, slotPin, outputItem, route.output}, false);
    }

    // Has to come last, because the boxes are placed by the pins just made.
    resized();
}

void ConvolutionLayoutPatchbayGeneric::commitRouting()
{
    // Each impulse slot's output is that of the first cable leaving it for an output.
    std::unordered_map<int, int> slotOutputs;

    for (const auto* connection : getConnections())
        if (connection->sourceItem == impulseItem && connection->targetItem == outputItem)
            slotOutputs.emplace (connection->sourcePin, connection->targetPin);

    // Cables that do not run from an input into an impulse slot make no entry.
    ConvolutionRouting routes;

    for (const auto* connection : getConnections())
    {
        if (connection->sourceItem != inputItem || connection->targetItem != impulseItem)
            continue;

        // Pin 2003 belongs to channel 2, as 2003 / 1000 is 2; the slot number itself is not
        // stored. Two inputs wired to one slot become two entries with the same output, which the
        // next rebuild shows in separate slots.
        const auto output = slotOutputs.find (connection->targetPin);
        routes.push_back ({connection->sourcePin, connection->targetPin / slotNumbering,
                           output != slotOutputs.end() ? output->second : -1});
    }

    setRouting (routes);
}

void ConvolutionLayoutPatchbayGeneric::delayEnded()
{
    // A commit during a drag would store a half-finished state and could have the view rebuilt
    // under the mouse.
    if (getDraggedCable() != nullptr)
    {
        startDelay (commitDelayMs);
        return;
    }

    commitRouting();
    stopDelay();
}

void ConvolutionLayoutPatchbayGeneric::resized()
{
    // The base class goes first, since the boxes below are placed by the bounds of the pins.
    PatchBay::resized();

    for (auto* box : impulseBoxes)
    {
        const auto k = box->impulseChannel;
        // A channel with two slots runs from pin k * 1000 to k * 1000 + 1, and the box spans both.
        const auto* first = findPin (impulseItem, k * slotNumbering, PatchBayPin::target);
        const auto* last =
            findPin (impulseItem, k * slotNumbering + slotsPerImpulseChannel[k] - 1, PatchBayPin::source);

        if (first == nullptr || last == nullptr)
            continue;

        // From the right edge of the first input-side pin to the left edge of the last output-side pin.
        const auto from = getPinBounds (*first);
        const auto to = getPinBounds (*last);
        // The minimum and the absolute difference keep the size from going negative when a narrow
        // view makes the pins overlap: edges at 110 and 90 give a box at 90 that is 20 wide.
        box->setBounds (std::min (from.getRight(), to.getX()), std::min (from.getY(), to.getBottom()),
                        std::abs (to.getX() - from.getRight()), std::abs (to.getBottom() - from.getY()));
    }
}

// Positions are fractions of the view from 0 to 1, so pins need no new coordinates when the size
// changes.
void ConvolutionLayoutPatchbayGeneric::addRoutingPin (int item, int number, int direction, double x, double y,
                                                      const juce::String& label)
{
    auto pin = std::make_unique<PatchBayPin>();
    pin->direction = direction;
    pin->labelPlacement = PatchBayPin::inside;
    pin->pinNumber = number;
    pin->itemId = item;
    pin->label = label;
    pin->x = x;
    pin->y = y;
    addPin (std::move (pin));
}

// The pin stays owned by the patch bay, so the pointer must not be kept across a rebuild, which
// clears all pins.
PatchBayPin* ConvolutionLayoutPatchbayGeneric::findPin (int item, int number, int direction) const
{
    for (auto* pin : getPins())
        if (pin->itemId == item && pin->pinNumber == number && pin->direction == direction)
            return pin;

    return nullptr;
}

} // namespace VantLib

/*
 * Tests the convolution routing view, which draws each routing entry as an input cable into an
 * impulse slot and an output cable out of it. ListPatchbay feeds the generic view a fixed list and
 * records what it would store, so rebuild and commit can be checked alone. The other tests put the
 * full view on a product's data, drag cables through a desktop host, drain the message queue and
 * end the commit delay by hand. Data runs in a circle: the stored routing builds pins and cables,
 * user changes mark a commit pending, and the commit writes entries back, which rebuilds the view.
 */
#include "PatchbayTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::impulse;
using tovi::test::widgets::DesktopHost;
using VantLib::ConvolutionLayoutPatchbay;
using VantLib::ConvolutionLayoutPatchbayGeneric;
using VantLib::ConvolutionRoute;
using VantLib::PatchBayPin;

namespace
{

/** The routing view on a list of its own: what it stores is recorded, nothing else. */
class ListPatchbay : public ConvolutionLayoutPatchbayGeneric
{
public:
    explicit ListPatchbay (ConvolutionRouting routesToShow, int inputs = 2, int outputs = 2)
        : routes (std::move (routesToShow))
        , numInputChannels (inputs)
        , numOutputChannels (outputs)
    {
        // The build has to wait for this constructor's body: rebuild() reads the channel counts
        // and the routing through the virtual getters, which reach these overrides and their
        // initialised members only once the base constructor is done.
        rebuild();
    }

    int getNumInputChannels() override { return numInputChannels; }
    int getNumOutputChannels() override { return numOutputChannels; }
    ConvolutionRouting getRouting() override { return routes; }
    VantLib::AudioFileArrangement& getArrangement() override { return arrangement; }
    // A commit lands in stored while routes stays as it was, so getRouting() keeps returning the
    // original list and a test can compare the two.
    void setRouting (const ConvolutionRouting& entries) override { stored.push_back (entries); }

    ConvolutionRouting routes;
    int numInputChannels, numOutputChannels;
    VantLib::AudioFileArrangement arrangement;
    std::vector<ConvolutionRouting> stored;
};

/** A product with a stereo bus and a four-channel impulse, "Hall.wav". */
struct FourChannelProduct
{
    // The full path is passed because the loader gets nothing else to tell it which folder the
    // wave was written to.
    FourChannelProduct() { product.loadImpulse ({product.writeWave ("Hall.wav", 4).getFullPathName()}); }

    RoutingProduct product;
};

struct PinRow
{
    // An impulse pin's number is its channel times 1000 plus its slot, so 2001 is the second slot
    // of channel 2. Input and output pins are numbered by plain channel index.
    int item, number, direction;
    // Positions are fractions of the view's size. Rows are centred in equal shares of the height:
    // with two inputs, input 1 sits at (1 + 0.5) / 2 = 0.75.
    double x, y;
    juce::String label;
};

/** Every pin in list order, each with its label inside. */
void expectPins (const VantLib::PatchBay& bay, const std::vector<PinRow>& expected)
{
    // A wrong count must stop here, since the loop below indexes the pins by the expected rows.
    // The assertion leaves this helper only; the calling test carries on with its own checks.
    ASSERT_EQ ((size_t) bay.getPins().size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& pin = *bay.getPins()[(int) i];
        const auto& row = expected[i];
        EXPECT_EQ (pin.itemId, row.item) << "pin " << i;
        EXPECT_EQ (pin.pinNumber, row.number) << "pin " << i;
        EXPECT_EQ (pin.direction, row.direction) << "pin " << i;
        EXPECT_DOUBLE_EQ (pin.x, row.x) << "pin " << i;
        EXPECT_DOUBLE_EQ (pin.y, row.y) << "pin " << i;
        EXPECT_EQ (pin.label, row.label) << "pin " << i;
        EXPECT_EQ (pin.labelPlacement, PatchBayPin::inside) << "pin " << i;
    }
}

/** The box of an impulse channel spans from the right edge of its first input-side pin to the
    left edge of its last output-side pin, top of the first to bottom of the last. */
juce::Rectangle<int> expectedBoxBounds (const VantLib::PatchBay& bay, int channel, int slots)
{
    const auto first = bay.getPinBounds (pinOf (bay, impulseItem, channel * 1000, PatchBayPin::target));
    // The last slot has index slots - 1, so channel 0 with three slots ends at pin 2. A channel
    // with one slot uses the same pin number for both corners, once as target and once as source.
    const auto last =
        bay.getPinBounds (pinOf (bay, impulseItem, channel * 1000 + slots - 1, PatchBayPin::source));
    return juce::Rectangle<int>::leftTopRightBottom (first.getRight(), first.getY(), last.getX(),
                                                     last.getBottom());
}
} // namespace

TEST (RoutingPatchbay, theTrueStereoLayoutShowsItsPinsAndExactlyEightCables)
{
    FourChannelProduct fixture;
    auto& product = fixture.product;
    // The layout is set before the view is built. It stands for the four entries input 0 to
    // channels 0 and 1, and input 1 to channels 2 and 3, with outputs 0, 1, 0, 1.
    product.mainData.getParameters().setChannelLayout (4000);
    ConvolutionLayoutPatchbay bay (product.mainData);
    // Changes are announced through the message queue, so it is emptied before the view is read.
    // Otherwise a late rebuild could replace the pins while they are being checked.
    ASSERT_TRUE (drainPendingMessages());

    expectPins (bay, {
                         {inputItem, 0, PatchBayPin::source, 0.05, 0.25, "0"},
                         {inputItem, 1, PatchBayPin::source, 0.05, 0.75, "1"},
                         {impulseItem, 0, PatchBayPin::target, 0.25, 0.125, "0"},
                         {impulseItem, 0, PatchBayPin::source, 0.75, 0.125, "0"},
                         {impulseItem, 1000, PatchBayPin::target, 0.25, 0.375, "1"},
                         {impulseItem, 1000, PatchBayPin::source, 0.75, 0.375, "1"},
                         {impulseItem, 2000, PatchBayPin::target, 0.25, 0.625, "2"},
                         {impulseItem, 2000, PatchBayPin::source, 0.75, 0.625, "2"},
                         {impulseItem, 3000, PatchBayPin::target, 0.25, 0.875, "3"},
                         {impulseItem, 3000, PatchBayPin::source, 0.75, 0.875, "3"},
                         {outputItem, 0, PatchBayPin::target, 0.95, 0.25, "0"},
                         {outputItem, 1, PatchBayPin::target, 0.95, 0.75, "1"},
                     });

    // Each row reads source item, source pin, target item, target pin, where item 1 is the inputs,
    // 2 the impulse and 3 the outputs. Every entry gives two neighbouring rows: {0, 1, 1} becomes
    // {1, 0, 2, 1000} and {2, 1000, 3, 1}.
    const std::vector<Connection> eight{
        {1, 0, 2, 0},    {2, 0, 3, 0},    {1, 0, 2, 1000}, {2, 1000, 3, 1},
        {1, 1, 2, 2000}, {2, 2000, 3, 0}, {1, 1, 2, 3000}, {2, 3000, 3, 1},
    };
    // The connections are the view's model and the cables are what it shows of them. Both are
    // compared, because a cable component could be missing or left over while the model is right.
    EXPECT_EQ (connectionsOf (bay), eight);
    EXPECT_EQ (cablesOf (bay), eight);
    EXPECT_FALSE (bay.isCommitPending()) << "building the view stores nothing";

    EXPECT_EQ (bay.getBounds(), juce::Rectangle<int> (0, 0, 400, 200)) << "the default size";
    EXPECT_EQ (bay.getSlotsPerImpulseChannel(), juce::Array<int> (1, 1, 1, 1));
    ASSERT_EQ (bay.getImpulseBoxes().size(), 4);

    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (bay.getImpulseBoxes()[k]->getBounds(), expectedBoxBounds (bay, k, 1)) << k;

    const auto picture = takeSnapshot (bay, "true stereo");
    const juce::Colour wire (0xff008000);

    for (const auto& c : eight)
    {
        const auto from = centreOf (bay, c.sourceItem, c.sourcePin, PatchBayPin::source);
        const auto to = centreOf (bay, c.targetItem, c.targetPin, PatchBayPin::target);
        const auto middle = ((from + to) * 0.5f).toInt();
        // The arrow head sits halfway along the cable, so a 7 by 7 square there holds 49 pixels.
        // More than 10 in the wire colour is asked for, which allows for the slope of the cable
        // and for blended edges.
        EXPECT_GT (widgets::pixelsOf (picture, wire, {middle.x - 3, middle.y - 3, 7, 7}), 10)
            << "the arrow head of " << c.sourcePin << " to " << c.targetPin;
    }

    // No cable runs from input 1 to impulse channel 0.
    const auto nowhere = ((centreOf (bay, inputItem, 1, PatchBayPin::source) +
                           centreOf (bay, impulseItem, 0, PatchBayPin::target)) *
                          0.5f)
                             .toInt();
    // This is the counter-check for the loop above: the midpoint of a cable that does not exist
    // must hold no wire colour at all, or the pixel counts would prove nothing.
    EXPECT_EQ (widgets::pixelsOf (picture, wire, {nowhere.x - 3, nowhere.y - 3, 7, 7}), 0);

    for (auto* pin : bay.getPins())
    {
        const auto bounds = bay.getPinBounds (*pin);
        EXPECT_EQ (bounds.getWidth(), 19);
        // Black in two opposite corners and white one pixel further in show a square pin with a
        // one-pixel outline.
        EXPECT_EQ (picture.getPixelAt (bounds.getX(), bounds.getY()), juce::Colour (0xff000000));
        EXPECT_EQ (picture.getPixelAt (bounds.getRight() - 1, bounds.getBottom() - 1),
                   juce::Colour (0xff000000));
        EXPECT_EQ (picture.getPixelAt (bounds.getX() + 1, bounds.getY() + 1), juce::Colour (0xffffffff));
    }
}

TEST (RoutingPatchbay, rebuildThenCommitGivesBackTheShownEntriesInOrder)
{
    // The third list is the hard one: it is unsorted, repeats {1, 0, 1}, has an entry without
    // output (-1) and goes beyond the stereo processor with input 5 and output 7. Rebuild and
    // commit must neither sort, merge nor drop any of these.
    const std::vector<ConvolutionRouting> routings{
        {},
        {{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}},
        {{1, 0, 1}, {0, 0, 0}, {0, 0, -1}, {5, 1, 7}, {0, 3, 0}, {1, 0, 1}},
    };

    for (const auto& routes : routings)
    {
        ListPatchbay bay (routes);
        // Called directly, without a user change before it, so the stored list comes purely from
        // the pins and cables that the constructor's rebuild made.
        bay.commitRouting();
        ASSERT_EQ (bay.stored.size(), 1u);
        EXPECT_EQ (bay.stored[0], routes);
    }
}

TEST (RoutingPatchbay, countsAreTheLargestOfTheEntriesAndTheProcessorAndEveryChannelHasASlot)
{
    // Input 5 and output 7 lie beyond the stereo processor; impulse channel 2 is used by none.
    ListPatchbay bay ({{5, 1, 7}, {0, 3, 0}});

    // A count is the highest index plus one where that exceeds the processor's own: input 5 gives
    // 6, output 7 gives 8, and impulse channel 3 gives 4. Channels 0 and 2 have no entry and still
    // get one slot each, so there is a pin to drop a cable on.
    EXPECT_EQ (bay.getNumInputs(), 6);
    EXPECT_EQ (bay.getNumOutputs(), 8);
    EXPECT_EQ (bay.getNumImpulseChannels(), 4);
    EXPECT_EQ (bay.getSlotsPerImpulseChannel(), juce::Array<int> (1, 1, 1, 1));
    // Impulse slots count twice because each has a target pin and a source pin: 6 + 8 + 8 = 22.
    EXPECT_EQ (bay.getPins().size(), 6 + 2 * 4 + 8);
    EXPECT_DOUBLE_EQ (pinOf (bay, inputItem, 5, PatchBayPin::source).y, 5.5 / 6.0);
    EXPECT_DOUBLE_EQ (pinOf (bay, outputItem, 7, PatchBayPin::target).y, 7.5 / 8.0);

    // With no entries the inputs and outputs still come from the processor, two of each, while
    // there is no impulse channel to show.
    ListPatchbay empty ({}, 2, 2);
    EXPECT_EQ (empty.getNumImpulseChannels(), 0);
    EXPECT_TRUE (empty.getConnections().isEmpty());
    EXPECT_EQ (empty.getPins().size(), 4);
}

TEST (RoutingPatchbay, threeEntriesOnAChannelGiveThreeSlotPairsAndOneBox)
{
    // Slots are handed out per channel in list order. The first, third and fourth entries take
    // slots 0, 1 and 2 of channel 0, and the second takes slot 0 of channel 1, which is pin 1000.
    // Three entries with an output give two cables each and the last gives one, seven in all.
    ListPatchbay bay ({{0, 0, 0}, {1, 1, 1}, {1, 0, 1}, {0, 0, -1}});

    EXPECT_EQ (bay.getSlotsPerImpulseChannel(), juce::Array<int> (3, 1));
    EXPECT_EQ (connectionsOf (bay), (std::vector<Connection>{
                                        {1, 0, 2, 0},
                                        {2, 0, 3, 0},
                                        {1, 1, 2, 1000},
                                        {2, 1000, 3, 1},
                                        {1, 1, 2, 1},
                                        {2, 1, 3, 1},
                                        {1, 0, 2, 2},
                                    }));

    for (int j = 0; j < 3; ++j)
    {
        // The height is shared by slots and not by channels: 3 + 1 slots make four rows, so
        // channel 0 has its pins at 0.125, 0.375 and 0.625.
        EXPECT_DOUBLE_EQ (pinOf (bay, impulseItem, j, PatchBayPin::target).y, (j + 0.5) / 4.0);
        EXPECT_DOUBLE_EQ (pinOf (bay, impulseItem, j, PatchBayPin::source).y, (j + 0.5) / 4.0);
    }

    ASSERT_EQ (bay.getImpulseBoxes().size(), 2);
    EXPECT_EQ (bay.getImpulseBoxes()[0]->getBounds(), expectedBoxBounds (bay, 0, 3));
    EXPECT_EQ (bay.getImpulseBoxes()[1]->getBounds(), expectedBoxBounds (bay, 1, 1));
}

TEST (RoutingPatchbay, storedEntriesTheEngineRefusesBuildNoPinsAndGoAtTheNextCommit)
{
    const ConvolutionRoute valid{1, 1, 0};
    // Each of the first eight entries has one index out of range. An input or output of 64 is
    // already too high, and an output of -2 is refused although -1 means no output. The two
    // integer limits guard the arithmetic: a count of index plus one, or a pin number of index
    // times 1000, would overflow if they were not sorted out first.
    ListPatchbay bay ({{0, 1000000, 0},
                       {-1, 0, 0},
                       {0, 0, 64},
                       {64, 0, 0},
                       {0, -3, 0},
                       {0, 0, -2},
                       {std::numeric_limits<int>::max(), 0, 0},
                       {0, std::numeric_limits<int>::min(), 0},
                       valid});

    // Only the valid entry {1, 1, 0} counts, giving two impulse channels. Had the refused ones
    // been counted, the first alone would ask for over a million channels.
    EXPECT_EQ (bay.getNumInputs(), 2);
    EXPECT_EQ (bay.getNumOutputs(), 2);
    EXPECT_EQ (bay.getNumImpulseChannels(), 2);
    EXPECT_EQ (bay.getPins().size(), 2 + 2 * 2 + 2);

    bay.commitRouting();
    ASSERT_EQ (bay.stored.size(), 1u);
    EXPECT_EQ (bay.stored[0], ConvolutionRouting{valid});

    // An impulse channel shows at most 1000 slots, the width of its pin numbering.
    ListPatchbay crowded (ConvolutionRouting (1500, ConvolutionRoute{0, 1, 0}));
    EXPECT_EQ (crowded.getSlotsPerImpulseChannel(), juce::Array<int> (1, 1000));
    crowded.commitRouting();
    EXPECT_EQ (crowded.stored[0], ConvolutionRouting (1000, ConvolutionRoute{0, 1, 0}));
}

TEST (RoutingPatchbay, anEntryWithoutOutputShowsOnlyItsInputCableUntilAnOutputCableIsDrawn)
{
    RoutingProduct product;
    // Stored before the view exists, so its first build already shows the entry. The output of -1
    // leaves the source pin of the slot without a cable.
    product.storeRouting ({{0, 0, -1}});
    ConvolutionLayoutPatchbay bay (product.mainData);
    DesktopHost host (bay);
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_EQ (connectionsOf (bay), (std::vector<Connection>{{1, 0, 2, 0}}));

    host.drag (centreOf (bay, impulseItem, 0, PatchBayPin::source),
               centreOf (bay, outputItem, 1, PatchBayPin::target));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (connectionsOf (bay), (std::vector<Connection>{{1, 0, 2, 0}, {2, 0, 3, 1}}));
    ASSERT_TRUE (bay.isCommitPending());

    // Stands in for the end of the commit delay, so the test need not wait for a timer. The drawn
    // cable fills in the missing output of the existing entry, turning {0, 0, -1} into {0, 0, 1}
    // instead of adding a second one.
    bay.delayEnded();
    EXPECT_FALSE (bay.isCommitPending());
    EXPECT_EQ (product.storedRouting(), ConvolutionRouting ({{0, 0, 1}}));

    // The stored change rebuilds the view from what is stored.
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (connectionsOf (bay), (std::vector<Connection>{{1, 0, 2, 0}, {2, 0, 3, 1}}));
    EXPECT_FALSE (bay.isCommitPending()) << "the rebuild stores nothing";
}

TEST (RoutingPatchbay, aCableIntoAFreeSlotAddsAnEntryAndCablesNotFromAnInputToASlotAreDroppedAtRebuild)
{
    FourChannelProduct fixture;
    auto& product = fixture.product;
    product.storeRouting ({{0, 0, 0}});
    ConvolutionLayoutPatchbay bay (product.mainData);
    DesktopHost host (bay);
    ASSERT_TRUE (drainPendingMessages());

    // Three cables are drawn: input to output directly, input to the free slot of channel 2, and
    // impulse to impulse. The view accepts and shows all three until the commit, which reads
    // entries from cables that run from an input to a slot.
    host.drag (centreOf (bay, inputItem, 1, PatchBayPin::source),
               centreOf (bay, outputItem, 0, PatchBayPin::target));
    host.drag (centreOf (bay, inputItem, 1, PatchBayPin::source),
               centreOf (bay, impulseItem, 2000, PatchBayPin::target));
    host.drag (centreOf (bay, impulseItem, 0, PatchBayPin::source),
               centreOf (bay, impulseItem, 1000, PatchBayPin::target));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (connectionsOf (bay),
               (std::vector<Connection>{
                   {1, 0, 2, 0}, {2, 0, 3, 0}, {1, 1, 3, 0}, {1, 1, 2, 2000}, {2, 0, 2, 1000}}));

    bay.delayEnded();
    // Only the cable into pin 2000 becomes an entry, with output -1 since nothing leaves that
    // slot. The other two have no form in the routing list, so the rebuild after the commit no
    // longer shows them.
    EXPECT_EQ (product.storedRouting(), ConvolutionRouting ({{0, 0, 0}, {1, 2, -1}}));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (connectionsOf (bay), (std::vector<Connection>{{1, 0, 2, 0}, {2, 0, 3, 0}, {1, 1, 2, 2000}}));
}

TEST (RoutingPatchbay, aSecondInputOnAnOccupiedSlotBecomesAnEntryWithASlotOfItsOwn)
{
    FourChannelProduct fixture;
    auto& product = fixture.product;
    product.mainData.getParameters().setChannelLayout (4000);
    ConvolutionLayoutPatchbay bay (product.mainData);
    DesktopHost host (bay);
    ASSERT_TRUE (drainPendingMessages());

    // Pin 0 now has two cables coming in and one going out to output 0. The commit makes one entry
    // of each incoming cable with that shared output, so {1, 0, 0} is appended.
    host.drag (centreOf (bay, inputItem, 1, PatchBayPin::source),
               centreOf (bay, impulseItem, 0, PatchBayPin::target));
    ASSERT_TRUE (drainPendingMessages());
    bay.delayEnded();
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_EQ (product.storedRouting(),
               ConvolutionRouting ({{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}, {1, 0, 0}}));
    // After the rebuild channel 0 has a slot for each of its two entries. The shared output cable
    // is drawn once per slot, so five entries give ten cables.
    EXPECT_EQ (bay.getSlotsPerImpulseChannel(), juce::Array<int> (2, 1, 1, 1));
    EXPECT_EQ (cablesOf (bay).size(), 10u);
}

TEST (RoutingPatchbay, theCommitFollowsTheLastUserChangeAndNeverOpeningOrADrag)
{
    FourChannelProduct fixture;
    auto& product = fixture.product;
    product.mainData.getParameters().setChannelLayout (4000);
    const auto layout = product.storedRouting();
    ConvolutionLayoutPatchbay bay (product.mainData);
    // The log is attached before the queue is first drained, so a change announced by merely
    // opening the view would show up in the list checked at the end.
    RoutingEvents log (bay, product.mainData.getParameters());
    DesktopHost host (bay);
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_FALSE (bay.isCommitPending()) << "opening stores nothing";

    // A cable picked up and held: the timer runs but does not commit while it is dragged.
    const auto grip = (centreOf (bay, inputItem, 0, PatchBayPin::source) * 0.7f +
                       centreOf (bay, impulseItem, 0, PatchBayPin::target) * 0.3f);
    host.press (grip);
    host.dragTo (grip + juce::Point<float> (0.0f, 2.0f));
    ASSERT_TRUE (drainPendingMessages());
    ASSERT_TRUE (bay.isCommitPending());
    // With the cable still in the hand, the end of the delay must not store: the half-made state
    // would lose the entry being moved. The commit stays pending instead.
    bay.delayEnded();
    EXPECT_TRUE (bay.isCommitPending());
    EXPECT_EQ (product.storedRouting(), layout);

    // Dropped on input 1; then a second change before the timer ends.
    host.dragTo (centreOf (bay, inputItem, 1, PatchBayPin::source));
    host.release (centreOf (bay, inputItem, 1, PatchBayPin::source));
    ASSERT_TRUE (drainPendingMessages());
    host.drag (centreOf (bay, inputItem, 0, PatchBayPin::source),
               centreOf (bay, impulseItem, 2000, PatchBayPin::target));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (product.storedRouting(), layout);

    bay.delayEnded();
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_FALSE (bay.isCommitPending());
    // The pick-up, the drop and the second cable each account for one change, and a single store
    // follows them all. The rebuild after it adds no further change.
    EXPECT_EQ (log.events.joinIntoString (", "), "change, change, change, stored");
    // The moved cable loses its place at the front and comes back behind the untouched entries as
    // {1, 0, 0}. The new cable into channel 2 follows and takes over that slot's existing output
    // 0.
    EXPECT_EQ (product.storedRouting(),
               ConvolutionRouting ({{0, 1, 1}, {1, 2, 0}, {1, 3, 1}, {1, 0, 0}, {0, 2, 0}}));
}

TEST (RoutingPatchbay, impulseBoxesShowTheFileAndTrackOfTheirChannelOrGreyWithoutOne)
{
    RoutingProduct product;
    product.loadImpulse ({product.writeWave ("Cathedral_Hall.wav", 2).getFullPathName()});
    // The entry uses impulse channel 2 while the file has tracks for channels 0 and 1 only. This
    // forces a third box that has no file behind it.
    product.storeRouting ({{0, 2, 0}});
    ConvolutionLayoutPatchbay bay (product.mainData);
    bay.setSize (500, 240);
    ASSERT_TRUE (drainPendingMessages());
    ASSERT_EQ (bay.getImpulseBoxes().size(), 3);
    const auto picture = takeSnapshot (bay, "impulse boxes");

    struct Case
    {
        juce::uint32 fill; // pink FFFFC0CB with its hue turned by 0.1 per channel
        const char* name;
        const char* track;
    };

    const Case cases[] = {
        {0xffffc0cb, "Cathedral_Hall.wav", "1"},
        {0xffffdbc0, "Cathedral_Hall.wav", "2"},
        {0xff808080, nullptr, nullptr},
    };

    for (int k = 0; k < 3; ++k)
    {
        const auto& c = cases[k];
        const auto bounds = bay.getImpulseBoxes()[k]->getBounds();
        const auto shown = picture.getClippedImage (bounds);

        // The same box drawn by hand: the fill, the name left in all but the last 30 pixels, the
        // track number centred in them.
        const auto expected =
            render (bounds.getWidth(), bounds.getHeight(),
                    [&] (juce::Graphics& g)
                    {
                        g.fillAll (juce::Colour (c.fill));

                        // A channel without a file is plain grey with no text, so the drawing ends
                        // after the fill.
                        if (c.name == nullptr)
                            return;

                        g.setColour (juce::Colours::black);
                        g.drawText (c.name, 0, 0, bounds.getWidth() - 30, bounds.getHeight(),
                                    juce::Justification::centredLeft, true);
                        g.drawText (c.track, bounds.getWidth() - 30, 0, 30, bounds.getHeight(),
                                    juce::Justification::centred, true);
                    });

        // A pixel near the corner, clear of the text, checks the fill by itself, so a wrong colour
        // can be told from wrong text in the full comparison.
        EXPECT_TRUE (coloursNear (shown.getPixelAt (1, 1), juce::Colour (c.fill), 2)) << k;
        EXPECT_TRUE (samePixels (shown, expected)) << "box " << k;
    }

    // A box too narrow for the name shortens it with an ellipsis.
    bay.setSize (220, 240);
    const auto narrow = bay.getImpulseBoxes()[0]->getBounds();
    const auto byHand = [&narrow] (bool ellipsis)
    {
        return render (narrow.getWidth(), narrow.getHeight(),
                       [&] (juce::Graphics& g)
                       {
                           g.fillAll (juce::Colour (0xffffc0cb));
                           g.setColour (juce::Colours::black);
                           g.drawText ("Cathedral_Hall.wav", 0, 0, narrow.getWidth() - 30, narrow.getHeight(),
                                       juce::Justification::centredLeft, ellipsis);
                           g.drawText ("1", narrow.getWidth() - 30, 0, 30, narrow.getHeight(),
                                       juce::Justification::centred, ellipsis);
                       });
    };
    const auto shown = takeSnapshot (*bay.getImpulseBoxes()[0], "narrow box");
    EXPECT_TRUE (samePixels (shown, byHand (true)));
    // Without this check the one above would prove little: if the name fitted, the drawings with
    // and without ellipsis would be the same.
    EXPECT_FALSE (samePixels (shown, byHand (false))) << "the name did not fit";
}

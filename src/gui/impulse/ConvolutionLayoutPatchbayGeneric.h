#pragma once

#include "convolution/ConvolutionRoute.h"
#include "core/DelayTimer.h"
#include "gui/impulse/PatchBay.h"
#include "impulse/AudioFileArrangement.h"
#include "shared/ScopedChangeListener.h"

namespace VantLib
{

/** The routing of the convolution as a patch bay: a column of input pins on the left, a box per
    impulse channel in the middle with a pair of pins for every routing entry that uses the
    channel (a slot), and a column of output pins on the right. Each entry shows as two cables,
    input to impulse slot and impulse slot to output.

    Building the view from the stored entries never stores anything. A user change (a cable made
    or picked up) starts a delay; 100 ms after the last one, and not while a cable is dragged, the
    cables are turned back into entries and stored. The delay is a DelayTimer: a restarted
    juce::Timer can end early. Where the entries and counts come from is the
    subclass's business. Message thread only.
*/
class ConvolutionLayoutPatchbayGeneric : public PatchBay, private DelayTimer
{
public:
    /** The items of the pins. */
    enum Item
    {
        inputItem = 1,
        impulseItem = 2,
        outputItem = 3
    };

    /** Slot j of impulse channel k has the pin number k * slotNumbering + j. */
    static constexpr int slotNumbering = 1000;

    static constexpr int commitDelayMs = 100;

    /** The box of one impulse channel: the channel's file name and track. */
    class ImpulseComponent : public juce::Component
    {
    public:
        ImpulseComponent (int impulseChannel, const AudioFileArrangement& arrangement);

        void paint (juce::Graphics& g) override;

        const int impulseChannel;

    private:
        const AudioFileArrangement& arrangement;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImpulseComponent)
    };

    ConvolutionLayoutPatchbayGeneric();
    ~ConvolutionLayoutPatchbayGeneric() override;

    /** Builds pins, boxes and connections from getRouting(). */
    void rebuild();

    /** Stores the entries that the cables make (setRouting). */
    void commitRouting();

    virtual int getNumInputChannels() = 0;
    virtual int getNumOutputChannels() = 0;
    virtual ConvolutionRouting getRouting() = 0;
    virtual AudioFileArrangement& getArrangement() = 0;
    virtual void setRouting (const ConvolutionRouting& entries) = 0;
    virtual double getSideColumnX() { return 0.05; }
    virtual juce::String getInputPinLabel (int index) { return juce::String (index); }
    virtual juce::String getOutputPinLabel (int index) { return juce::String (index); }
    virtual juce::String getImpulsePinLabel (int index) { return juce::String (index); }

    /** Commits, unless a cable is being dragged (the delay then starts again). */
    void delayEnded() override;

    /** Whether a user change waits to be stored. */
    bool isCommitPending() const { return isDelayRunning(); }

    int getPinSize() const override { return 19; }
    void resized() override;

    int getNumInputs() const noexcept { return numInputs; }
    int getNumOutputs() const noexcept { return numOutputs; }
    int getNumImpulseChannels() const noexcept { return numImpulseChannels; }
    const juce::Array<int>& getSlotsPerImpulseChannel() const noexcept { return slotsPerImpulseChannel; }
    const juce::OwnedArray<ImpulseComponent>& getImpulseBoxes() const noexcept { return impulseBoxes; }

protected:
    /** Holds every subscription of the view; subclasses add theirs. */
    ScopedChangeListener changeListener{"ConvolutionLayoutPatchbayGeneric"};

private:
    void addRoutingPin (int item, int number, int direction, double x, double y, const juce::String& label);
    PatchBayPin* findPin (int item, int number, int direction) const;

    juce::OwnedArray<ImpulseComponent> impulseBoxes;
    juce::Array<int> slotsPerImpulseChannel;
    int numInputs = 0, numOutputs = 0, numImpulseChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionLayoutPatchbayGeneric)
};

} // namespace VantLib

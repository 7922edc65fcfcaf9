#pragma once

#include "skins/SkinStoreInternal.h"

#include <atomic>

namespace VantLib
{

/** One named colour of the skin store, for a component that paints with it.

    The reference keeps the current colour and follows every change of the store by itself, on the
    message thread, so painting code only reads getColour(). Constructing one counts a use of its
    id (the skin editor offers only used colours); copying, re-reading and destroying count
    nothing. An id the store does not hold keeps the fallback, or the colour the reference had,
    through every skin change.

    References may be built and destroyed on any thread; the store is told under its lock, so a
    destroyed reference is never updated.
*/
class SkinColourReference
{
public:
    explicit SkinColourReference (const juce::Identifier& colourId,
                                  juce::Colour fallback = juce::Colours::lightgrey);
    SkinColourReference (const SkinColourReference& other);
    ~SkinColourReference();

    SkinColourReference& operator= (const SkinColourReference&) = delete;

    const juce::Identifier& getColourId() const noexcept { return colourId; }
    juce::Colour getColour() const noexcept { return juce::Colour (colour.load (std::memory_order_relaxed)); }

    /** Reads the colour from the store now, for an owner that cannot wait for the change message
        (an id the store does not hold keeps the present colour); counts no use. */
    void refresh();

private:
    friend class SkinDb::SkinStoreInternal;

    const juce::Identifier colourId;
    std::atomic<juce::uint32> colour;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> store;
};

} // namespace VantLib

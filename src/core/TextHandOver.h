#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace VantLib
{

/** A preallocated queue of short texts from any number of threads to one reader.

    Writers neither lock nor allocate, so the audio thread may write: each text is copied into a
    fixed slot (cut at whole characters when longer than a slot). A writer that finds every slot
    taken drops its text instead of waiting. The reader turns the slots back into strings.
*/
class TextHandOver
{
public:
    static constexpr int numSlots = 64;
    static constexpr int maxBytesPerText = 512;

    TextHandOver();

    bool push (const juce::String& text) noexcept;
    bool push (const char* utf8Text) noexcept;

    /** Takes the oldest text; only one thread may read. */
    bool pop (juce::String& text);

    bool hasPending() const noexcept;

private:
    struct Slot
    {
        std::atomic<size_t> sequence{0};
        char text[maxBytesPerText] = {};
    };

    template <typename WriteText>
    bool pushWith (WriteText writeText) noexcept;

    static_assert ((numSlots & (numSlots - 1)) == 0, "the slot count must be a power of two");
    static constexpr size_t slotMask = numSlots - 1;

    std::array<Slot, numSlots> slots;
    std::atomic<size_t> writePosition{0};
    std::atomic<size_t> readPosition{0};

    JUCE_DECLARE_NON_COPYABLE (TextHandOver)
};

} // namespace VantLib

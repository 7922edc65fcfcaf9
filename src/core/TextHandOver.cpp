/*
 * A bounded lock-free queue whose slots each carry a sequence number that says whose turn it is. A
 * writer claims a position by compare-and-exchange, copies its text into the slot and then
 * publishes it through the sequence. The single reader takes positions in order and hands each
 * slot back for the writers' next lap.
 */
#include "core/TextHandOver.h"

namespace VantLib
{

TextHandOver::TextHandOver()
{
    // A slot is free for the writer whose position equals its sequence, and ready for the reader
    // at that position when its sequence is one more.
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i].sequence.store (i);
}

template <typename WriteText>
bool TextHandOver::pushWith (WriteText writeText) noexcept
{
    auto position = writePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& slot = slots[position & slotMask];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);
        // Zero means the slot is free for this position, negative that it still belongs to the
        // previous lap, positive that another writer has already claimed the position. With slot 0
        // written and unread its sequence is 1, so a writer at position 64 gets -63 and gives up.
        const auto difference =
            static_cast<std::ptrdiff_t> (sequence) - static_cast<std::ptrdiff_t> (position);

        if (difference == 0)
        {
            // A failed exchange, which the weak form also allows without a competitor, loads the
            // current write position into position, and the loop tries again.
            if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                writeText (slot.text);
                // Release makes the copied text visible to the reader that acquires this sequence;
                // storing it before the copy would expose a half-written text.
                slot.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            return false; // every slot is waiting for the reader
        }
        else
        {
            position = writePosition.load (std::memory_order_relaxed);
        }
    }
}

bool TextHandOver::push (const juce::String& text) noexcept
{
    return pushWith ([&text] (char* destination) { text.copyToUTF8 (destination, maxBytesPerText); });
}

bool TextHandOver::push (const char* utf8Text) noexcept
{
    if (utf8Text == nullptr)
        return false;

    return pushWith (
        [utf8Text] (char* destination)
        {
            juce::CharPointer_UTF8 (destination)
                .writeWithDestByteLimit (juce::CharPointer_UTF8 (utf8Text), (size_t) maxBytesPerText);
        });
}

bool TextHandOver::pop (juce::String& text)
{
    const auto position = readPosition.load (std::memory_order_relaxed);
    auto& slot = slots[position & slotMask];

    // A slot that is claimed but not yet published also stops the reader here, even when later
    // slots are ready, which keeps the texts in the order of their positions.
    if (slot.sequence.load (std::memory_order_acquire) != position + 1)
        return false;

    text = juce::String::fromUTF8 (slot.text);
    // Frees the slot for the writer one lap on: after position 3 is read, the sequence becomes 67.
    // The text must be converted before this, since a writer may overwrite it at once.
    slot.sequence.store (position + numSlots, std::memory_order_release);
    readPosition.store (position + 1, std::memory_order_relaxed);
    return true;
}

bool TextHandOver::hasPending() const noexcept
{
    const auto position = readPosition.load (std::memory_order_relaxed);
    return slots[position & slotMask].sequence.load (std::memory_order_acquire) == position + 1;
}

} // namespace VantLib

/*
 * Hands one filter record from a writer to a reader as a row of 64-bit atomic words guarded by a
 * sequence count. publish makes the count odd, stores the words and makes it even again; read
 * copies the words between two looks at the count and keeps the copy only if both show the same
 * even value. Both walk the record with forEachField, so a field has the same word index on either
 * side.
 */
#include "equalizer/EqualizerCoreFilterParameterSnapshot.h"

#include <cstring>

namespace VantLib::Equalizer
{

namespace
{
using FilterParameter = Core::Filter::FilterParameter;

std::uint64_t toWord (double value) noexcept
{
    std::uint64_t word = 0;
    std::memcpy (&word, &value, sizeof (word));
    return word;
}

std::uint64_t toWord (int value) noexcept
{
    // Goes through the unsigned 32-bit type so that a negative value is not sign-extended: -1
    // becomes 0x00000000FFFFFFFF, which fromWord narrows back to -1.
    return static_cast<std::uint32_t> (value);
}
std::uint64_t toWord (bool value) noexcept
{
    return value ? 1u : 0u;
}

void fromWord (std::uint64_t word, double& value) noexcept
{
    std::memcpy (&value, &word, sizeof (value));
}
void fromWord (std::uint64_t word, int& value) noexcept
{
    value = static_cast<int> (static_cast<std::uint32_t> (word));
}
void fromWord (std::uint64_t word, bool& value) noexcept
{
    value = word != 0;
}

/** Calls visit (index, field) for every field of the record in order. */
template <typename Record, typename Visitor>
void forEachField (Record& p, Visitor&& visit)
{
    // The index runs from 0 to 15 and fills the numWords = 16 words exactly; one more field here
    // needs a larger numWords, or its store would land past the array.
    int i = 0;
    visit (i++, p.type);
    visit (i++, p.bypass);
    visit (i++, p.gain);
    visit (i++, p.frequency);
    visit (i++, p.q);
    visit (i++, p.bandwidth);
    visit (i++, p.slope);
    visit (i++, p.order);
    visit (i++, p.rippleDb);
    visit (i++, p.stopBandDb);
    visit (i++, p.transitionWidth);
    visit (i++, p.clampToRanges);
    visit (i++, p.sampleRate);
    visit (i++, p.designSampleRate);
    visit (i++, p.phaseMode);
    visit (i++, p.gainQLink);
}
} // namespace

void Core::Filter::ParameterSnapshot::publish (const FilterParameter& parameters) noexcept
{
    // A relaxed load is enough, as only one writer at a time changes the count. The first publish,
    // from the constructor, takes it from 0 over 1 to 2.
    const auto start = sequence.load (std::memory_order_relaxed) + 1;
    sequence.store (start, std::memory_order_relaxed);

    // Release stores: a reader that sees any new word also sees the odd count before it. No
    // fences, which ThreadSanitizer cannot follow.
    forEachField (parameters, [this] (int index, const auto& field)
                  { words[(size_t) index].store (toWord (field), std::memory_order_release); });

    sequence.store (start + 1, std::memory_order_release);
}

bool Core::Filter::ParameterSnapshot::read (FilterParameter& parameters) const noexcept
{
    for (int attempt = 0; attempt < numAttempts; ++attempt)
    {
        const auto before = sequence.load (std::memory_order_acquire);

        // An odd count means a write is running; the pass still uses up one of the numAttempts
        // tries, so the loop stays bounded.
        if ((before & 1u) != 0)
            continue;

        FilterParameter copy;
        // Acquire loads keep the second look at the count after every word.
        forEachField (copy, [this] (int index, auto& field)
                      { fromWord (words[(size_t) index].load (std::memory_order_acquire), field); });

        if (sequence.load (std::memory_order_relaxed) == before)
        {
            // The caller's record is written only here, so after a false return it still holds its
            // earlier values.
            parameters = copy;
            return true;
        }
    }

    return false;
}

} // namespace VantLib::Equalizer

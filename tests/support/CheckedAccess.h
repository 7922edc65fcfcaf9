#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <string>

namespace tovi::test
{

/** The element at index of a JUCE array, by reference, as std::vector::at gives it: out of range
    it throws, which GoogleTest reports as the test's failure. JUCE's operator[] gives a default
    element there instead, a path on which an optimising build sees a null pointer. */
template <typename Array>
auto& elementAt (Array& array, int index)
{
    if (! juce::isPositiveAndBelow (index, array.size()))
        throw std::out_of_range ("index " + std::to_string (index) + " of " + std::to_string (array.size()));

    return array.getReference (index);
}

/** The object at index of a JUCE array of pointers (Array<T*>, OwnedArray<T>): out of range or
    null it throws, as elementAt does. */
template <typename Array>
auto& objectAt (const Array& array, int index)
{
    auto* object = juce::isPositiveAndBelow (index, array.size()) ? array.getUnchecked (index) : nullptr;

    if (object == nullptr)
        throw std::out_of_range ("no object at index " + std::to_string (index) + " of " +
                                 std::to_string (array.size()));

    return *object;
}

} // namespace tovi::test

#pragma once

namespace VantLib
{

/** ln 2: one octave on the analyser's logarithmic frequency axis. */
template <typename Type>
constexpr Type ln2 = (Type) 0.69314718055994530942L;

} // namespace VantLib

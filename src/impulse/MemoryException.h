#pragma once

namespace VantLib
{

/** Thrown when an impulse buffer gets no storage for its samples. */
class MemoryException
{
};

} // namespace VantLib

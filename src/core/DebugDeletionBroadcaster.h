#pragma once

namespace VantLib
{

/** An empty polymorphic base shared by the long-lived model objects (settings groups, the impulse
    file arrangement, the convolution model), so that they can be told apart at run time. */
class DebugDeletionBroadcaster
{
public:
    DebugDeletionBroadcaster() = default;
    virtual ~DebugDeletionBroadcaster() = default;

    DebugDeletionBroadcaster (const DebugDeletionBroadcaster&) = delete;
    DebugDeletionBroadcaster& operator= (const DebugDeletionBroadcaster&) = delete;
};

} // namespace VantLib

#pragma once

#include "core/AudioBufferBackup.h"
#include "core/CircularFIFOOwned.h"
#include "core/WakeUpSignal.h"
#include "exchange/AudioView.h"
#include "exchange/SharedDeletionQueue.h"
#include "exchange/TransitionKernelProcessorCallback.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

namespace VantLib
{

/** Swaps audio kernels without a click and without stalling the audio thread.

    New kernels are queued by any thread (addKernel). A kernel that builds itself on a thread goes
    through the startup ring, where this processor's own thread "ThreadStarter" starts its build
    and moves it on to the incoming ring; a kernel that is already built goes straight there. The
    audio thread (processBlock) takes the newest incoming kernel as pending, lets it warm up on
    copies of the live blocks (start delay, then pre-roll), promotes it and cross-fades linearly
    from the old current kernel to it. Retired kernels go to the deletion queue shared by every
    processor of the kernel type, whose thread deletes them.

    The audio thread never constructs, starts, deletes or waits for a kernel, and takes no lock
    that can block: a kernel whose build has not finished is not promoted (with no current
    kernel the block is silent), unless the owner renders offline (setNonRealtime), where the
    block waits a bounded time for the build instead. When its request period ends it only sets
    a flag; "ThreadStarter" then asks the owner for the follow-up kernel.

    Whoever holds the callback lock, the audio thread or another, only moves pointers under it:
    a kernel retired there is queued with a try-lock, and one that cannot be queued at once (the
    ring full, or another thread queuing) waits in a fixed holding list for a later block; while
    that list has no room for what a step could retire, the step waits too. Kernels taken out of
    the rings or the slots by other threads are queued for deletion (or deleted, when the ring
    refuses them) after the lock is released.

    Blocks longer than the prepared block size are processed in pieces of that size, so the
    scratch copies never grow on the audio thread.

    The slots (current, previous, pending) and the cross-fade are touched only by the audio thread
    or under the callback lock, which the audio thread holds during every block. Lock order: the
    callback lock may be held while a ring lock is taken, never the reverse.

    T derives from Kernel (or KernelWithThreadInit) of this template.
*/
template <typename T>
class TransitionKernelProcessor : public juce::Thread
{
public:
    using Callback = TransitionKernelProcessorCallback<T>;
    using IncomingRing = CircularFIFOOwned<T*, juce::CriticalSection, juce::DummyCriticalSection>;
    using StartupRing = CircularFIFOOwned<T*, juce::CriticalSection, juce::CriticalSection>;
    using DeletionQueue = typename SharedDeletionQueue<T>::Queue;

    //==============================================================================
    /** A kernel processes audio views; the processor decides when. */
    class Kernel
    {
    public:
        Kernel() = default;
        virtual ~Kernel() = default;

        /** Processes a block through syncKernel and processBlock, counting down the pre-roll. */
        virtual void process (AudioView out, const AudioView* in)
        {
            syncWithOwner();
            processBlock (out, in);
            preRollLeft = std::max (0, preRollLeft - (int) out.getNumSamples());
        }

        virtual void processBlock (AudioView out, const AudioView* in) = 0;
        virtual void reset() = 0;
        virtual void updateParameters() = 0;
        virtual bool isEquivalentTo (T* other) = 0;
        virtual bool isEmpty() = 0;

        /** Stores the warm-up counts. Returns true when the kernel must be built on its own
            thread first (startThread); a plain kernel is ready at once. */
        virtual bool startThreadInit (int /*startDelay*/, int preRoll)
        {
            preRollLeft = preRoll;
            return false;
        }

        virtual void startThread() {}
        virtual int getRemainingSamples() const { return preRollLeft; }
        virtual void clearCounters() { preRollLeft = 0; }

        /** Whether processing would run the kernel now; false while its build is running. */
        virtual bool isBuilt() const { return true; }

        TransitionKernelProcessor* getOwner() const noexcept { return owner; }

        /** Set by addKernel; an owner that installs a kernel itself sets it before the build. */
        void setOwner (TransitionKernelProcessor* newOwner) noexcept { owner = newOwner; }

    protected:
        /** Tells the owner's callback that this kernel is about to process, when the kernel is
            one of the owner's three. */
        void syncWithOwner()
        {
            if (owner == nullptr || owner->callback == nullptr)
                return;

            auto* self = static_cast<T*> (this);

            if (owner->current == self || owner->pending == self || owner->previous == self)
                owner->callback->syncKernel (self);
        }

        TransitionKernelProcessor* owner = nullptr;
        int preRollLeft = -1;

        JUCE_DECLARE_NON_COPYABLE (Kernel)
    };

    //==============================================================================
    /** A kernel that builds itself (threadInit) on its own thread "KernelWithThreadInit", or on
        the caller's thread for a start delay of 0.

        A build should return early when threadShouldExit() is set (check between steps and in
        long loops); the kernel then counts as built but failed. Every subclass must call
        stopBuild() first thing in its destructor, since the build uses the subclass's members.
    */
    class KernelWithThreadInit : public Kernel, public juce::Thread
    {
    public:
        /** How long an offline render waits for an unfinished build in one block. */
        static constexpr int offlineBuildWaitMs = 50001;

        KernelWithThreadInit()
            : juce::Thread ("KernelWithThreadInit")
        {
        }

        ~KernelWithThreadInit() override { stopBuild(); }

        void process (AudioView out, const AudioView* in) override
        {
            const int n = (int) out.getNumSamples();

            if (startAsSoonAsReady && ready.load() && startDelayLeft > 0)
            {
                startDelayLeft = 0;
            }
            else
            {
                startDelayLeft = std::max (0, startDelayLeft - n);

                if (startDelayLeft > 0)
                    return;
            }

            if (! ready.load() && this->owner != nullptr && this->owner->isNonRealtime())
                builtEvent.wait (offlineBuildWaitMs);

            if (! ready.load())
            {
                // Never wait on the audio thread; a kernel without its build makes no sound.
                out.clear();
                return;
            }

            this->preRollLeft = std::max (0, this->preRollLeft - n);
            this->syncWithOwner();
            this->processBlock (out, in);
        }

        void updateParameters() override {}

        bool startThreadInit (int newStartDelay, int newPreRoll) override
        {
            startDelayLeft = newStartDelay;
            this->preRollLeft = newPreRoll;

            if (newStartDelay != 0)
                return true;

            countBuildStart();
            run();
            return false;
        }

        /** Starts the build on the kernel's thread, or runs it here when no thread can be made.
            A build is started once only. */
        void startThread() override
        {
            if (buildLaunched)
                return;

            countBuildStart();

            if (! juce::Thread::startThread())
                run();
        }

        int getRemainingSamples() const override { return startDelayLeft + this->preRollLeft; }

        void clearCounters() override
        {
            startDelayLeft = 0;
            this->preRollLeft = 0;
        }

        bool isBuilt() const override { return ready.load(); }

        /** The build's thread body: never lets an exception out and always ends built. */
        void run() override
        {
            {
                const juce::ScopedNoDenormals noDenormals;

                try
                {
                    threadInit();
                }
                catch (...)
                {
                    buildFailed();
                }
            }

            ready.store (true);
            builtEvent.signal();

            if (countedOwner != nullptr)
                --countedOwner->buildsRunning;
        }

        /** The build. */
        virtual void threadInit() = 0;

    protected:
        /** Asks a running build to stop and waits until its thread has left; never kills it. */
        void stopBuild() { juce::Thread::stopThread (-1); }

        /** Called when the build threw: leave the kernel in its failed state. */
        virtual void buildFailed() noexcept {}

        /** Set by a subclass to drop the rest of the start delay once the build has finished. */
        bool startAsSoonAsReady = false;

    private:
        void countBuildStart()
        {
            buildLaunched = true;
            countedOwner = this->owner;

            if (countedOwner != nullptr)
                ++countedOwner->buildsRunning;
        }

        int startDelayLeft = -1;
        std::atomic<bool> ready{false};
        juce::WaitableEvent builtEvent{true};
        bool buildLaunched = false;
        TransitionKernelProcessor* countedOwner = nullptr; // whose running builds include this one
    };

    //==============================================================================
    /** The rings get the given capacity (they hold one kernel less). The owner then sets the
        timing, sizes the backup buffer, flushes and starts this thread. */
    TransitionKernelProcessor (const juce::CriticalSection& ownerCallbackLock, int ringCapacity,
                               Callback* ownerCallback)
        : juce::Thread ("ThreadStarter")
        , callbackLock (ownerCallbackLock)
        , incoming (ringCapacity)
        , startup (ringCapacity)
        , deletionQueue (SharedDeletionQueue<T>::acquire())
        , callback (ownerCallback)
    {
    }

    ~TransitionKernelProcessor() override
    {
        stopThread (-1);
        retireAll (takeIncomingKernels());
        discardStartupKernels();

        for (int i = 0; i < numHeld; ++i)
            delete held[(size_t) i];

        numHeld = 0;
        delete pending;
        delete previous;
        delete current;
        pending = previous = current = nullptr;

        // Retired kernels may still be building in the deletion queue; their builds report to
        // this processor until they end.
        while (buildsRunning.load() > 0)
            juce::Thread::sleep (1);

        SharedDeletionQueue<T>::release();
    }

    //==============================================================================
    /** Queues a new kernel (any thread). Null does nothing. When a ring is full its older
        kernels are retired: the newest kernel wins. */
    void addKernel (T* kernel)
    {
        if (kernel == nullptr)
            return;

        kernel->setOwner (this);

        if (kernel->startThreadInit (startDelay.load(), preRollLength.load()))
        {
            if (startup.getFreeSpace() <= 1)
                discardStartupKernels();

            if (startup.push (kernel))
            {
                wakeUp.signal();
                return;
            }
        }
        else
        {
            if (incoming.getFreeSpace() <= 1)
                retireAll (takeIncomingKernels());

            if (incoming.push (kernel))
                return;
        }

        retire (kernel);
    }

    /** Audio thread only, callback lock held: follow-up request, take-over of a new kernel,
        pre-roll, promotion and cross-fade; silence when there is no current kernel. A block
        longer than the prepared block size goes through in pieces of that size. */
    void processBlock (AudioView out, const AudioView* in)
    {
        passHeldKernelsOn();

        const auto n = out.getNumSamples();
        const auto pieceSize = preparedBlockSize.load() > 0 ? (size_t) preparedBlockSize.load() : n;

        for (size_t offset = 0; offset < n; offset += pieceSize)
        {
            const auto length = std::min (pieceSize, n - offset);
            AudioView inPiece;

            if (in != nullptr)
                inPiece = in->getSubBlock (offset, length);

            processPiece (out.getSubBlock (offset, length), in != nullptr ? &inPiece : nullptr);
        }
    }

    /** One piece of a block: the current kernel alone, or as much of the cross-fade as fits.
        Returns the samples done. */
    int processTransition (AudioView out, const AudioView* in)
    {
        const int n = (int) out.getNumSamples();
        const int countdown = transitionCountdown;

        if (countdown == 0)
        {
            if (current != nullptr)
                current->process (out, in);

            return n;
        }

        const int m = std::min (n, countdown);
        auto incomingPart = out.getSubBlock (0, (size_t) m);
        AudioView inPart;

        if (in != nullptr)
            inPart = in->getSubBlock (0, (size_t) m);

        const AudioView* inPartPointer = in != nullptr ? &inPart : nullptr;
        auto outgoingPart = backupBuffer.backup (juce::dsp::AudioBlock<const float> (incomingPart));

        if (previous != nullptr)
            previous->process (outgoingPart, inPartPointer);
        else
            outgoingPart.clear();

        if (current != nullptr)
            current->process (incomingPart, inPartPointer);
        else
            incomingPart.clear();

        crossFade (incomingPart, outgoingPart, countdown, std::max (1, transitionLength.load()));
        transitionCountdown = countdown - m;
        return m;
    }

    /** Drops every kernel: incoming, starting and the three slots; no request runs afterwards.
        Not while holding the callback lock: the slots' kernels are deleted on this thread once
        the lock is released. */
    void flushIncomingKernels() { replaceAllKernels (nullptr); }

    /** Makes a kernel built by the owner (startThreadInit (0, 0)) current at once, without a
        cross-fade, dropping every other kernel as flushIncomingKernels does. */
    void installKernel (T* builtKernel)
    {
        if (builtKernel != nullptr)
            builtKernel->setOwner (this);

        replaceAllKernels (builtKernel);
    }

    /** Makes the pending kernel current at once (its warm-up skipped) and resets the current
        kernel; no cross-fade runs afterwards. Also on the audio thread, or with the callback lock
        held: without room to hold the current kernel, the pending one keeps warming up instead. */
    void jumpToPendingKernel()
    {
        // A holder of the callback lock (the audio thread in its block) gets it again at once.
        const juce::ScopedTryLock tryLock (callbackLock);

        if (tryLock.isLocked())
        {
            jumpNow();
            return;
        }

        const juce::ScopedLock sl (callbackLock);
        jumpNow();
    }

    /** Retires the kernels waiting for their build to be started (not with the callback lock
        held). */
    void discardStartupKernels()
    {
        T* kernel = nullptr;

        while (startup.pop (kernel) && kernel != nullptr)
            retire (kernel);
    }

    /** "ThreadStarter": asks for the follow-up kernels that the audio thread requested, starts
        the builds of the startup ring's kernels and moves them on; sleeps while there is
        nothing to do. */
    void run() override
    {
        while (! threadShouldExit())
        {
            if (followUpRequested.exchange (false))
                addFollowUpKernel();

            T* kernel = nullptr;

            if (! startup.pop (kernel) || kernel == nullptr)
            {
                wakeUp.wait (-1);
                continue;
            }

            kernel->startThread();

            if (incoming.getFreeSpace() <= 1)
                retireAll (takeIncomingKernels());

            if (! incoming.push (kernel))
                retire (kernel);
        }
    }

    //==============================================================================
    /** Starts a request period (any thread): false when one is running already. The caller that
        gets true asks for a kernel at once; when the period of one transition length has been
        processed, the audio thread asks for a follow-up kernel that picks up later changes. */
    bool armFollowUpRequest()
    {
        int idle = -1;
        return requestCountdown.compare_exchange_strong (idle, transitionLength.load());
    }

    int getRequestCountdown() const noexcept { return requestCountdown.load(); }

    /** Any thread, the audio thread included (sets a flag and wakes "ThreadStarter", neither
        locks nor allocates): "ThreadStarter" asks the owner for a kernel and queues it, as for
        a follow-up request. Requests made before it gets round to them count as one. */
    void askOwnerForKernel() noexcept
    {
        followUpRequested.store (true);
        wakeUp.signal();
    }

    /** Timing in samples, set by the owner when it prepares. */
    void setTransitionLength (int samples) noexcept { transitionLength.store (samples); }
    void setStartDelay (int samples) noexcept { startDelay.store (samples); }
    void setPreRollLength (int samples) noexcept { preRollLength.store (samples); }
    int getTransitionLength() const noexcept { return transitionLength.load(); }
    int getStartDelay() const noexcept { return startDelay.load(); }
    int getPreRollLength() const noexcept { return preRollLength.load(); }

    /** Grows the scratch copy for the largest block and cuts longer blocks into pieces of that
        size from now on; call it when preparing, off the audio thread and without holding the
        callback lock. The larger copy is made beforehand and swapped in under the lock. */
    void prepareBackupBuffer (int numChannels, int maxBlockSize)
    {
        int channels = 0, samples = 0;

        {
            const juce::ScopedLock sl (callbackLock);
            channels = backupBuffer.getCapacityChannels();
            samples = backupBuffer.getCapacitySamples();
        }

        AudioBufferBackup<float> larger;
        larger.ensureSize (std::max (channels, numChannels), std::max (samples, maxBlockSize));

        {
            const juce::ScopedLock sl (callbackLock);

            if (larger.getCapacityChannels() > backupBuffer.getCapacityChannels() ||
                larger.getCapacitySamples() > backupBuffer.getCapacitySamples())
                backupBuffer.swapWith (larger);

            preparedBlockSize.store (std::max (0, maxBlockSize));
        }
    }

    /** Offline rendering: a kernel still building may be promoted and waited for. */
    void setNonRealtime (bool shouldBeNonRealtime) noexcept { nonRealtime.store (shouldBeNonRealtime); }
    bool isNonRealtime() const noexcept { return nonRealtime.load(); }

    /** The slots, for the audio thread or under the callback lock. */
    T* getCurrentKernel() const noexcept { return current; }
    T* getPreviousKernel() const noexcept { return previous; }
    T* getPendingKernel() const noexcept { return pending; }
    int getTransitionCountdown() const noexcept { return transitionCountdown; }

    Callback* getCallback() const noexcept { return callback; }
    int getNumBuildsRunning() const noexcept { return buildsRunning.load(); }
    int getNumIncomingKernels() const noexcept { return incoming.getNumReady(); }
    int getNumStartupKernels() const noexcept { return startup.getNumReady(); }
    DeletionQueue& getDeletionQueue() noexcept { return deletionQueue; }

    /** Retired kernels the audio thread keeps until the deletion queue takes them. */
    int getNumHeldKernels() const noexcept { return numHeld; }
    static constexpr int maxHeldKernels = 16;

    /** Whether the audio thread has asked for a follow-up kernel that "ThreadStarter" has yet to
        ask the owner for. */
    bool isFollowUpRequested() const noexcept { return followUpRequested.load(); }

private:
    /** Callback lock held: whether the holding list has room for `count` more kernels. */
    bool canRetire (int count) const noexcept { return numHeld + count <= maxHeldKernels; }

    /** Callback lock not held: hands a kernel to the deletion queue, or deletes it here when the
        queue refuses it. */
    void retire (T* kernel)
    {
        if (kernel != nullptr && ! deletionQueue.add (kernel))
            delete kernel;
    }

    template <typename Kernels>
    void retireAll (const Kernels& kernels)
    {
        for (auto* kernel : kernels)
            retire (kernel);
    }

    /** Callback lock held: only tries the deletion queue, and otherwise holds the kernel for a
        later block (the callers make sure of the room: canRetire). */
    void retireUnderLock (T* kernel) noexcept
    {
        if (kernel == nullptr || deletionQueue.tryAdd (kernel))
            return;

        jassert (numHeld < maxHeldKernels);

        if (numHeld < maxHeldKernels)
            held[(size_t) numHeld++] = kernel;
    }

    void passHeldKernelsOn()
    {
        int kept = 0;

        for (int i = 0; i < numHeld; ++i)
            if (! deletionQueue.tryAdd (held[(size_t) i]))
                held[(size_t) kept++] = held[(size_t) i];

        numHeld = kept;
    }

    /** The incoming kernels, taken out under the callback lock (the ring's reader is the audio
        thread), for the caller to retire once it is released. */
    std::vector<T*> takeIncomingKernels()
    {
        std::vector<T*> taken;
        taken.reserve ((size_t) incoming.getCapacity());

        const juce::ScopedLock sl (callbackLock);
        T* kernel = nullptr;

        while (incoming.pop (kernel) && kernel != nullptr)
            taken.push_back (kernel);

        return taken;
    }

    void replaceAllKernels (T* newCurrent)
    {
        std::vector<T*> dropped;
        dropped.reserve ((size_t) incoming.getCapacity());
        std::array<T*, 3> slots{};
        discardStartupKernels();

        {
            const juce::ScopedLock sl (callbackLock);
            T* kernel = nullptr;

            while (incoming.pop (kernel) && kernel != nullptr)
                dropped.push_back (kernel);

            transitionCountdown = 0;
            slots = {current, previous, pending};
            current = newCurrent;
            previous = pending = nullptr;
            requestCountdown.store (-1);
        }

        retireAll (dropped);

        for (auto* kernel : slots)
            delete kernel;
    }

    void jumpNow()
    {
        if (pending != nullptr && canRetire (1))
        {
            retireUnderLock (current);
            current = pending;
            pending = nullptr;
            current->clearCounters();
        }

        if (current != nullptr)
            current->reset();

        transitionCountdown = 0;
    }

    /** One piece of at most the prepared block size. */
    void processPiece (AudioView out, const AudioView* in)
    {
        const int n = (int) out.getNumSamples();
        countDownRequestPeriod (n);
        takeOverIncomingKernel();
        const bool preRolled = preRollPendingKernel (out, in);

        for (int remaining = n;;)
        {
            if (! preRolled)
                promotePendingKernelWhenDue();

            const auto offset = (size_t) (n - remaining);
            AudioView inPiece;

            if (in != nullptr)
                inPiece = in->getSubBlock (offset, (size_t) remaining);

            remaining -= processTransition (out.getSubBlock (offset, (size_t) remaining),
                                            in != nullptr ? &inPiece : nullptr);

            if (remaining <= 0)
                break;
        }

        if (current == nullptr)
            out.clear();
    }

    /** Audio thread: when the request period ends, flags the follow-up request for
        "ThreadStarter" and wakes it (neither locks nor allocates). */
    void countDownRequestPeriod (int numSamples)
    {
        if (callback == nullptr)
            return;

        const int countdown = requestCountdown.load();

        if (countdown < 0)
            return;

        if (countdown - numSamples > 0)
        {
            requestCountdown.store (countdown - numSamples);
            return;
        }

        requestCountdown.store (-1);
        followUpRequested.store (true);
        wakeUp.signal();
    }

    /** "ThreadStarter": the follow-up kernel, unless it would change nothing against the pending
        kernel, or the current one when none is pending. The comparison is the only step under
        the callback lock. */
    void addFollowUpKernel()
    {
        if (callback == nullptr)
            return;

        auto* kernel = callback->kernelNeeded();

        if (kernel == nullptr)
            return;

        bool duplicate = false;

        {
            const juce::ScopedLock sl (callbackLock);
            duplicate = pending != nullptr ? kernel->isEquivalentTo (pending)
                                           : (current != nullptr && kernel->isEquivalentTo (current));
        }

        if (duplicate)
            retire (kernel);
        else
            addKernel (kernel);
    }

    /** With no kernel pending, the newest incoming kernel becomes pending; older ones and one
        equivalent to the current kernel are retired. Every retirement may need a place in the
        holding list: kernels are taken only while one is left besides the place the last check
        needs, so with the list nearly full a newer kernel waits in the ring for a later block. */
    void takeOverIncomingKernel()
    {
        if (pending != nullptr || incoming.getNumReady() == 0)
            return;

        T* newest = nullptr;
        T* kernel = nullptr;

        while (canRetire (2) && incoming.pop (kernel) && kernel != nullptr)
        {
            retireUnderLock (newest);
            newest = kernel;
        }

        if (newest == nullptr)
            return;

        if (current == nullptr)
        {
            // Nothing sounds: no warm-up, it takes over as soon as it is built.
            newest->clearCounters();
            pending = newest;
        }
        else if (newest->isEquivalentTo (current))
        {
            retireUnderLock (newest);
        }
        else
        {
            pending = newest;
        }
    }

    /** Lets the pending kernel count down and warm up on a copy of the block. */
    bool preRollPendingKernel (AudioView out, const AudioView* in)
    {
        if (pending == nullptr || (pending->getRemainingSamples() <= 0 && transitionCountdown == 0))
            return false;

        pending->process (backupBuffer.backup (juce::dsp::AudioBlock<const float> (out)), in);
        return true;
    }

    void promotePendingKernelWhenDue()
    {
        if (pending == nullptr || transitionCountdown != 0 || pending->getRemainingSamples() > 0 ||
            ! canRetire (1))
            return;

        if (! pending->isBuilt() && ! isNonRealtime())
            return;

        if (current == nullptr)
        {
            current = pending;
            transitionCountdown = 0;
        }
        else
        {
            transitionCountdown = std::max (0, transitionLength.load());
            retireUnderLock (previous);
            previous = current;
            current = pending;
        }

        pending = nullptr;
    }

    /** incoming = incoming * g + outgoing * (1 - g), g rising linearly by 1 / length per sample
        from 1 - countdown / length at the first sample of the view. */
    static void crossFade (AudioView incomingPart, AudioView outgoingPart, int countdown, int length)
    {
        const int m = (int) incomingPart.getNumSamples();
        const int channels = (int) std::min (incomingPart.getNumChannels(), outgoingPart.getNumChannels());

        for (int c = 0; c < channels; ++c)
        {
            auto* in = incomingPart.getChannelPointer ((size_t) c);
            const auto* outgoing = outgoingPart.getChannelPointer ((size_t) c);

            for (int i = 0; i < m; ++i)
            {
                const double outgoingGain =
                    juce::jlimit (0.0, 1.0, (double) (countdown - i) / (double) length);
                in[i] = (float) ((double) in[i] * (1.0 - outgoingGain) + (double) outgoing[i] * outgoingGain);
            }
        }
    }

    const juce::CriticalSection& callbackLock;
    std::atomic<int> transitionLength{0};
    int transitionCountdown = 0;
    T* current = nullptr;
    T* previous = nullptr;
    T* pending = nullptr;
    std::atomic<int> startDelay{0};
    std::atomic<int> preRollLength{0};
    IncomingRing incoming;
    StartupRing startup;
    AudioBufferBackup<float> backupBuffer;
    DeletionQueue& deletionQueue;
    Callback* callback = nullptr;
    std::atomic<int> requestCountdown{-1};
    std::atomic<int> buildsRunning{0};
    std::atomic<bool> nonRealtime{false};
    std::atomic<int> preparedBlockSize{0};
    std::atomic<bool> followUpRequested{false};
    WakeUpSignal wakeUp{this};
    std::array<T*, maxHeldKernels> held{};
    int numHeld = 0;

    JUCE_DECLARE_NON_COPYABLE (TransitionKernelProcessor)
};

} // namespace VantLib

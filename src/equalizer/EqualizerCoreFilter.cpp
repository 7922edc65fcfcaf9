#include "equalizer/EqualizerCoreFilter.h"

#include "dsp_filters/Filter.h"
#include "equalizer/EqualizerCoreBandWorker.h"
#include "equalizer/EqualizerCoreFilterIIRKernel.h"
#include "equalizer/EqualizerCoreFilterParameterSnapshot.h"
#include "equalizer/FilterTypes.h"

#include <cmath>

namespace VantLib::Equalizer
{

using FilterParameter = Core::Filter::FilterParameter;

namespace
{
bool isActiveType (int type) noexcept
{
    return type >= 1 && type <= numFilterTypes && getFilterTypeInfo (type).offerState != unavailable;
}

/** Whether the record's design is the identity: the standard shelves and bells at 0 dB, whose
    numerator equals their denominator. A NaN gain reads as its default, 0 dB. */
bool isFlat (const FilterParameter& p) noexcept
{
    const bool gainType = p.type == 6 || p.type == 7 || p.type == 8 || p.type == 10;
    return gainType && (p.gain == 0.0 || std::isnan (p.gain));
}

} // namespace

bool Core::isAboveGlidingOrder (int type, int order) noexcept
{
    switch (type)
    {
        case 16: // band passes of Butterworth, Elliptic, Bessel, Legendre
        case 49:
        case 57:
        case 66:
            return order > 2;
        case 20: // Butterworth band shelf
            return order > 6;
        case 14: // high cuts of Butterworth, Elliptic, Bessel, Legendre
        case 47:
        case 55:
        case 64:
            return order > 8;
        default:
            return false;
    }
}

using Filter = Core::Filter;

Filter::Filter (Core& owner)
    : core (owner)
    , kernelProcessor (owner.getCallbackLock(), Core::kernelQueueCapacity, nullptr)
    , snapshot (std::make_unique<ParameterSnapshot>())
{
    kernelProcessor.flushIncomingKernels();
    resetToDefaults();
}

Filter::~Filter()
{
    retire (parkedKernel.exchange (nullptr));
}

//==============================================================================
void Filter::setType (int type)
{
    setField (Field::type, type);
}
void Filter::setBypass (bool shouldBeBypassed)
{
    setField (Field::bypass, shouldBeBypassed ? 1.0 : 0.0);
}
void Filter::setGain (double decibels)
{
    setField (Field::gain, decibels);
}
void Filter::setFrequency (double hertz)
{
    setField (Field::frequency, hertz);
}
void Filter::setQ (double q)
{
    setField (Field::q, q);
}
void Filter::setBandwidth (double octaves)
{
    setField (Field::bandwidth, octaves);
}
void Filter::setSlope (double slope)
{
    setField (Field::slope, slope);
}
void Filter::setOrder (int order)
{
    setField (Field::order, order);
}
void Filter::setRippleDb (double decibels)
{
    setField (Field::rippleDb, decibels);
}
void Filter::setStopBandDb (double decibels)
{
    setField (Field::stopBandDb, decibels);
}
void Filter::setTransitionWidth (double width)
{
    setField (Field::transitionWidth, width);
}
void Filter::setClampToRanges (bool shouldClamp)
{
    setField (Field::clampToRanges, shouldClamp ? 1.0 : 0.0);
}
void Filter::setPhaseMode (int phaseMode)
{
    setField (Field::phaseMode, phaseMode);
}
void Filter::setGainQLink (int link)
{
    setField (Field::gainQLink, link);
}

void Filter::setField (Field field, double value)
{
    if (! core.mayWorkHere())
    {
        const juce::ScopedTryLock sl (bandLock);
        const auto bit = 1u << (int) field;

        if (! sl.isLocked())
        {
            pendingValues[(size_t) field].store (value);
            pendingFields.fetch_or (bit);
            return;
        }

        pendingFields.fetch_and (~bit);
        writeField (field, value);
        return;
    }

    const juce::ScopedLock sl (bandLock);
    writeField (field, value);
}

void Filter::writeField (Field field, double value)
{
    storeField (parameters, field, value);
    snapshot->publish (parameters);
    update();
}

void Filter::restoreField (Field field, double value)
{
    const juce::ScopedLock sl (bandLock);
    storeField (parameters, field, value);
    snapshot->publish (parameters);
    realise();
}

void Filter::storeField (FilterParameter& p, Field field, double value) noexcept
{
    const int integer = static_cast<int> (value);

    switch (field)
    {
        case Field::type:
            p.type = integer;
            break;
        case Field::bypass:
            p.bypass = value != 0.0;
            break;
        case Field::gain:
            p.gain = value;
            break;
        case Field::frequency:
            p.frequency = value;
            break;
        case Field::q:
            p.q = value;
            break;
        case Field::bandwidth:
            p.bandwidth = value;
            break;
        case Field::slope:
            p.slope = value;
            break;
        case Field::order:
            p.order = integer;
            break;
        case Field::rippleDb:
            p.rippleDb = value;
            break;
        case Field::stopBandDb:
            p.stopBandDb = value;
            break;
        case Field::transitionWidth:
            p.transitionWidth = value;
            break;
        case Field::clampToRanges:
            p.clampToRanges = value != 0.0;
            break;
        case Field::phaseMode:
            p.phaseMode = integer;
            break;
        case Field::gainQLink:
            p.gainQLink = integer;
            break;
        case Field::numFields:
            break;
    }
}

void Filter::applyPendingValues()
{
    if (pendingFields.load() == 0 && ! pendingReset.load())
        return;

    const juce::ScopedTryLock sl (bandLock);

    if (! sl.isLocked())
        return;

    if (pendingReset.exchange (false))
        applyDefaults();

    // A value set meanwhile sets its bit again and is written by the next block.
    const auto fields = pendingFields.exchange (0);

    for (int field = 0; field < numFields; ++field)
        if ((fields & (1u << field)) != 0)
            writeField (static_cast<Field> (field), pendingValues[(size_t) field].load());
}

//==============================================================================
void Filter::setMsChannelActive (int pair, bool shouldBeActive)
{
    if (pair < 0 || pair >= numMsPairs)
        return;

    if (msChannels[(size_t) pair].exchange (shouldBeActive) != shouldBeActive)
        notifyChange();
}

bool Filter::isMsChannelActive (int pair) const noexcept
{
    return pair >= 0 && pair < numMsPairs && msChannels[(size_t) pair].load();
}

void Filter::resetToDefaults()
{
    if (! core.mayWorkHere())
    {
        // Values set before the reset are gone; later ones still win.
        pendingFields.store (0);
        const juce::ScopedTryLock sl (bandLock);

        if (sl.isLocked())
        {
            pendingReset.store (false);
            applyDefaults();
        }
        else
        {
            pendingReset.store (true);
        }
    }
    else
    {
        const juce::ScopedLock sl (bandLock);
        applyDefaults();
    }

    setMsMode (0);

    for (int pair = 0; pair < numMsPairs; ++pair)
        setMsChannelActive (pair, pair == 0);
}

/** Band lock held. */
void Filter::applyDefaults()
{
    parameters.resetToBandDefaults();
    snapshot->publish (parameters);
    update();
}

Filter::FilterParameter Filter::getParameters() const
{
    const juce::ScopedLock sl (bandLock);
    return parameters;
}

Filter::FilterParameter Filter::readParametersAsSet() const noexcept
{
    FilterParameter copy;

    if (core.mayWorkHere())
    {
        const juce::ScopedLock sl (bandLock);
        copy = parameters;
        return copy;
    }

    {
        const juce::ScopedTryLock sl (bandLock);

        if (sl.isLocked())
        {
            copy = parameters;
        }
        else
        {
            // A write overlaps the snapshot only for a few stores: a bounded number of reads.
            constexpr int maxReads = 1000;

            for (int i = 0; i < maxReads && ! snapshot->read (copy); ++i)
            {
            }
        }
    }

    if (pendingReset.load())
        copy.resetToBandDefaults();

    const auto fields = pendingFields.load();

    for (int field = 0; field < numFields; ++field)
        if ((fields & (1u << field)) != 0)
            storeField (copy, static_cast<Field> (field), pendingValues[(size_t) field].load());

    return copy;
}

bool Filter::readLiveParameters (FilterParameter& copy) const noexcept
{
    return snapshot->read (copy);
}

void Filter::notifyChange()
{
    if (core.mayWorkHere())
        sendChangeMessage();
    else
        changeMessagePending.store (true);
}

//==============================================================================
void Filter::update()
{
    // New designs come from the pools, whose locks a real-time thread never takes.
    if (! core.mayWorkHere() && (isRebuildDue() || typeDesignType != parameters.type))
    {
        deferUpdate();
        return;
    }

    realise();
}

bool Filter::isActive() const noexcept
{
    return ! parameters.bypass && isActiveType (parameters.type);
}

bool Filter::isRebuildDue() const noexcept
{
    const auto& p = parameters;

    if ((displayDesign != nullptr) != isActive())
        return true;

    if (displayDesign == nullptr)
    {
        if (p.type != noFilterType)
            return true;
    }
    else
    {
        const int orderIndex = displayDesign->paramIndex[Dsp::idOrder];

        if (p.type != displayDesign->equalizerType ||
            (orderIndex >= 0 && static_cast<int> (displayDesign->params[orderIndex]) !=
                                    getOrderToApply (*displayDesign, p.order)))
            return true;
    }

    // A flat kernel passes audio through and never glides to a gain: it is exchanged instead.
    const bool flatnessChanges = p.phaseMode == 0 && isFlat (p) != isFlat (appliedParameters);

    return Core::isAboveGlidingOrder (p.type, p.order) ||
           (p.phaseMode == 0 && appliedParameters.phaseMode != 0) || flatnessChanges;
}

/** Band lock held, off the audio thread unless only a glide is due. */
void Filter::realise()
{
    refreshTypeDesign();

    if (isRebuildDue())
        rebuild (isActive());
    else
        glide();

    audioPhaseMode.store (appliedParameters.phaseMode);
}

void Filter::refreshTypeDesign()
{
    if (typeDesignType == parameters.type)
        return;

    typeDesign.reset();
    Dsp::Filter* design = nullptr;
    Core::createFilterDesigns (parameters.type, &design, nullptr);
    typeDesign.reset (design);
    typeDesignType = parameters.type;
}

/** Audio thread, band lock held: only a count and a wake-up. */
void Filter::deferUpdate() noexcept
{
    updatesAsked.fetch_add (1);
    askForDeferredWork();
}

/** Any thread: a flag and a wake-up of the core's "ThreadStarter"; neither locks nor allocates. */
void Filter::askForDeferredWork() noexcept
{
    deferredWorkRequested.store (true);
    core.bandWorker->wake();
}

/** The core's "ThreadStarter". Setters ask only while they hold the band lock, so one realisation under it
    answers every request counted so far; they count as done once the lock is free again. */
void Filter::runDeferredWork()
{
    std::uint32_t asked = 0;

    {
        const juce::ScopedLock sl (bandLock);
        asked = updatesAsked.load();

        if (asked != updatesDone.load())
            realise();

        moveParkedKernelIn();
    }

    updatesDone.store (asked);
}

void Filter::rebuild (bool active)
{
    Dsp::Filter* oneChannel = nullptr;
    Dsp::Filter* eightChannels = nullptr;

    if (active)
        Core::createFilterDesigns (parameters.type, &oneChannel, &eightChannels);

    std::unique_ptr<Dsp::Filter> display (oneChannel), smoothed (eightChannels);
    const auto generation = glideGeneration.load();

    if (display != nullptr && smoothed != nullptr)
    {
        const auto applied = parameters;
        applyParameters (*display, applied);
        displayDesign = std::move (display);
        hasDisplayDesign.store (true);
        appliedParameters = applied;

        if (applied.phaseMode == 0)
        {
            applyParameters (*smoothed, applied);
            handOver (new IIRKernel (std::move (smoothed), *this, generation, isFlat (applied)));
        }
    }
    else
    {
        displayDesign.reset();
        hasDisplayDesign.store (false);
        appliedParameters = parameters;

        if (parameters.phaseMode == 0)
            handOver (new IIRKernel (nullptr, *this, generation));
    }

    core.bandListHasChanged();
}

void Filter::glide()
{
    if (displayDesign == nullptr || parameters == appliedParameters)
        return;

    applyParameters (*displayDesign, parameters);
    appliedParameters = parameters;

    if (parameters.phaseMode == 0)
        glideGeneration.fetch_add (1, std::memory_order_release);
}

/** Without its design the band is off: the running kernel fades out to an empty one. */
void Filter::releaseDisplayDesign()
{
    if (displayDesign == nullptr)
        return;

    displayDesign.reset();
    hasDisplayDesign.store (false);

    if (appliedParameters.phaseMode == 0)
        handOver (new IIRKernel (nullptr, *this, glideGeneration.load()));

    core.bandListHasChanged();
}

//==============================================================================
/** Band lock held, never on the audio thread. A kernel that finds the queue full waits beside
    the queue (the newest one wins) until "ThreadStarter" moves it in at the audio thread's
    request, once the audio thread has taken the queued ones: emptying the queue would take the
    callback lock, which goes before the band lock. */
void Filter::handOver (IIRKernel* kernel)
{
    retire (parkedKernel.exchange (nullptr));

    if (kernelQueueHasRoom())
        kernelProcessor.addKernel (kernel);
    else
        parkedKernel.store (kernel);
}

/** Band lock held. */
void Filter::moveParkedKernelIn()
{
    if (parkedKernel.load() != nullptr && kernelQueueHasRoom())
        kernelProcessor.addKernel (parkedKernel.exchange (nullptr));
}

bool Filter::kernelQueueHasRoom() const noexcept
{
    // A push needs two free slots; with fewer, addKernel would empty the queue under the lock.
    return kernelProcessor.getNumIncomingKernels() < Core::kernelQueueCapacity - 1;
}

void Filter::retire (IIRKernel* kernel)
{
    if (kernel != nullptr && ! kernelProcessor.getDeletionQueue().add (kernel))
        delete kernel;
}

} // namespace VantLib::Equalizer

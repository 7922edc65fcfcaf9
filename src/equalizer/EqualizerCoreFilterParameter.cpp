/*
 * Compares band records and resets them to the band field table's values. The reset builds on the
 * member initialisers, then overwrites the fields the table supplies.
 */
#include "equalizer/BandFields.h"
#include "equalizer/EqualizerCoreFilter.h"

namespace VantLib::Equalizer
{

namespace
{
// Only for fields that have a reset value, as the result is dereferenced.
double resetValueOf (BandField field)
{
    return *getBandFieldResetValue (field);
}
} // namespace

using FilterParameter = Core::Filter::FilterParameter;

bool FilterParameter::operator== (const FilterParameter& other) const noexcept
{
    // The sample rates count too: the same settings at another rate are a different record.
    return type == other.type && bypass == other.bypass && gain == other.gain &&
           frequency == other.frequency && q == other.q && bandwidth == other.bandwidth &&
           slope == other.slope && order == other.order && rippleDb == other.rippleDb &&
           stopBandDb == other.stopBandDb && transitionWidth == other.transitionWidth &&
           clampToRanges == other.clampToRanges && sampleRate == other.sampleRate &&
           designSampleRate == other.designSampleRate && phaseMode == other.phaseMode &&
           gainQLink == other.gainQLink;
}

void FilterParameter::resetToBandDefaults()
{
    // Fields not set from the table below, such as phaseMode, take their initialisers from this
    // record; the rates must be copied in before the assignment overwrites them.
    FilterParameter cleared;
    cleared.sampleRate = sampleRate;
    cleared.designSampleRate = designSampleRate;
    *this = cleared;

    type = static_cast<int> (resetValueOf (filterTypeField));
    gain = resetValueOf (gainField);
    frequency = resetValueOf (frequencyField);
    slope = resetValueOf (slopeField);
    bandwidth = resetValueOf (bandwidthField);
    q = resetValueOf (qField);
    order = static_cast<int> (resetValueOf (orderField));
    rippleDb = resetValueOf (rippleDbField);
    transitionWidth = resetValueOf (transitionWidthField);
    stopBandDb = resetValueOf (stopBandDbField);
    bypass = resetValueOf (bypassField) != 0.0;
}

} // namespace VantLib::Equalizer

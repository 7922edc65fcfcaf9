#include "windows/AudioWindow.h"

#include "windows/BlackmanHarrisWindow.h"
#include "windows/BlackmanWindow2.h"
#include "windows/HammingWindow.h"
#include "windows/HannWindow.h"
#include "windows/RectangularWindow.h"

namespace VantLib
{
namespace
{
// Built during static initialisation and kept to the end of the process, so that no user ever
// outlives its window.
const BlackmanHarrisWindow blackmanHarris;
const HannWindow hann;
const HammingWindow hamming;
const BlackmanWindow2 blackman;
const RectangularWindow rectangular;

constexpr int firstCode = 11;

const AudioWindow* const windowsByCode[] = {&blackmanHarris, &hann,     &hamming,  &blackman, &blackman,
                                            &blackman,       &blackman, &blackman, &blackman, &rectangular};
} // namespace

const AudioWindow& windowForCode (int code)
{
    const int index = code - firstCode;

    if (index >= 0 && index < static_cast<int> (std::size (windowsByCode)))
        return *windowsByCode[index];

    return blackman;
}

} // namespace VantLib

/*
 * Builds the convolution kind that a type number asks for, and instantiates the interface for
 * float and double samples.
 */
#include "convolution/Convolution.h"

#include "convolution/OptimizedConvolution.h"
#include "convolution/TimeConvolution.h"

namespace VantLib
{

template <typename T>
void Convolution<T>::create (std::unique_ptr<Convolution>& out, int type)
{
    if (type == timeDomainType)
        out = std::make_unique<TimeConvolution<T>>();
    else
        out = std::make_unique<OptimizedConvolution<T>>();
}

template class Convolution<float>;
template class Convolution<double>;

} // namespace VantLib

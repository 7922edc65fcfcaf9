/*
 * Turns a filter type number into new design objects through a table of function pointers built at
 * compile time. Each entry pairs two makers for the same design class, one for a single channel
 * and one for eight channels with gliding. Core::createFilterDesigns checks the number, looks up
 * the pair, runs the makers whose slots were given and stamps each result with the number. The
 * table is constant, so lookups share no mutable state here; the designs themselves come from
 * pools whose locks keep this work off real-time threads.
 */
#include "dsp_filters/SmoothedDesignInstances.h"
#include "equalizer/EqualizerCore.h"
#include "equalizer/FilterDesignUsingObjectPool.h"
#include "equalizer/FilterTypes.h"
#include "equalizer/SmoothedFilterDesignUsingObjectPool.h"

#include <array>

namespace VantLib::Equalizer
{

namespace
{
// The factory gives each new gliding design this length; band updates set their own.
constexpr int initialTransitionLength = 1;

template <class Design>
Dsp::Filter* makeOneChannel()
{
    return new Core::Filter::FilterDesignUsingObjectPool<Design, 1, Dsp::DirectFormII>();
}

// Filter::rebuild puts this variant into the kernel it hands over, and keeps the one-channel
// variant as the band's display design.
template <class Design>
Dsp::Filter* makeEightChannels()
{
    return new Core::Filter::SmoothedFilterDesignUsingObjectPool<Design, 8, Dsp::DirectFormII> (
        initialTransitionLength);
}

// Both pointers are set together or both stay null, so testing one tells whether the type has a
// design.
struct Makers
{
    Dsp::Filter* (*oneChannel)() = nullptr;
    Dsp::Filter* (*eightChannels)() = nullptr;
};

// An empty tag that carries a number and a class in its type, so makeTable can deduce both without
// constructing a design.
template <int Number, class Design>
struct TypeDesign
{
};

template <int... Numbers, class... Designs>
constexpr auto makeTable (TypeDesign<Numbers, Designs>...)
{
    // One slot more than there are types lets the type number index directly; slot 0 stays empty.
    // A listed number beyond the table would fail to compile, as the table is a constant
    // expression.
    std::array<Makers, numFilterTypes + 1> table{};
    ((table[Numbers] = Makers{&makeOneChannel<Designs>, &makeEightChannels<Designs>}), ...);
    return table;
}

namespace Rbj = Dsp::RBJ::Design;
namespace Butterworth = Dsp::Butterworth::Design;
namespace ChebyshevI = Dsp::ChebyshevI::Design;
namespace ChebyshevII = Dsp::ChebyshevII::Design;
namespace Elliptic = Dsp::Elliptic::Design;
namespace Bessel = Dsp::Bessel::Design;
namespace Legendre = Dsp::Legendre::Design;
namespace Custom = Dsp::Custom::Design;

// The design class of every type number that has one; the other numbers make nothing.
constexpr auto makersByType = makeTable (
    TypeDesign<1, Rbj::LowPass>{}, TypeDesign<2, Rbj::HighPass>{}, TypeDesign<3, Rbj::BandPass1>{},
    TypeDesign<4, Rbj::BandPass2>{}, TypeDesign<5, Rbj::BandStop>{}, TypeDesign<6, Rbj::LowShelf>{},
    TypeDesign<7, Rbj::HighShelf>{}, TypeDesign<8, Rbj::BandShelf>{}, TypeDesign<9, Rbj::AllPass>{},
    TypeDesign<10, Rbj::PeakVant>{},

    TypeDesign<14, Butterworth::LowPass<50>>{}, TypeDesign<15, Butterworth::HighPass_deprecated<50>>{},
    TypeDesign<16, Butterworth::BandPass<50>>{}, TypeDesign<17, Butterworth::BandStop<50>>{},
    TypeDesign<18, Butterworth::LowShelf_deprecated<50>>{},
    TypeDesign<19, Butterworth::HighShelf_deprecated<50>>{}, TypeDesign<20, Butterworth::BandShelf<50>>{},
    TypeDesign<21, Butterworth::HighPass_new<50>>{}, TypeDesign<22, Butterworth::LowShelf_new<50>>{},
    TypeDesign<23, Butterworth::HighShelf_new<50>>{},

    TypeDesign<25, ChebyshevI::LowPass<50>>{}, TypeDesign<26, ChebyshevI::HighPass<50>>{},
    TypeDesign<27, ChebyshevI::BandPass<50>>{}, TypeDesign<28, ChebyshevI::BandStop<50>>{},
    TypeDesign<29, ChebyshevI::LowShelf<50>>{}, TypeDesign<30, ChebyshevI::HighShelf<50>>{},
    TypeDesign<31, ChebyshevI::BandShelf<50>>{},

    TypeDesign<36, ChebyshevII::LowPass<50>>{}, TypeDesign<37, ChebyshevII::HighPass<50>>{},
    TypeDesign<38, ChebyshevII::BandPass<50>>{}, TypeDesign<39, ChebyshevII::BandStop<50>>{},
    TypeDesign<40, ChebyshevII::LowShelf<50>>{}, TypeDesign<41, ChebyshevII::HighShelf<50>>{},
    TypeDesign<42, ChebyshevII::BandShelf<50>>{},

    TypeDesign<47, Elliptic::LowPass<50>>{}, TypeDesign<48, Elliptic::HighPass<50>>{},
    TypeDesign<49, Elliptic::BandPass<50>>{}, TypeDesign<50, Elliptic::BandStop<50>>{},

    TypeDesign<55, Bessel::LowPass<25>>{}, TypeDesign<56, Bessel::HighPass_deprecated<25>>{},
    TypeDesign<57, Bessel::BandPass<25>>{}, TypeDesign<58, Bessel::BandStop<25>>{},
    TypeDesign<59, Bessel::LowShelf<25>>{}, TypeDesign<60, Bessel::HighPass_new<25>>{},

    TypeDesign<64, Legendre::LowPass<25>>{}, TypeDesign<65, Legendre::HighPass_deprecated<25>>{},
    TypeDesign<66, Legendre::BandPass<25>>{}, TypeDesign<67, Legendre::BandStop<25>>{},
    TypeDesign<68, Legendre::HighPass_new<25>>{},

    TypeDesign<72, Custom::TwoPole>{}, TypeDesign<73, Custom::OnePole>{});

Dsp::Filter* stamped (Dsp::Filter* design, int type) noexcept
{
    // Filter::isRebuildDue compares this number with the band's type; a mismatch would make each
    // update rebuild the band instead of gliding.
    design->equalizerType = type;
    return design;
}
} // namespace

void Core::createFilterDesigns (int type, Dsp::Filter** oneChannel, Dsp::Filter** eightChannels)
{
    // A given slot is overwritten without deleting what it held, so an old design there would
    // leak.
    jassert (oneChannel == nullptr || *oneChannel == nullptr);
    jassert (eightChannels == nullptr || *eightChannels == nullptr);

    // Band setters store the type unclamped, so this check keeps the table index in range.
    if (type < 1 || type > numFilterTypes)
        return;

    const auto& makers = makersByType[static_cast<size_t> (type)];

    // Gaps in the numbering end here: type 11 has no entry and leaves both slots null, while type
    // 6 yields the Rbj low shelf.
    if (makers.oneChannel == nullptr)
        return;

    if (oneChannel != nullptr)
        *oneChannel = stamped (makers.oneChannel(), type);

    if (eightChannels != nullptr)
        *eightChannels = stamped (makers.eightChannels(), type);
}

} // namespace VantLib::Equalizer

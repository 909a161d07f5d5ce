/*
 * Supplies the weighting filter set for a sample rate. The 48 kHz set is built once from constants
 * during static initialisation and then only read; a request for exactly that rate gets a
 * reference to it, and other rates are passed on to GetWeightingFilters. Callers receive a const
 * reference either way and need not know which path was taken.
 */
#include "dsp/meter/LevelWeighting.h"

namespace DSP {
namespace Meter {
namespace Level {

namespace {

// The set of the most common rate, as the designer gives it, kept as constants so that a meter
// at 48 kHz starts without a design.
WeightingFilters MakeTable48000()
{
    WeightingFilters set;
    set.order = kWeightingOrder;
    set.impulseLength = kWeightingImpulseLength;
    // Three feed-forward coefficients come first, then three feedback ones led by a 1. Both
    // triples sum to about 0.04135, so the gain at 0 Hz is 1.
    set.kShelf = {1.54191025778242, -2.70502287586607, 1.2044608545004, 1, -1.69122266251241, 0.732570898929164};
    // The first three sum to 0, so a constant offset is removed.
    set.kHighPass = {0.995044297017892, -1.99008859403578, 0.995044297017892, 1, -1.99007628401842, 0.990100904053144};
    // Here and in itu468 the 1 in fourteenth place splits 26 numbers into 13 feed-forward and 13
    // feedback coefficients; keep that order when replacing values.
    set.aWeighting = {0.589611768722534,    0.463658015543065,
                      -1.26445580036271,    -1.21423489791187,
                      0.42122229113886,     0.769583094960042,
                      0.529532070782911,    0.230200426033878,
                      -0.2004911431746,     -0.243108980511664,
                      -0.0750819151094703,  -0.00648548733281853,
                      5.05804702306961e-05, 1,
                      0.185308686141849,    -2.29276653240002,
                      -0.577825674031231,   1.32941746730053,
                      0.456124400339808,    0.312534054509115,
                      0.0471006912254106,   -0.392578239632859,
                      -0.119758806974249,   0.046771433338175,
                      0.00757783037962285,  -0.00185440890505763};
    set.itu468 = {0.313197880983353,     -0.165676781064071,
                  0.0475135437613659,    0.124457488975483,
                  -0.252786919118311,    0.0869488295503936,
                  -0.0218429815973749,   -0.0737471733786138,
                  0.00109494439932667,   -0.033835962723358,
                  -0.0187652055353216,   -0.00405731077122187,
                  -0.000488556022471872, 1,
                  -2.5442300842581,      4.15359348174516,
                  -4.26093078349252,     2.78003513496248,
                  -0.355529861230621,    -1.48440178970745,
                  2.13274416033111,      -1.74271911263724,
                  0.994311550632491,     -0.404728979725899,
                  0.109536932389621,     -0.0167324435449699};
    return set;
}

const WeightingFilters kTable48000 = MakeTable48000();

}  // namespace

const WeightingFilters& ChooseWeightingFilters(float sampleRate)
{
    // The rate is compared exactly: 48000.5 Hz is a rate of its own.
    if (sampleRate == 48000.0f)
        return kTable48000;
    return GetWeightingFilters(sampleRate);
}

}  // namespace Level
}  // namespace Meter
}  // namespace DSP

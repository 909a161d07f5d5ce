/*
 * Designs FIR kernels from magnitude responses and measures the magnitude spectra of signals. The
 * Prepare methods create transforms and reserve scratch memory; the design methods just look the
 * transforms up and return false when one is missing, so preparation has to come first. A
 * minimum-phase kernel starts as the linear-phase one, whose taps then go through a
 * double-precision cepstrum in MinimumPhase.
 */
#include "dsp/crossover/Fir.h"

#include <algorithm>
#include <bit>

#include "QxBase/Util/FFTPool.h"
#include "dsp/crossover/KaiserWindow.h"
#include "dsp/framework/PooledBuffer.h"
#include "platform/vmath/Complex.h"
#include "platform/vmath/VMath.h"

namespace {

// The exponent of the smallest power of two >= n (0 for n <= 1).
unsigned OrderOf(uint32_t n)
{
    // Subtracting 1 first keeps exact powers where they are: 1024 gives 10, as does 1000, while
    // 1025 gives 11.
    return n <= 1 ? 0u : static_cast<unsigned>(std::bit_width(n - 1));
}

// Below this a magnitude would give the logarithm -inf (or a huge negative cepstrum).
constexpr double kMagnitudeFloor = 1e-20;

}  // namespace

Fir::Fir(DSP::ProcessingMemoryPool* memoryPool, DSP::ProcessingFFTPool* fftPool)
    : memoryPool_(memoryPool), fftPool_(fftPool)
{
    // With a host pool ownRealSetups_ stays null, so the other methods test fftPool_ before using
    // it.
    if (fftPool_ == nullptr)
        ownRealSetups_ = std::make_unique<Util::FFTPool>("FirFFTPool");
}

Fir::Fir(uint32_t complexSize) : Fir(nullptr, nullptr)
{
    PrepareRealFFT(16384);
    PrepareRealFFT(32768);
    PrepareComplexFFT(complexSize);
}

Fir::~Fir() = default;

void Fir::PrepareRealFFT(uint32_t n)
{
    largestReal_ = std::max(largestReal_, n);
    const unsigned order = OrderOf(n);
    if (fftPool_ != nullptr) {
        fftPool_->PrepareFFT(order);
        ReservePoolMemory();
        return;
    }
    ownRealSetups_->Prepare(order);
}

void Fir::PrepareComplexFFT(uint32_t n)
{
    largestComplex_ = std::max(largestComplex_, n);
    const unsigned order = OrderOf(n);
    if (order > static_cast<unsigned>(VMath::ComplexFFTSetup::kMaxOrder))
        return;
    // The map key is the rounded size. After preparing 1000 points, the design methods must be
    // given 1024 as complexSize; 1000 would not be found.
    const uint32_t size = 1u << order;
    if (complexSetups_.count(size) != 0)
        return;
    ReservePoolMemory();
    // The inverse carries the 1/N factor, so the forward and inverse pairs in MinimumPhase need no
    // scaling of their own.
    auto setup = VMath::ComplexFFTSetup::Create(static_cast<int>(order), VMath::kFFTDivInverseByN, VMath::kAlgHintFast);
    if (!setup)
        return;
    const auto workSize = static_cast<size_t>(setup->WorkBufferSize());
    if (complexWork_.size() < workSize)
        complexWork_.resize(workSize);
    complexSetups_.emplace(size, std::move(setup));
}

void Fir::ReservePoolMemory()
{
    if (memoryPool_ == nullptr)
        return;
    // MinimumPhase takes three double arrays, 24 bytes per point, while its caller may hold up to
    // 8 more for the taps. The sum is formed in 64 bits and clamped, so large sizes cannot wrap to
    // a small reservation.
    const uint64_t bytes = 32ull * largestReal_ + 40ull * largestComplex_ + 99;
    memoryPool_->ReserveProcessingMemory(static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX)));
}

const VMath::RealFFTSetup* Fir::RealSetup(uint32_t n, uint8_t** work)
{
    // Rounding a size up here would return a transform longer than the caller's buffers.
    if (n < 2 || !std::has_single_bit(n))
        return nullptr;
    const unsigned order = OrderOf(n);
    if (fftPool_ != nullptr) {
        const VMath::RealFFTSetup* setup = fftPool_->GetFFT(order);
        *work = fftPool_->GetWorkBuffer();
        return setup;
    }
    if ((ownRealSetups_->GetPreparedMask() & (1u << order)) == 0)
        return nullptr;
    const VMath::RealFFTSetup* setup = ownRealSetups_->Get(order);
    *work = ownRealSetups_->GetWorkBuffer();
    return setup;
}

bool Fir::MakeLinearPhaseKernel(const float* magnitudes, uint32_t n, double beta, float* kernel)
{
    uint8_t* work = nullptr;
    const VMath::RealFFTSetup* setup = RealSetup(n, &work);
    if (setup == nullptr || magnitudes == nullptr || kernel == nullptr)
        return false;
    // The n / 2 + 1 complex bins take n + 2 floats as interleaved pairs, and the transform runs in
    // place.
    DSP::PooledFloatBuffer buffer(memoryPool_, n + 2);
    float* h = buffer.GetData();
    for (uint32_t k = 0; k <= n / 2; ++k) {
        h[2 * k] = magnitudes[k];
        h[2 * k + 1] = 0.0f;
    }
    // A zero-phase spectrum: the response is centred on sample 0 and wraps around the end.
    setup->InverseFromCCS(h, h, work);
    // For n = 8 the centre is 3: h[0] goes to tap 3, the mean of h[1] and h[7] to taps 2 and 4,
    // and that of h[3] and h[5] to taps 0 and 6. h[4] has no mirror image and is dropped, leaving
    // 7 symmetric taps.
    const uint32_t centre = n / 2 - 1;
    kernel[centre] = h[0];
    // Averaging the two sides makes the taps exactly symmetric whatever the transform's rounding.
    for (uint32_t i = 1; i <= centre; ++i)
        kernel[centre + i] = kernel[centre - i] = 0.5f * (h[i] + h[n - i]);
    kernel[n - 1] = 0.0f;
    ApplyKaiserWindow(kernel, static_cast<int>(n - 1), beta, 2);
    return true;
}

bool Fir::MagnitudeSpectrum(const float* signal, uint32_t length, uint32_t n, float* magnitudes)
{
    uint8_t* work = nullptr;
    const VMath::RealFFTSetup* setup = RealSetup(n, &work);
    if (setup == nullptr || magnitudes == nullptr || (signal == nullptr && length > 0))
        return false;
    DSP::PooledFloatBuffer buffer(memoryPool_, n + 2);
    float* spectrum = buffer.GetData();
    // A signal longer than n is cut off, not wrapped around.
    const uint32_t used = std::min(length, n);
    VMath::Copy32f(signal, spectrum, static_cast<int>(used));
    VMath::Zero32f(spectrum + used, static_cast<int>(n - used));
    setup->ForwardToCCS(spectrum, spectrum, work);
    VMath::MagnitudeCCS32f(spectrum, magnitudes, static_cast<int>(n / 2 + 1));
    return true;
}

bool Fir::MakeMinimumPhaseKernel(const float* magnitudes, uint32_t n, double beta, float* kernel, uint32_t complexSize)
{
    // The complex transform is checked before the linear-phase stage, because that stage writes to
    // kernel and a failure must leave it untouched. These checks also cover the failure cases of
    // MinimumPhase, whose result is therefore not tested.
    if (n < 2 || complexSetups_.count(complexSize) == 0 || complexSize < n - 1)
        return false;
    if (!MakeLinearPhaseKernel(magnitudes, n, beta, kernel))
        return false;
    DSP::PooledDoubleBuffer taps(memoryPool_, n - 1);
    VMath::Convert32f64f(kernel, taps.GetData(), static_cast<int>(n - 1));
    MinimumPhase(taps.GetData(), n - 1, complexSize);
    // The last element of kernel keeps the zero written by the linear-phase stage.
    VMath::Convert64f32f(taps.GetData(), kernel, static_cast<int>(n - 1));
    return true;
}

bool Fir::MinimumPhase(double* x, uint32_t b, uint32_t complexSize)
{
    const auto found = complexSetups_.find(complexSize);
    if (found == complexSetups_.end() || x == nullptr || b > complexSize)
        return false;
    if (b == 0)
        return true;
    const VMath::ComplexFFTSetup& fft = *found->second;
    uint8_t* work = complexWork_.data();
    const int size = static_cast<int>(complexSize);
    DSP::PooledDoubleBuffer reBuffer(memoryPool_, complexSize);
    DSP::PooledDoubleBuffer imBuffer(memoryPool_, complexSize);
    DSP::PooledDoubleBuffer magnitudeBuffer(memoryPool_, complexSize);
    double* re = reBuffer.GetData();
    double* im = imBuffer.GetData();
    double* magnitude = magnitudeBuffer.GetData();

    std::copy_n(x, b, re);
    std::fill(re + b, re + size, 0.0);
    std::fill(im, im + size, 0.0);
    fft.Forward(re, im, re, im, work);
    VMath::Magnitude64f(re, im, magnitude, size);
    VMath::ThresholdLT64fInPlace(magnitude, size, kMagnitudeFloor);

    // The real cepstrum of the magnitude, then its causal part: negating the upper half of the
    // even cepstrum makes the forward transform's imaginary part the minimum phase belonging to
    // the magnitude (the Hilbert transform of -ln |X|).
    VMath::Ln64f(magnitude, re, size);
    std::fill(im, im + size, 0.0);
    fft.Inverse(re, im, re, im, work);
    // Elements 0 and size / 2 are their own mirror images, so their sign affects just the real
    // part of the next transform, which is not used.
    for (int i = size / 2; i < size; ++i)
        re[i] = -re[i];
    // The cepstrum of a real, even log magnitude is real, so im holds no more than rounding
    // residue, which must not leak into the phase.
    std::fill(im, im + size, 0.0);
    fft.Forward(re, im, re, im, work);

    // The original magnitude is joined with the new phase, read from im, and both arrays are
    // overwritten with the Cartesian spectrum.
    VMath::PolarToCart64f(magnitude, im, re, im, size);
    fft.Inverse(re, im, re, im, work);
    // Minimum phase gathers the energy at the front, so the first b samples are kept and the tail
    // is dropped.
    std::copy_n(re, b, x);
    return true;
}

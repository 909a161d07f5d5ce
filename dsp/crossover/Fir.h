#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/vmath/ComplexFFTSetup.h"
#include "platform/vmath/RealFFTSetup.h"

namespace DSP {
class ProcessingFFTPool;
class ProcessingMemoryPool;
}  // namespace DSP

namespace Util {
class FFTPool;
}

// FIR kernels designed as magnitude responses: linear-phase kernels (a zero-phase spectrum turned
// into a symmetric, Kaiser-windowed kernel), magnitude spectra of signals, and minimum-phase
// kernels by the real cepstrum.
//
// Real transforms come from the host's FFT pool when one is given, otherwise from a pool of the
// object's own; double-precision complex transforms always from the object's own set-ups.
// Scratch arrays come from the host's memory pool when one is given (heap otherwise). An object
// is used by one thread at a time: it shares its pools' work buffers between its calls.
class Fir {
public:
    // [ui-thread] With the element host's pools (either may be null); prepares nothing.
    Fir(DSP::ProcessingMemoryPool* memoryPool, DSP::ProcessingFFTPool* fftPool);
    // [ui-thread] Standalone: prepares real transforms of 16384 and 32768 points and a complex
    // one of complexSize points (rounded up to a power of two).
    explicit Fir(uint32_t complexSize);
    // [ui-thread]
    ~Fir();
    Fir(const Fir&) = delete;
    Fir& operator=(const Fir&) = delete;

    // [ui-thread] Makes the real transform of the power of two >= n exist (in the host's FFT pool
    // when there is one) and reserves the host memory that the operations below then take.
    // Repeating a prepared size does nothing.
    void PrepareRealFFT(uint32_t n);
    // [ui-thread] As PrepareRealFFT for the double-precision complex transform.
    void PrepareComplexFFT(uint32_t n);

    // [owner's thread] From n / 2 + 1 magnitudes of bins 0..n/2 of an n-point zero-phase
    // spectrum, writes n values into kernel: n - 1 taps symmetric about tap n / 2 - 1 (the
    // kernel's group delay), windowed by the Kaiser window of beta without rescaling, then a zero
    // tap. n must be a power of two of at least 2 with its real transform prepared; false (and
    // nothing written) otherwise.
    bool MakeLinearPhaseKernel(const float* magnitudes, uint32_t n, double beta, float* kernel);
    // [owner's thread] n / 2 + 1 magnitudes of the n-point spectrum of the first min(length, n)
    // samples of signal (zero-padded). n as for MakeLinearPhaseKernel; false and nothing written
    // otherwise.
    bool MagnitudeSpectrum(const float* signal, uint32_t length, uint32_t n, float* magnitudes);
    // [owner's thread] The linear-phase kernel of the magnitudes turned minimum-phase: the same
    // magnitude response with its energy at the front. Writes n values (n - 1 taps and a zero
    // tap); the cepstrum is taken with the prepared complex transform of complexSize >= n - 1
    // points. False, and nothing written, when either transform is missing.
    bool MakeMinimumPhaseKernel(const float* magnitudes, uint32_t n, double beta, float* kernel, uint32_t complexSize);
    // [owner's thread] Replaces the b values of x by the minimum-phase signal of the same
    // magnitude spectrum at complexSize points (values below 1e-20 are raised to it before the
    // logarithm). False, and x unchanged, when no complex transform of exactly complexSize points
    // was prepared or b exceeds it.
    bool MinimumPhase(double* x, uint32_t b, uint32_t complexSize);

private:
    // Null unless n is a power of two >= 2 with a real transform to hand; *work is its pool's
    // work buffer.
    const VMath::RealFFTSetup* RealSetup(uint32_t n, uint8_t** work);
    // [ui-thread] 32 * m + 40 * mc + 99 bytes: room for the largest scratch any operation takes.
    void ReservePoolMemory();

    DSP::ProcessingMemoryPool* memoryPool_ = nullptr;
    DSP::ProcessingFFTPool* fftPool_ = nullptr;
    // The real set-ups by order with their shared work buffer, only without a host FFT pool.
    std::unique_ptr<Util::FFTPool> ownRealSetups_;
    std::map<uint32_t, std::unique_ptr<VMath::ComplexFFTSetup>> complexSetups_;
    // Grown to the largest work size of the complex set-ups.
    std::vector<uint8_t> complexWork_;
    uint32_t largestReal_ = 0;
    uint32_t largestComplex_ = 0;
};

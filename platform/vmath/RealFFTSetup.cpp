#include "platform/vmath/RealFFTSetup.h"

#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include <fftw3.h>
#include <xmmintrin.h>

#include "platform/vmath/FFTSupport.h"
#include "platform/vmath/PlanWisdom.h"

namespace VMath {
namespace {

// [under the planner lock] Before the process's first real plan: the planner's answers that the
// build recorded for every real set-up, so that planning a size is a look-up instead of a search
// (the search is most of a first start-up). They are the search's own answers for the same
// problems and flags on a processor of the same features, so the plans are the same (a test holds
// them to it). On another processor they stay unused; a planner of another version refuses them;
// either way each size is searched as before.
static_assert(RealFFTSetup::kMaxOrder == kRealPlanMaxOrder, "the build records every order a set-up makes");

void LoadBuiltWisdomOnce()
{
    static bool tried = false;
    if (tried)
        return;
    tried = true;
    if (PlannerProcessorFeatures() == BuiltRealPlanProcessor())
        static_cast<void>(fftwf_import_wisdom_from_string(BuiltRealPlanWisdom()));
}

// The plans of every order made so far, kept for the life of the library: a set-up borrows its
// order's four, so a later set-up of the same order (every instance makes the same ones) neither
// plans nor destroys. Sharing changes no result: one plan runs the same algorithm for each caller
// and may run on several threads at once with arrays of their own.
class PlanCache {
public:
    PlanCache() = default;
    PlanCache(const PlanCache&) = delete;
    PlanCache& operator=(const PlanCache&) = delete;
    // At unload or exit, under the lock like any other destruction of plans.
    ~PlanCache()
    {
        std::lock_guard<std::mutex> planner(PlannerMutex());
        for (RealPlans& plans : orders_)
            Destroy(plans);
    }

    // [under the planner lock] The order's plans, planned on the first call; null when planning
    // failed (then nothing is kept, and a later call tries again).
    const RealPlans* Get(int order)
    {
        RealPlans& plans = orders_[static_cast<size_t>(order)];
        if (Complete(plans))
            return &plans;
        const int length = 1 << order;
        // The planner only needs arrays of the right size and alignment; fftwf_alloc gives the
        // alignment that the aligned plans then require of every caller buffer.
        float* real = fftwf_alloc_real(static_cast<size_t>(length));
        fftwf_complex* packed = fftwf_alloc_complex(static_cast<size_t>(length / 2 + 1));
        if (real != nullptr && packed != nullptr) {
            LoadBuiltWisdomOnce();
            plans = PlanReal(length, real, packed);
        }
        fftwf_free(packed);
        fftwf_free(real);
        if (Complete(plans))
            return &plans;
        Destroy(plans);
        return nullptr;
    }

private:
    static bool Complete(const RealPlans& plans)
    {
        return plans.forwardAligned != nullptr && plans.forwardUnaligned != nullptr &&
               plans.inverseAligned != nullptr && plans.inverseUnaligned != nullptr;
    }
    static void Destroy(RealPlans& plans)
    {
        for (fftwf_plan* plan :
             {&plans.forwardAligned, &plans.forwardUnaligned, &plans.inverseAligned, &plans.inverseUnaligned}) {
            if (*plan != nullptr)
                fftwf_destroy_plan(*plan);
            *plan = nullptr;
        }
    }

    std::array<RealPlans, kRealPlanMaxOrder + 1> orders_{};
};

// [under the planner lock]
PlanCache& Plans()
{
    static PlanCache cache;
    return cache;
}

bool IsAligned(const float* p)
{
    return fftwf_alignment_of(const_cast<float*>(p)) == 0;
}

bool Overlaps(const float* a, size_t aCount, const float* b, size_t bCount)
{
    const auto aBegin = reinterpret_cast<uintptr_t>(a);
    const auto bBegin = reinterpret_cast<uintptr_t>(b);
    return aBegin < bBegin + bCount * sizeof(float) && bBegin < aBegin + aCount * sizeof(float);
}

void ScaledCopy(const float* source, float* destination, int count, float factor)
{
    const __m128 scale = _mm_set1_ps(factor);
    int i = 0;
    for (; count - i >= 4; i += 4)
        _mm_storeu_ps(destination + i, _mm_mul_ps(_mm_loadu_ps(source + i), scale));
    for (; i < count; ++i)
        destination[i] = source[i] * factor;
}

void Scale(float* values, int count, float factor)
{
    if (factor != 1.0f)
        ScaledCopy(values, values, count, factor);
}

}  // namespace

RealFFTSetup::RealFFTSetup(int order, float forwardScale, float inverseScale)
    : order_(order), length_(1 << order), bins_(length_ / 2 + 1), forwardScale_(forwardScale),
      inverseScale_(inverseScale)
{
}

std::unique_ptr<RealFFTSetup> RealFFTSetup::Create(int order, int flag, int /*hint*/, Status* status)
{
    double forwardScale = 1.0;
    double inverseScale = 1.0;
    if (!CheckSetupRequest(order, kMaxOrder, flag, &forwardScale, &inverseScale, status))
        return nullptr;

    std::unique_ptr<RealFFTSetup> setup(
        new (std::nothrow) RealFFTSetup(order, static_cast<float>(forwardScale), static_cast<float>(inverseScale)));
    if (!setup) {
        ReportStatus(status, Status::kMemoryAllocError);
        return nullptr;
    }

    const RealPlans* plans = nullptr;
    {
        std::lock_guard<std::mutex> planner(PlannerMutex());
        plans = Plans().Get(order);
    }
    if (plans == nullptr) {
        ReportStatus(status, Status::kMemoryAllocError);
        return nullptr;
    }
    setup->forwardAligned_ = plans->forwardAligned;
    setup->forwardUnaligned_ = plans->forwardUnaligned;
    setup->inverseAligned_ = plans->inverseAligned;
    setup->inverseUnaligned_ = plans->inverseUnaligned;
    ReportStatus(status, Status::kNoError);
    return setup;
}

// The plans stay with the cache for the next set-up of the order.
RealFFTSetup::~RealFFTSetup() = default;

int RealFFTSetup::WorkBufferSize() const
{
    return static_cast<int>(kWorkAlignment) + CCSLength() * static_cast<int>(sizeof(float));
}

float* RealFFTSetup::Scratch(uint8_t* work) const
{
    return reinterpret_cast<float*>(AlignedWork(work));
}

Status RealFFTSetup::ForwardToCCS(const float* source, float* destination, uint8_t* work) const
{
    if (source == nullptr || destination == nullptr || work == nullptr)
        return Status::kNullPointerError;
    const float* input = source;
    // The plans are out of place; a shared buffer is read from a copy.
    if (Overlaps(source, static_cast<size_t>(length_), destination, static_cast<size_t>(CCSLength()))) {
        float* copy = Scratch(work);
        std::memcpy(copy, source, static_cast<size_t>(length_) * sizeof(float));
        input = copy;
    }
    fftwf_plan plan = IsAligned(input) && IsAligned(destination) ? forwardAligned_ : forwardUnaligned_;
    // The plan was made to keep its input, so the cast only meets FFTW's signature.
    fftwf_execute_dft_r2c(plan, const_cast<float*>(input), reinterpret_cast<fftwf_complex*>(destination));
    // The layout promises exact zeros here, whatever the algorithm leaves in them.
    destination[1] = 0.0f;
    destination[CCSLength() - 1] = 0.0f;
    Scale(destination, CCSLength(), forwardScale_);
    return Status::kNoError;
}

Status RealFFTSetup::InverseFromCCS(const float* source, float* destination, uint8_t* work) const
{
    if (source == nullptr || destination == nullptr || work == nullptr)
        return Status::kNullPointerError;
    float* copy = Scratch(work);
    // The transform is linear, so the scale is applied to the copy it needs anyway rather than
    // in a second pass over the result.
    if (inverseScale_ == 1.0f) {
        std::memcpy(copy, source, static_cast<size_t>(CCSLength()) * sizeof(float));
    } else {
        ScaledCopy(source, copy, CCSLength(), inverseScale_);
    }
    fftwf_plan plan = IsAligned(destination) ? inverseAligned_ : inverseUnaligned_;
    fftwf_execute_dft_c2r(plan, reinterpret_cast<fftwf_complex*>(copy), destination);
    return Status::kNoError;
}

}  // namespace VMath

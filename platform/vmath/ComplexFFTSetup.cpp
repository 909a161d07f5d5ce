#include "platform/vmath/ComplexFFTSetup.h"

#include <cmath>
#include <mutex>
#include <new>

#include <fftw3.h>

#include "platform/vmath/FFTSupport.h"

namespace VMath {
namespace {

// As the real set-ups: ESTIMATE plans the same way on every machine and run, NO_BUFFERING keeps
// out algorithms that allocate while they run. The plans run in place on the work buffer, whose
// interleaved copy is ours to destroy.
constexpr unsigned kFlags = FFTW_ESTIMATE | FFTW_NO_BUFFERING | FFTW_DESTROY_INPUT;

}  // namespace

ComplexFFTSetup::ComplexFFTSetup(int order, double forwardScale, double inverseScale)
    : order_(order), length_(1 << order), forwardScale_(forwardScale), inverseScale_(inverseScale)
{
}

std::unique_ptr<ComplexFFTSetup> ComplexFFTSetup::Create(int order, int flag, int /*hint*/, Status* status)
{
    double forwardScale = 1.0;
    double inverseScale = 1.0;
    if (!CheckSetupRequest(order, kMaxOrder, flag, &forwardScale, &inverseScale, status))
        return nullptr;
    const int length = 1 << order;

    std::unique_ptr<ComplexFFTSetup> setup(new (std::nothrow) ComplexFFTSetup(order, forwardScale, inverseScale));
    if (!setup) {
        ReportStatus(status, Status::kMemoryAllocError);
        return nullptr;
    }
    fftw_complex* values = fftw_alloc_complex(static_cast<size_t>(length));
    bool made = false;
    if (values != nullptr) {
        std::lock_guard<std::mutex> planner(PlannerMutex());
        setup->forward_ = fftw_plan_dft_1d(length, values, values, FFTW_FORWARD, kFlags);
        setup->inverse_ = fftw_plan_dft_1d(length, values, values, FFTW_BACKWARD, kFlags);
        made = setup->forward_ != nullptr && setup->inverse_ != nullptr;
    }
    fftw_free(values);
    if (!made) {
        ReportStatus(status, Status::kMemoryAllocError);
        return nullptr;  // the destructor destroys whatever plans were made
    }
    ReportStatus(status, Status::kNoError);
    return setup;
}

ComplexFFTSetup::~ComplexFFTSetup()
{
    // Only the plans go: the planner is released, if at all, when the library unloads, after
    // every plan (FFTSupport.cpp).
    std::lock_guard<std::mutex> planner(PlannerMutex());
    for (fftw_plan plan : {forward_, inverse_}) {
        if (plan != nullptr)
            fftw_destroy_plan(plan);
    }
}

int ComplexFFTSetup::WorkBufferSize() const
{
    return static_cast<int>(kWorkAlignment) + 2 * length_ * static_cast<int>(sizeof(double));
}

Status ComplexFFTSetup::Run(fftw_plan_s* plan, const double* re, const double* im, double* outRe, double* outIm,
                            double scale, uint8_t* work) const
{
    if (re == nullptr || im == nullptr || outRe == nullptr || outIm == nullptr || work == nullptr)
        return Status::kNullPointerError;
    double* values = reinterpret_cast<double*>(AlignedWork(work));
    for (int i = 0; i < length_; ++i) {
        values[2 * i] = re[i];
        values[2 * i + 1] = im[i];
    }
    auto* complexValues = reinterpret_cast<fftw_complex*>(values);
    fftw_execute_dft(plan, complexValues, complexValues);
    for (int i = 0; i < length_; ++i) {
        outRe[i] = values[2 * i] * scale;
        outIm[i] = values[2 * i + 1] * scale;
    }
    return Status::kNoError;
}

Status ComplexFFTSetup::Forward(const double* sourceRe, const double* sourceIm, double* destinationRe,
                                double* destinationIm, uint8_t* work) const
{
    return Run(forward_, sourceRe, sourceIm, destinationRe, destinationIm, forwardScale_, work);
}

Status ComplexFFTSetup::Inverse(const double* sourceRe, const double* sourceIm, double* destinationRe,
                                double* destinationIm, uint8_t* work) const
{
    return Run(inverse_, sourceRe, sourceIm, destinationRe, destinationIm, inverseScale_, work);
}

}  // namespace VMath

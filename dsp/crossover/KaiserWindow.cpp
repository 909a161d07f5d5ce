#include "dsp/crossover/KaiserWindow.h"

#include <cmath>

double BesselI0(double x)
{
    // sum over k of ((x / 2)^k / k!)^2; every term is positive, so the sum only grows and the
    // series has converged once a term no longer changes it.
    const double half = 0.5 * x;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 500; ++k) {
        const double factor = half / k;
        term *= factor * factor;
        const double next = sum + term;
        if (next == sum)
            break;
        sum = next;
    }
    return sum;
}

void ApplyKaiserWindow(float* values, int n, double beta, int mode)
{
    if (values == nullptr || n < 2)
        return;
    const double centre = 0.5 * (n - 1);
    const double norm = BesselI0(beta);
    const int touched = (n + 1) / 2;
    const int mirrored = n / 2;
    double sum = 0.0;
    for (int i = 0; i < touched; ++i) {
        const double u = (i - centre) / centre;
        const double w = BesselI0(beta * std::sqrt(std::fmax(0.0, 1.0 - u * u))) / norm;
        values[i] = static_cast<float>(values[i] * w);
        sum += w;
        if (i < mirrored) {
            values[n - 1 - i] = static_cast<float>(values[n - 1 - i] * w);
            sum += w;
        }
    }
    if (mode == 2)
        return;
    const double scale = n / sum;
    for (int i = 0; i < n; ++i)
        values[i] = static_cast<float>(values[i] * scale);
}

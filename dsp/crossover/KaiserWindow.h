#pragma once

// The Kaiser window of the FIR kernels and of the filterbank's synthesis side.

// [any-thread] The modified Bessel function of the first kind of order 0, I0(0) = 1, to double
// precision (a power series summed until its terms no longer change the sum).
double BesselI0(double x);

// [any-thread] Multiplies n values in place by the Kaiser window of shape beta,
// w[i] = I0(beta * sqrt(1 - ((i - c) / c)^2)) / I0(beta) with c = (n - 1) / 2. Mode 2 leaves the
// window as it is; any other mode rescales the n values so that the window's mean is 1. Fewer
// than two values are left alone: the window has no centre distance to scale by.
void ApplyKaiserWindow(float* values, int n, double beta, int mode);

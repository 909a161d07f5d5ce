#pragma once

// [any-thread] The natural logarithm with a floor: every x strictly between -1e-36 and 1e-36
// gives -1e35 instead of -inf (or a denormal's huge negative value), so spectra with silent bins
// stay finite. The bounds themselves go to the logarithm.
float SafeLog(const float& x);

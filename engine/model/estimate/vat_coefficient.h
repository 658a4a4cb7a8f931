// The one rule for a stored VAT coefficient, a heading's or a scene's own.
#pragma once

#include <cmath>

// Whether a stored VAT coefficient is one amounts may be divided and multiplied by: between a
// hundredth and ten. A damaged heading or scene can hold anything else (a coefficient of
// -4e246 priced a unit at -7e-245); 0 stands for none, as before.
inline bool IsVATCoefficient(double v) {
    return std::isfinite(v) && v >= 0.01 && v <= 10;
}

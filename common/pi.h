// The value of pi that both tools use wherever a formula needs it: ten
// significant digits held at extended precision, not the full-precision
// value. The maps and gushes the old display expects were made with it, and
// the full value gives other bytes in many views.
#pragma once

constexpr long double kPi = 3.141592654L;

// The value of pi that both tools use wherever a formula needs it: ten
// significant digits held at extended precision, not the full-precision
// value. The maps and gushes are defined with it (the golden files hold
// them), and the full value gives other bytes in many views.
#pragma once

constexpr long double kPi = 3.141592654L;

// The sine and cosine of a whole number of degrees, as the view's turn and
// tilt use them: the angle formed at extended precision from pi as the tools
// hold it and rounded to double, then its sine and cosine rounded to double.
// They are written out, so that a gush depends on no library's trigonometry
// and is the same on every machine; the tests hold every entry to the
// library's functions.
#pragma once

// Requires: -359 <= degrees <= 359.
double degree_cosine(int degrees);
double degree_sine(int degrees);

// What the fuzz targets share: stopping loudly when a property that must
// hold for every input does not.
#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep; a break is a finding, so the run stops
// with the input saved as a crash.
#define FUZZ_CHECK(condition)                                                          \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      abort();                                                                         \
    }                                                                                  \
  } while (0)

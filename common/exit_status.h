// The statuses mapgen, viewgen and planetview exit with, as their manual
// pages' EXIT STATUS sections give them: done; a run that failed (an input
// that cannot be read, an output that cannot be written, memory or a display
// that cannot be had); a bad command line.
#pragma once

constexpr int kDoneStatus = 0;
constexpr int kFailureStatus = 1;
constexpr int kUsageStatus = 2;

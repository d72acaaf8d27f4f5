// The readable account of a gush: its radius, the entry jumps and, for each
// plane code, where it lies, how many instructions of each form it holds and
// how many pixels it draws; on request the listing of every instruction with
// its file offset.
#pragma once

#include <string>

#include "gush/reader.h"

// The account of a decoded gush, lines ending in "\n"; name heads it.
std::string describe_gush(const char* name, const Gush& gush, bool code);

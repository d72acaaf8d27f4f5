// The cycle lines of planetview's account: what the gush costs on each of
// the machines of the cost model (gush/cycles.h), plane by plane, with the
// frames a second the display draws and shows there.
#pragma once

#include <string>

#include "gush/cycles.h"

// The account's cycle lines, ending in "\n".
std::string describe_cycles(const Gush& gush);

// The last stage of mapgen: the settled grid rescaled into the byte map and
// written whole as the map file through the saver, with its console lines.
// Kept apart from the rescaling, so that what only makes maps in memory (the
// web page) links no saver.
#pragma once

#include <cstdint>
#include <string>

// The whole stage over the settled grid, with its console lines: returns
// false, after printing the console's error line, when the file cannot be
// written, with error holding "NAME: the system's reason"; the file is then
// as it was before.
bool make_map_file(int16_t base_level, const char* name, std::string* error);

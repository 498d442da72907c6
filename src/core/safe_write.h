// Replacing a file so that it never holds a partial content.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/services.h"

namespace kvl {

// Writes data to a new temporary file beside target (named after it, or shorter where that name
// would pass the system's limits), flushes and closes it: 0 with its name in temp, or the error
// code of the failed step, with no temporary file left.
int WriteTemporaryBeside(FileSystem& fs, RandomSource& random, const std::string& target,
                         const std::vector<std::uint8_t>& data, std::string& temp);

// Writes data to a temporary file beside the file target names (through symbolic links, which
// stay links), then moves it over that file in one step. 0, or the error code of the failed
// step; on failure target is untouched and the temporary file is gone.
int WriteFileSafely(FileSystem& fs, RandomSource& random, const std::string& target,
                    const std::vector<std::uint8_t>& data);

}  // namespace kvl

// Replacing a file so that it never holds a partial content.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/services.h"

namespace kvl {

// Writes data to a new temporary file beside target (named after it, or shorter where that name
// would pass the system's limits), flushes and closes it, then moves it over target in one step. 0,
// or the error code of the failed step; on failure target is untouched and the temporary file is
// gone.
int WriteFileSafely(FileSystem& fs, RandomSource& random, const std::string& target,
                    const std::vector<std::uint8_t>& data);

}  // namespace kvl

// Which helper process runs a plug-in library. A helper loads only libraries built for its own
// processor, so the choice goes by the machine type in the library's PE header: the x86_64
// package ships PlugHost.exe for x86_64 libraries and PlugHost32.exe for i686 ones. A library
// whose header names no processor we know goes to the build's own helper, which then says
// whether it is a plug-in at all.
#pragma once

#include <string>
#include <string_view>

namespace kvl {

enum class Processor { kUnknown, kX86, kX64 };

// The processor a PE file (DLL or EXE) is built for, from its first bytes (the DOS header, and
// the PE header as far as its machine type); kUnknown when they are no PE file or end too soon.
Processor PeProcessor(std::string_view firstBytes);

// The file name of the helper, beside Korvale, that runs a library for processor library under a
// Korvale built for own.
std::string HelperName(Processor own, Processor library);

// How many first bytes of a file PeProcessor needs at most for the libraries it recognises.
inline constexpr std::size_t kPeProbeBytes = 4096;

}  // namespace kvl

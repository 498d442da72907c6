#include "plugins/plugin_machine.h"

#include <cstdint>

namespace kvl {
namespace {

constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kMachineAmd64 = 0x8664;

std::uint32_t Little(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    value |= std::uint32_t{static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)])}
             << (8 * i);
  }
  return value;
}

}  // namespace

Processor PeProcessor(std::string_view firstBytes) {
  // "MZ", and at 0x3C the offset of "PE\0\0", which the 16-bit machine type follows.
  if (firstBytes.size() < 0x40 || firstBytes.substr(0, 2) != "MZ") return Processor::kUnknown;
  const std::size_t pe = Little(firstBytes, 0x3C, 4);
  if (pe > firstBytes.size() || firstBytes.size() - pe < 6 ||
      firstBytes.substr(pe, 4) != std::string_view("PE\0\0", 4)) {
    return Processor::kUnknown;
  }
  switch (Little(firstBytes, pe + 4, 2)) {
    case kMachineI386: return Processor::kX86;
    case kMachineAmd64: return Processor::kX64;
    default: return Processor::kUnknown;
  }
}

std::string HelperName(Processor own, Processor library) {
  if (library == Processor::kUnknown || library == own) return "PlugHost.exe";
  return library == Processor::kX86 ? "PlugHost32.exe" : "PlugHost64.exe";
}

}  // namespace kvl

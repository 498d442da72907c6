// The helper's choice from a library's PE header, on headers made here; the built test plug-ins
// of both processors are read in plugin_host_tests.
#include "plugins/plugin_machine.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

// A DOS header whose e_lfanew is pe, and at pe the signature and machine type.
std::string Header(std::uint32_t pe, std::uint16_t machine,
                   std::string_view signature = {"PE\0\0", 4}, std::size_t size = 512) {
  std::string bytes(size, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  for (int i = 0; i < 4; ++i) bytes[0x3C + i] = static_cast<char>((pe >> (8 * i)) & 0xFF);
  if (pe + 6 <= size) {
    bytes.replace(pe, 4, signature);
    bytes[pe + 4] = static_cast<char>(machine & 0xFF);
    bytes[pe + 5] = static_cast<char>(machine >> 8);
  }
  return bytes;
}

TEST(PluginMachineTest, TheProcessorComesFromThePeHeader) {
  struct Case {
    const char* what;
    std::string bytes;
    Processor expected;
  };
  const Case cases[] = {
      {"i686", Header(0x80, 0x014C), Processor::kX86},
      {"x86_64", Header(0x80, 0x8664), Processor::kX64},
      {"header far on", Header(0x1F0, 0x8664), Processor::kX64},
      {"arm64", Header(0x80, 0xAA64), Processor::kUnknown},
      {"no PE signature", Header(0x80, 0x014C, "NE\0\0"), Processor::kUnknown},
      {"PE header past the bytes read", Header(0x1000, 0x014C), Processor::kUnknown},
      {"machine type cut off", Header(0x80, 0x014C).substr(0, 0x85), Processor::kUnknown},
      {"no MZ", "not a library at all, but a text of more than sixty-four characters....",
       Processor::kUnknown},
      {"empty", "", Processor::kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(PeProcessor(c.bytes), c.expected) << c.what;
}

TEST(PluginMachineTest, EachLibraryGoesToTheHelperOfItsProcessor) {
  struct Case {
    Processor own, library;
    const char* helper;
  };
  const Case cases[] = {
      {Processor::kX64, Processor::kX64, "PlugHost.exe"},
      {Processor::kX64, Processor::kX86, "PlugHost32.exe"},
      {Processor::kX64, Processor::kUnknown, "PlugHost.exe"},
      {Processor::kX86, Processor::kX86, "PlugHost.exe"},
      {Processor::kX86, Processor::kX64, "PlugHost64.exe"},
      {Processor::kX86, Processor::kUnknown, "PlugHost.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HelperName(c.own, c.library), c.helper)
        << static_cast<int>(c.own) << " " << static_cast<int>(c.library);
  }
}

}  // namespace
}  // namespace kvl

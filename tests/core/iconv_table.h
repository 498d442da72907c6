// A code page's table as glibc's iconv has it: the oracle the native tests read pages from.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <string>

#include "core/code_page.h"

namespace kvl::test {

class IconvTable final : public CodePageTable {
 public:
  explicit IconvTable(std::string name)
      : name_(std::move(name)),
        toText_(::iconv_open("UTF-32LE", name_.c_str())),
        toBytes_(::iconv_open(name_.c_str(), "UTF-32LE")) {}
  ~IconvTable() override {
    if (Opened()) {
      ::iconv_close(toText_);
      ::iconv_close(toBytes_);
    }
  }
  IconvTable(const IconvTable&) = delete;
  IconvTable& operator=(const IconvTable&) = delete;

  // False when this glibc has no such page.
  bool Opened() const { return toText_ != kFailed && toBytes_ != kFailed; }

  std::string Name() const override { return name_; }

  // A byte that iconv finds cut short alone begins a character of two.
  bool IsLeadByte(std::uint8_t byte) const override {
    const char in = static_cast<char>(byte);
    std::string out;
    return Convert(toText_, {&in, 1}, out) == EINVAL;
  }

  bool ToCodePoint(std::string_view bytes, char32_t& codePoint) const override {
    std::string out;
    if (Convert(toText_, bytes, out) != 0 || out.size() != 4) return false;
    codePoint = 0;
    for (int i = 3; i >= 0; --i) codePoint = codePoint << 8 | static_cast<std::uint8_t>(out[i]);
    return true;
  }

  bool ToBytes(char32_t codePoint, std::string& bytes) const override {
    char in[4];
    for (int i = 0; i < 4; ++i) in[i] = static_cast<char>(codePoint >> (8 * i));
    return Convert(toBytes_, {in, 4}, bytes) == 0;
  }

 private:
  inline static const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);

  // 0 when all of in converted, else iconv's error (EILSEQ, EINVAL for input cut short).
  static int Convert(iconv_t cd, std::string_view in, std::string& out) {
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* inAt = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outAt = buffer;
    std::size_t outLeft = sizeof buffer;
    if (::iconv(cd, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
      return errno;
    }
    if (::iconv(cd, nullptr, nullptr, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
      return errno;
    }
    out.assign(buffer, outAt);
    return 0;
  }

  std::string name_;
  iconv_t toText_;
  iconv_t toBytes_;
};

}  // namespace kvl::test

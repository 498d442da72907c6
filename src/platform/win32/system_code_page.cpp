// Classic documents' code page on Windows: the system locale's ANSI page, converted by the system.
#include "platform/win32/system_code_page.h"

#include <windows.h>

#include <array>
#include <string>

namespace kvl {
namespace {

class WindowsTable final : public CodePageTable {
 public:
  WindowsTable(UINT codePage, const CPINFO& info) : codePage_(codePage) {
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
      for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) lead_[b] = true;
    }
  }

  std::string Name() const override { return "Windows-" + std::to_string(codePage_); }

  bool IsLeadByte(std::uint8_t byte) const override { return lead_[byte]; }

  // The system answers an undefined pair with its default character unless asked to fail.
  bool ToCodePoint(std::string_view bytes, char32_t& codePoint) const override {
    wchar_t wide[4];
    const int units = ::MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, bytes.data(),
                                            static_cast<int>(bytes.size()), wide, 4);
    if (units == 1 && (wide[0] < 0xD800 || wide[0] > 0xDFFF)) {
      codePoint = wide[0];
      return true;
    }
    if (units == 2 && wide[0] >= 0xD800 && wide[0] <= 0xDBFF && wide[1] >= 0xDC00 &&
        wide[1] <= 0xDFFF) {
      codePoint = 0x10000 + ((char32_t{wide[0]} - 0xD800) << 10) + (wide[1] - 0xDC00);
      return true;
    }
    return false;
  }

  // Without WC_NO_BEST_FIT_CHARS the system would write a look-alike ("a" for "ā") unreported.
  bool ToBytes(char32_t codePoint, std::string& bytes) const override {
    wchar_t wide[2];
    int units = 1;
    if (codePoint < 0x10000) {
      wide[0] = static_cast<wchar_t>(codePoint);
    } else {
      wide[0] = static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
      wide[1] = static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
      units = 2;
    }
    char out[8];
    BOOL usedDefault = FALSE;
    const int n = ::WideCharToMultiByte(codePage_, WC_NO_BEST_FIT_CHARS, wide, units, out,
                                        sizeof out, nullptr, &usedDefault);
    if (n <= 0 || usedDefault) return false;
    bytes.assign(out, static_cast<std::size_t>(n));
    return true;
  }

 private:
  UINT codePage_;
  std::array<bool, 256> lead_{};
};

}  // namespace

unsigned SystemLocaleAnsiCodePage() {
  DWORD codePage = 0;
  if (::GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPWSTR>(&codePage), sizeof codePage / sizeof(WCHAR)) == 0) {
    return 0;
  }
  return codePage;
}

std::unique_ptr<CodePageTable> WindowsCodePageTable(unsigned codePage) {
  CPINFO info{};
  if (codePage == CP_UTF8 || !::GetCPInfo(codePage, &info) || info.MaxCharSize > 2) return nullptr;
  return std::make_unique<WindowsTable>(codePage, info);
}

// A system locale with no 8-bit ANSI page to give (0 for a locale of Unicode only, or UTF-8 where
// the system is set to it for every program) reads classic documents as Windows-1252.
const CodePageTable* SystemCodePageTable() {
  static const std::unique_ptr<CodePageTable> table = [] {
    const unsigned codePage = SystemLocaleAnsiCodePage();
    return codePage == 1252 ? nullptr : WindowsCodePageTable(codePage);
  }();
  return table.get();
}

}  // namespace kvl

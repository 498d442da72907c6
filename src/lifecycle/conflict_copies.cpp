#include "lifecycle/conflict_copies.h"

#include <algorithm>
#include <string_view>

namespace kvl {
namespace {

// The longest NetBIOS computer name, the one OneDrive puts in its copies' names.
constexpr std::size_t kMaxComputerName = 15;

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

bool StartsWithText(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && SameText(text.substr(0, start.size()), start);
}

bool EndsWithText(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && SameText(text.substr(text.size() - end.size()), end);
}

bool ContainsText(std::string_view text, std::string_view part) {
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (SameText(text.substr(at, part.size()), part)) return true;
  }
  return false;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLetterOrDigit(char c) {
  return IsDigit(c) || IsUpper(c) || (c >= 'a' && c <= 'z');
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// YYYYMMDD-HHMMSS, as Syncthing and the older Nextcloud clients stamp their copies.
bool IsCompactTime(std::string_view text) {
  return text.size() == 15 && AllDigits(text.substr(0, 8)) && text[8] == '-' &&
         AllDigits(text.substr(9));
}

// .sync-conflict-YYYYMMDD-HHMMSS-DEVICE
bool IsSyncthingTag(std::string_view tag) {
  constexpr std::string_view kStart = ".sync-conflict-";
  constexpr std::size_t kDevice = 7;
  if (tag.size() != kStart.size() + 15 + 1 + kDevice || !StartsWithText(tag, kStart)) return false;
  tag.remove_prefix(kStart.size());
  const std::string_view device = tag.substr(16);
  return IsCompactTime(tag.substr(0, 15)) && tag[15] == '-' &&
         std::all_of(device.begin(), device.end(), IsLetterOrDigit);
}

// _conflict-YYYYMMDD-HHMMSS or _conflict-USER-YYYYMMDD-HHMMSS
bool IsOldNextcloudTag(std::string_view tag) {
  constexpr std::string_view kStart = "_conflict-";
  if (tag.size() < kStart.size() + 15 || !StartsWithText(tag, kStart)) return false;
  const std::size_t time = tag.size() - 15;
  return IsCompactTime(tag.substr(time)) && (time == kStart.size() || tag[time - 1] == '-');
}

// One or more " (...)" groups, parentheses inside each balanced. The first names a conflicted
// copy; each later one is the number a service adds to keep names apart, or the tag of a copy
// made of a copy.
bool IsConflictedCopyTag(std::string_view tag) {
  bool first = true;
  while (!tag.empty()) {
    if (tag.substr(0, 2) != " (") return false;
    std::size_t close = 1;
    for (int depth = 0; close < tag.size(); ++close) {
      if (tag[close] == '(') ++depth;
      if (tag[close] == ')' && --depth == 0) break;
    }
    if (close == tag.size()) return false;
    const std::string_view inside = tag.substr(2, close - 2);
    if (!ContainsText(inside, "conflicted copy") && (first || !AllDigits(inside))) return false;
    first = false;
    tag.remove_prefix(close + 1);
  }
  return !first;
}

// -COMPUTER or -COMPUTER-N, COMPUTER written as Windows shows a computer's name (see the header).
bool IsOneDriveTag(std::string_view tag) {
  if (tag.size() < 2 || tag.front() != '-') return false;
  tag.remove_prefix(1);
  std::string_view computer = tag;
  const std::size_t dash = tag.rfind('-');
  if (tag.size() > kMaxComputerName && dash != std::string_view::npos &&
      AllDigits(tag.substr(dash + 1))) {
    computer = tag.substr(0, dash);
  }
  const auto allowed = [](char c) { return IsDigit(c) || IsUpper(c) || c == '-'; };
  return computer.size() <= kMaxComputerName && tag.front() != '-' && tag.back() != '-' &&
         std::all_of(tag.begin(), tag.end(), allowed) &&
         std::any_of(tag.begin(), tag.end(), IsUpper);
}

}  // namespace

std::vector<std::string> FindConflictCopies(const std::string& documentName,
                                            const std::vector<std::string>& namesInFolder) {
  // Every service puts its tag before the last extension; a leading dot starts no extension.
  const std::size_t dot = documentName.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string_view stem =
      std::string_view(documentName).substr(0, hasExtension ? dot : documentName.size());
  const std::string_view extension =
      hasExtension ? std::string_view(documentName).substr(dot) : std::string_view();

  std::vector<std::string> copies;
  for (const std::string& name : namesInFolder) {
    if (name.size() <= stem.size() + extension.size() || !StartsWithText(name, stem) ||
        !EndsWithText(name, extension)) {
      continue;
    }
    const std::string_view tag =
        std::string_view(name).substr(stem.size(), name.size() - stem.size() - extension.size());
    if (IsSyncthingTag(tag) || IsConflictedCopyTag(tag) || IsOldNextcloudTag(tag) ||
        IsOneDriveTag(tag)) {
      copies.push_back(name);
    }
  }
  std::sort(copies.begin(), copies.end(), [](const std::string& a, const std::string& b) {
    const bool lower =
        std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
          return static_cast<unsigned char>(AsciiLower(x)) <
                 static_cast<unsigned char>(AsciiLower(y));
        });
    return lower || (SameText(a, b) && a < b);
  });
  return copies;
}

}  // namespace kvl

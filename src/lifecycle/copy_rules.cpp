#include "lifecycle/copy_rules.h"

#include <string_view>
#include <vector>

#include "settings/path_text.h"

namespace kvl {
namespace {

// Built by appending rather than as "(" + text + ")": GCC 12 at -O3 takes the inlined insert at
// the front of a temporary for an overlapping copy and stops the build (-Werror=restrict).
std::string InParentheses(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '(';
  out += text;
  out += ')';
  return out;
}

// The title shortened, between characters, so that tag fits after it in 255 bytes.
std::string WithTag(const std::string& title, const std::string& tag) {
  if (tag.size() >= kShortTextMax) return ShortText(tag);
  return ShortText(title, kShortTextMax - tag.size()) + tag;
}

}  // namespace

std::string CopySuffix(const std::string& sourcePath) {
  return InParentheses(BaseNameOfFile(sourcePath));
}

std::string UniqueCopyTitle(const TPassList& target, std::string title,
                            const std::string& sourcePath) {
  return UniqueCopyTitle([&target](std::string_view t) { return target.TitleExists(t); },
                         std::move(title), sourcePath);
}

std::string UniqueCopyTitle(const std::function<bool(std::string_view)>& taken, std::string title,
                            const std::string& sourcePath) {
  const std::string suffix = CopySuffix(sourcePath);
  while (taken(title)) {
    const std::string longer = ShortText(title + suffix);
    if (longer == title) break;  // full length: appending changes nothing any more
    title = longer;
  }
  if (!taken(title)) return title;
  std::string candidate = WithTag(title, suffix);
  for (int n = 2; taken(candidate); ++n) {
    candidate = WithTag(title, InParentheses(std::to_string(n)));
  }
  return candidate;
}

void CopyItems(TPassList& target, const TPassList& source, const std::string& sourcePath) {
  // Read everything first: the source may be the target itself.
  std::vector<TPassItem> items;
  for (int i = 1; i <= source.ItemCount(); ++i) items.push_back(*source.GetItem(i));
  for (TPassItem& item : items) {
    item.Title = UniqueCopyTitle(target, std::move(item.Title), sourcePath);
    target.AddItem(std::move(item));
  }
}

}  // namespace kvl

/*
 * Turns a folder listing into skin names, draws a random skin, tracks the picker's selection and
 * builds its description text. RandomSkin, SkinChoice and InfoFor number entries the same way: 0
 * is the base skin and k from 1 is skins[k - 1].
 */
#include "skins/skin_choice.h"

#include <utility>

#include "skins/ini_text.h"

namespace kvl::skins {

std::vector<std::string> SkinNames(const std::vector<FolderEntry>& listing) {
  std::vector<std::string> names;
  for (const FolderEntry& e : listing) {
    if (!e.Directory || e.Hidden || e.System || e.Name == "." || e.Name == ".." || e.Name.empty()) {
      continue;
    }
    names.push_back(e.Name);
  }
  return names;
}

std::string RandomSkin(const std::vector<std::string>& skins, bool neverBase,
                       const UniformDraw& draw) {
  const int n = static_cast<int>(skins.size());
  if (n == 0) return {};
  // With neverBase the draw is 1..n, so the base skin cannot come out; otherwise it is 0..n, where
  // 0 gives the base skin. With three skins and neverBase, a draw of 2 picks skins[1].
  const int k = draw(neverBase ? 1 : 0, n);
  if (k <= 0 || k > n) return {};  // a draw outside the range falls back to the base skin
  return skins[static_cast<std::size_t>(k - 1)];
}

SkinChoice::SkinChoice(std::vector<std::string> skins, const std::string& skinName)
    : skins_(std::move(skins)) {
  if (skinName.empty()) {
    remembered_ = 0;
    return;
  }
  for (std::size_t i = 0; i < skins_.size(); ++i) {
    if (skins_[i] == skinName) {
      remembered_ = static_cast<int>(i) + 1;
      return;
    }
  }
}

bool SkinChoice::Choose(int index, std::string& skinName) {
  // A negative index (nothing selected) or one past the last skin returns false and leaves
  // skinName untouched.
  if (index < 0 || index > static_cast<int>(skins_.size()) || index == remembered_) return false;
  remembered_ = index;
  skinName = index == 0 ? std::string() : skins_[static_cast<std::size_t>(index - 1)];
  return true;
}

SkinInfo InfoFor(int rememberedIndex, const std::optional<std::string>& infoFile) {
  if (rememberedIndex == 0) return {InfoKind::BaseSkin, {}};
  if (!infoFile) return {InfoKind::NoInfo, {}};
  return {InfoKind::FolderText, WithCrLf(SkinFileText(*infoFile))};
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // A CR LF pair is copied once, so "a\r\nb" stays as it is, while a lone "\r" or "\n" each
      // becomes CR LF.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace kvl::skins

// Items for tests: one made from its five values, and the items or titles a list holds, in order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/pass_list.h"

namespace kvl::test {

inline TPassItem MakeItem(std::string title, std::string user, std::string password,
                          std::string comment, double modified) {
  TPassItem item;
  item.Title = std::move(title);
  item.User = std::move(user);
  item.Password = std::move(password);
  item.Comment = std::move(comment);
  item.Modified = modified;
  return item;
}

inline std::vector<TPassItem> ItemsOf(const TPassList& list) {
  std::vector<TPassItem> items;
  for (int i = 1; i <= list.ItemCount(); ++i) items.push_back(*list.GetItem(i));
  return items;
}

inline std::vector<std::string> TitlesOf(const TPassList& list) {
  std::vector<std::string> titles;
  for (int i = 1; i <= list.ItemCount(); ++i) titles.push_back(list.GetItem(i)->Title);
  return titles;
}

}  // namespace kvl::test

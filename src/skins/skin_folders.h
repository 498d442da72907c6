// The skins folder on disk: which skins it holds, a skin's description file, and the random
// skin chosen at start.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kvl::skins {

// Up to limit bytes from the start of the file; nothing when it cannot be opened or read.
std::optional<std::string> ReadFileStart(const std::string& path, unsigned long limit);

// The skins in skinsFolder in the order the file system lists them; none when it is missing.
std::vector<std::string> ListSkins(const std::string& skinsFolder);

// The info.txt of the skin of that name; nothing when it has none.
std::optional<std::string> ReadSkinInfo(const std::string& skinsFolder,
                                        const std::string& skinName);

// The skin for this start from the skins in skinsFolder (see RandomSkin).
std::string RandomSkinAtStart(const std::string& skinsFolder, bool neverBase);

}  // namespace kvl::skins

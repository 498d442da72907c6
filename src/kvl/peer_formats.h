// Items from the exports of other password managers: the CSV files of KeePassXC, KeePass 2,
// Bitwarden, Chrome and Edge, and Firefox, and the tab-separated text of Password Safe. Their
// columns map onto title, user, password, comment and date; what has no place of its own (web
// address, group or folder, TOTP secret, ...) is kept in the comment as "Label: value" lines,
// before the notes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pass_list.h"

namespace kvl::cli {

enum class Source {
  kKvlJson,
  kKvlCsv,
  kKeePassXc,
  kKeePass,
  kBitwarden,
  kChrome,
  kFirefox,
  kPasswordSafe,
};

// The --from names of the peer formats ("keepassxc", ...), and the name of each source.
bool PeerSourceByName(std::string_view name, Source& source);
std::string PeerSourceNames();  // "keepassxc, keepass, ..." for messages
std::string_view SourceName(Source source);

// The source an input is in: JSON when it starts with "{", else the one whose columns its
// header row names. False when no source fits.
bool DetectSource(std::string_view text, Source& source);

struct PeerImport {
  double today = 0;
  // Cut texts longer than 255 bytes and replace what cannot be stored by "?", noting each
  // change, instead of refusing the item.
  bool lossy = false;
  // The items go to a classic document: characters its code page lacks cannot be stored.
  bool classic = false;
  // How the CSV escapes quotes (--escapes): with a backslash, or doubled. Unset: doubled, but
  // KeePass 2's export is told by its fields (see ParseCsvEitherEscapes).
  std::optional<bool> backslashEscapes;
};

// Reads the items of a peer format. A title that comes again is numbered: "site (2)",
// "site (3)", ... The fields with no place of their own go first in the comment, the notes
// after them. On failure items is empty and error holds one line
// naming the line or the item; notes gets one line per change --lossy made.
bool ReadPeerItems(Source source, std::string_view text, const PeerImport& options,
                   std::vector<TPassItem>& items, std::vector<std::string>& notes,
                   std::string& error);

}  // namespace kvl::cli

#include "kvl/peer_formats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "core/burn.h"
#include "core/code_page.h"
#include "core/dates.h"
#include "kvl/csv.h"
#include "kvl/exchange.h"
#include "kvl/json.h"

namespace kvl::cli {
namespace {

enum class Role { kTitle, kUser, kPassword, kNotes, kIsoDate, kEpochMsDate, kSlashDate, kExtra };

struct Column {
  std::string_view header;  // as the peer writes it; matched without regard to case
  Role role;
  std::string_view label = {};  // kExtra: the label of its line in the comment
};

// A peer's layout. Columns it writes that are not listed here (icons, flags, times of use,
// password history, ...) are dropped; columns no layout knows are kept in the comment under
// their own header.
struct Layout {
  Source source;
  std::string_view fromName;
  std::string_view name;
  char separator;
  std::vector<std::string_view> signature;  // the columns that identify it, all present
  std::vector<Column> columns;
  std::vector<std::string_view> dropped;
};

const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = {
      {Source::kKeePassXc,
       "keepassxc",
       "KeePassXC",
       ',',
       {"group", "title", "username", "password", "url", "notes"},
       {{"Title", Role::kTitle},
        {"Username", Role::kUser},
        {"Password", Role::kPassword},
        {"Notes", Role::kNotes},
        {"Last Modified", Role::kIsoDate},
        {"URL", Role::kExtra, "URL"},
        {"Group", Role::kExtra, "Group"},
        {"TOTP", Role::kExtra, "TOTP"}},
       {"icon", "created"}},
      {Source::kKeePass,
       "keepass",
       "KeePass",
       ',',
       {"account", "login name", "password"},
       {{"Account", Role::kTitle},
        {"Login Name", Role::kUser},
        {"Password", Role::kPassword},
        {"Comments", Role::kNotes},
        {"Web Site", Role::kExtra, "URL"}},
       {}},
      {Source::kBitwarden,
       "bitwarden",
       "Bitwarden",
       ',',
       {"name", "login_username", "login_password"},
       {{"name", Role::kTitle},
        {"login_username", Role::kUser},
        {"login_password", Role::kPassword},
        {"notes", Role::kNotes},
        {"login_uri", Role::kExtra, "URL"},
        {"folder", Role::kExtra, "Folder"},
        {"login_totp", Role::kExtra, "TOTP"},
        {"fields", Role::kExtra, "Fields"}},
       {"favorite", "type", "reprompt"}},
      {Source::kFirefox,
       "firefox",
       "Firefox",
       ',',
       {"url", "username", "password", "guid"},
       {{"username", Role::kUser},
        {"password", Role::kPassword},
        {"timePasswordChanged", Role::kEpochMsDate},
        {"url", Role::kExtra, "URL"},
        {"httpRealm", Role::kExtra, "HTTP realm"},
        {"formActionOrigin", Role::kExtra, "Form address"}},
       {"guid", "timecreated", "timelastused"}},
      {Source::kChrome,
       "chrome",
       "Chrome",
       ',',
       {"name", "url", "username", "password"},
       {{"name", Role::kTitle},
        {"username", Role::kUser},
        {"password", Role::kPassword},
        {"note", Role::kNotes},
        {"url", Role::kExtra, "URL"}},
       {}},
      {Source::kPasswordSafe,
       "passwordsafe",
       "Password Safe",
       '\t',
       {"group/title", "username", "password"},
       {{"Group/Title", Role::kTitle},
        {"Username", Role::kUser},
        {"Password", Role::kPassword},
        {"Notes", Role::kNotes},
        {"Record Modification Time", Role::kSlashDate},
        {"URL", Role::kExtra, "URL"},
        {"e-mail", Role::kExtra, "E-mail"}},
       {"autotype", "created time", "password modified time", "last access time",
        "password expiry date", "password expiry interval", "password policy",
        "password policy name", "history", "run command", "dca", "shift+dca", "protected",
        "symbols", "keyboard shortcut"}},
  };
  return layouts;
}

const Layout* LayoutOf(Source source) {
  for (const Layout& layout : Layouts()) {
    if (layout.source == source) return &layout;
  }
  return nullptr;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool SameName(std::string_view a, std::string_view b) {
  return Lower(a) == Lower(b);
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Password Safe's text export: one record a line, fields split by tabs, no quoting; a line
// break inside the notes is written as "»".
void ParseTabbed(std::string_view text, std::vector<CsvRecord>& records) {
  records.clear();
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  std::size_t line = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view row = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line;
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    if (row.empty()) continue;
    CsvRecord& record = records.emplace_back();
    record.line = line;
    for (;;) {
      const std::size_t tab = row.find('\t');
      record.fields.emplace_back(row.substr(0, tab));
      if (tab == std::string_view::npos) break;
      row.remove_prefix(tab + 1);
    }
  }
}

// The first record's fields: the header row.
std::vector<std::string> HeaderOf(std::string_view text, char separator) {
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  // The readers skip empty lines; so does the header's search.
  text.remove_prefix(std::min(text.find_first_not_of("\r\n"), text.size()));
  const std::size_t end = text.find_first_of("\r\n");
  std::vector<CsvRecord> records;
  CsvError error;
  const std::string_view first = text.substr(0, end);
  if (separator == '\t') {
    ParseTabbed(first, records);
  } else if (!ParseCsv(first, records, error)) {
    return {};
  }
  return records.empty() ? std::vector<std::string>{} : std::move(records[0].fields);
}

bool HasAll(const std::vector<std::string>& header, const std::vector<std::string_view>& names) {
  return std::all_of(names.begin(), names.end(), [&](std::string_view name) {
    return std::any_of(header.begin(), header.end(),
                       [&](const std::string& h) { return SameName(h, name); });
  });
}

// Line breaks of any kind as CR LF, the line break of the program's comment box.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string Replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t found = text.find(from, at);
    out.append(text.substr(at, found - at));
    if (found == std::string_view::npos) return out;
    out.append(to);
    at = found + from.size();
  }
}

// The host of a web address, for an item that has no title of its own.
std::string HostOf(std::string_view url) {
  if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    url.remove_prefix(scheme + 3);
  }
  url = url.substr(0, url.find_first_of("/?#"));
  if (const std::size_t at = url.rfind('@'); at != std::string_view::npos) {
    url.remove_prefix(at + 1);
  }
  return std::string(url);
}

// A date of the peer as a day number; nullopt when it cannot be read (the item is then dated
// today).
std::optional<double> ReadDate(Role role, std::string_view text) {
  double day = 0;
  if (role == Role::kEpochMsDate) {
    long long ms = 0;
    const auto [end, rc] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (rc != std::errc() || end != text.data() + text.size() || ms < 0) return std::nullopt;
    constexpr double kUnixEpoch = 25569;  // 1970-01-01 as a day number
    constexpr long long kMsPerDay = 86400000;
    day = kUnixEpoch + static_cast<double>(ms / kMsPerDay);
    return day < EncodeDate(9999, 12, 31) ? std::optional<double>(day) : std::nullopt;
  }
  std::string date(text.substr(0, 10));
  if (role == Role::kSlashDate) std::replace(date.begin(), date.end(), '/', '-');
  if (!ParseDate(date, day)) return std::nullopt;
  return day;
}

// An item as read, in UTF-8, and its extra lines for the comment.
struct PeerItem {
  std::array<std::string, 4> texts;  // title, user, password, notes
  std::vector<std::string> extras;
  std::optional<double> modified;
  std::string url;
  ~PeerItem() {
    for (std::string& text : texts) Burn(text);
  }
};

constexpr std::array<const char*, 4> kFieldNames = {"title", "user", "password", "comment"};

// The character a text keeps under --lossy: itself, or "?" for a NUL, a byte that is not UTF-8
// (pos moved past it) or a character a classic document's code page lacks.
char32_t KeptCharacter(std::string_view utf8, std::size_t& pos, bool classic) {
  char32_t cp = 0;
  const std::size_t start = pos;
  if (!NextCodePoint(utf8, pos, cp)) {
    ++pos;
    return U'?';
  }
  if (cp == 0) return U'?';
  if (classic) {
    SecretText bytes;
    bytes.text.reserve(8);
    if (ClassicCodePage().FromUtf8(utf8.substr(start, pos - start), bytes.text).status !=
        TextConversion::kOk) {
      return U'?';
    }
  }
  return cp;
}

// A text as a document stores it: whole, or with --lossy with every character it cannot store
// as "?", each change noted. Cutting to 255 bytes is left to the caller, who knows what the text
// is made of.
bool ToFullText(std::string_view utf8, const PeerImport& options, const std::string& where,
                std::string& out, std::vector<std::string>& notes, std::string& error) {
  std::string problem = ToDocumentText(utf8, out);
  // A strong document stores UTF-8: a text longer than that is refused unless --lossy cuts it.
  if (problem.empty() && !options.classic && utf8.size() > kShortTextMax) {
    problem = "is " + std::to_string(utf8.size()) + " bytes long in UTF-8; at most " +
              std::to_string(kShortTextMax) + " fit";
  }
  if (problem.empty() && options.classic) {
    problem = ClassicTextProblem(utf8, where.ends_with(": password"));
  }
  if (problem.empty()) return true;
  if (!options.lossy) {
    error = where + " " + problem + " (--lossy cuts or replaces it)";
    return false;
  }
  out.clear();
  int replaced = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const bool wasQuestionMark = utf8[pos] == '?';
    const char32_t kept = KeptCharacter(utf8, pos, options.classic);
    if (kept == U'?' && !wasQuestionMark) ++replaced;
    AppendUtf8(out, kept);
  }
  if (replaced > 0) {
    notes.push_back(where + ": " + std::to_string(replaced) +
                    (replaced == 1 ? " character" : " characters") + " " +
                    (options.classic ? std::string(ClassicCodePage().Name()) : "UTF-8") +
                    " cannot hold replaced by \"?\"");
  }
  return true;
}

// The bytes one character takes in the document: in the classic code page, or as UTF-8.
std::size_t StoredSize(char32_t codePoint, bool classic) {
  // A character of a password: the copies are wiped.
  SecretText one;
  one.text.reserve(8);
  AppendUtf8(one.text, codePoint);
  if (!classic) return one.text.size();
  SecretText bytes;
  bytes.text.reserve(8);
  ClassicCodePage().FromUtf8(one.text, bytes.text);
  return bytes.text.size();
}

// How many document bytes a text becomes once --lossy replaced what it must.
std::size_t DocumentLength(std::string_view utf8, bool classic) {
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    length += StoredSize(KeptCharacter(utf8, pos, classic), classic);
  }
  return length;
}

// The cut of a text (as --lossy left it) to 255 document bytes between characters, noted; a CR
// whose LF the cut took goes with it.
std::string CutText(std::string& text, bool classic, const std::string& where,
                    std::string_view detail, std::vector<std::string>& notes) {
  const std::size_t before = DocumentLength(text, classic);
  std::size_t end = 0;
  for (std::size_t length = 0, pos = 0; pos < text.size();) {
    length += StoredSize(KeptCharacter(text, pos, classic), classic);
    if (length > kShortTextMax) break;
    end = pos;
  }
  std::string cut = text.substr(0, end);
  if (!cut.empty() && cut.back() == '\r') cut.pop_back();
  notes.push_back(where + ": cut from " + std::to_string(before) + " to " +
                  std::to_string(DocumentLength(cut, classic)) + " bytes" + std::string(detail));
  Burn(text);
  return cut;
}

bool ToText(std::string_view utf8, const PeerImport& options, const std::string& where,
            std::string& out, std::vector<std::string>& notes, std::string& error) {
  if (!ToFullText(utf8, options, where, out, notes, error)) return false;
  if (DocumentLength(out, options.classic) > kShortTextMax) {
    out = CutText(out, options.classic, where, "", notes);
  }
  return true;
}

// The comment: first the lines of the fields with no place of their own (address, group, TOTP
// secret, ...), then the free notes, so that a cut to 255 bytes takes notes before secrets. Line
// breaks as CR LF. A cut names each field it shortened or dropped.
bool CommentText(const PeerItem& peer, const PeerImport& options, const std::string& where,
                 std::string& out, std::vector<std::string>& notes, std::string& error) {
  struct Piece {
    std::string_view label;
    std::size_t end = 0;  // in document bytes, where the piece and its line break end
  };
  std::vector<Piece> pieces;
  std::string utf8;
  std::size_t length = 0;
  auto add = [&](std::string_view label, std::string_view text) {
    if (text.empty()) return;
    if (!utf8.empty()) {
      utf8 += "\r\n";
      length += 2;
    }
    const std::string lines = WithCrLf(text);
    utf8 += lines;
    length += DocumentLength(lines, options.classic);
    pieces.push_back({label, length});
  };
  // By worth, so that a cut loses labels before secrets: a TOTP secret, the address, the other
  // fields, then the folder or group; each kind in the order of the columns.
  auto worth = [](std::string_view label) {
    if (label == "TOTP") return 0;
    if (label == "URL") return 1;
    if (label == "Folder" || label == "Group") return 3;
    return 2;
  };
  std::vector<std::string_view> labels;
  for (const std::string& extra : peer.extras) {
    labels.push_back(std::string_view(extra).substr(0, extra.find(": ")));
  }
  for (int rank = 0; rank <= 3; ++rank) {
    for (std::size_t e = 0; e < peer.extras.size(); ++e) {
      if (worth(labels[e]) == rank) add(labels[e], peer.extras[e]);
    }
  }
  add("notes", peer.texts[3]);
  const bool ok = ToFullText(utf8, options, where, out, notes, error);
  Burn(utf8);
  if (!ok || DocumentLength(out, options.classic) <= kShortTextMax) return ok;
  std::string cut;
  std::string dropped;
  std::size_t start = 0;
  for (const Piece& piece : pieces) {
    std::string& list = start + 2 >= kShortTextMax ? dropped : cut;
    if (piece.end > kShortTextMax) list += (list.empty() ? "" : ", ") + std::string(piece.label);
    start = piece.end;
  }
  std::string detail;
  if (!cut.empty()) detail += "; cut: " + cut;
  if (!dropped.empty()) detail += "; dropped: " + dropped;
  out = CutText(out, options.classic, where, detail, notes);
  return true;
}

// A title not yet taken: the title itself, else the title with " (2)", " (3)", ... appended,
// the title shortened so that the whole fits 255 bytes. next keeps each title's next number, so
// that many repeats of one title do not count from 2 again each time.
std::string NumberedTitle(const std::set<std::string>& taken, std::map<std::string, int>& next,
                          const std::string& title) {
  if (!taken.contains(title)) return title;
  int& n = next.try_emplace(title, 2).first->second;
  for (;; ++n) {
    const std::string tag = " (" + std::to_string(n) + ")";
    // Shortened between characters, as ShortText cuts.
    std::size_t end = std::min(title.size(), kShortTextMax - tag.size());
    while (end > 0 && end < title.size() &&
           (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) {
      --end;
    }
    std::string candidate = title.substr(0, end) + tag;
    if (!taken.contains(candidate)) return candidate;
  }
}

}  // namespace

bool PeerSourceByName(std::string_view name, Source& source) {
  for (const Layout& layout : Layouts()) {
    if (layout.fromName == name) {
      source = layout.source;
      return true;
    }
  }
  return false;
}

std::string PeerSourceNames() {
  std::string names;
  for (const Layout& layout : Layouts()) {
    names += (names.empty() ? "" : ", ") + std::string(layout.fromName);
  }
  return names;
}

std::string_view SourceName(Source source) {
  const Layout* layout = LayoutOf(source);
  if (layout != nullptr) return layout->name;
  return source == Source::kKvlJson ? "JSON" : "CSV";
}

bool DetectSource(std::string_view text, Source& source) {
  std::string_view start = text.starts_with(kBom) ? text.substr(kBom.size()) : text;
  start.remove_prefix(std::min(start.size(), start.find_first_not_of(" \t\r\n")));
  if (start.starts_with("{")) {
    source = Source::kKvlJson;
    return true;
  }
  const std::vector<std::string> header = HeaderOf(text, ',');
  static const std::vector<std::string_view> kKvlColumns = {"title", "user", "password", "comment",
                                                            "modified"};
  if (!header.empty() && std::all_of(header.begin(), header.end(), [](const std::string& h) {
        return std::find(kKvlColumns.begin(), kKvlColumns.end(), h) != kKvlColumns.end();
      })) {
    source = Source::kKvlCsv;
    return true;
  }
  for (const Layout& layout : Layouts()) {
    if (HasAll(HeaderOf(text, layout.separator), layout.signature)) {
      source = layout.source;
      return true;
    }
  }
  return false;
}

bool ReadPeerItems(Source source, std::string_view text, const PeerImport& options,
                   std::vector<TPassItem>& items, std::vector<std::string>& notes,
                   std::string& error) {
  items.clear();
  const Layout& layout = *LayoutOf(source);
  std::vector<CsvRecord> records;
  if (layout.separator == '\t') {
    ParseTabbed(text, records);
  } else {
    CsvError parseError;
    CsvReading reading = CsvReading::kRead;
    if (options.backslashEscapes || source != Source::kKeePass) {
      if (!ParseCsv(text, records, parseError, options.backslashEscapes.value_or(false))) {
        reading = CsvReading::kMalformed;
      }
    } else {
      reading = ParseCsvEitherEscapes(text, records, parseError);
    }
    if (reading != CsvReading::kRead) {
      error = (reading == CsvReading::kMalformed ? "malformed CSV at line " : "line ") +
              std::to_string(parseError.line) + ": " + parseError.message;
      if (reading == CsvReading::kAmbiguous) {
        error +=
            ", a backslash escaping (KeePass 2's export) or kept as written (RFC 4180): "
            "name it with --escapes backslash or --escapes doubled";
      }
      return false;
    }
  }
  if (records.empty()) {
    error = "the input has no header row";
    return false;
  }
  const std::vector<std::string>& header = records[0].fields;
  if (!HasAll(header, layout.signature)) {
    error = "the header row is not " + std::string(layout.name) + "'s: it lacks one of";
    for (std::string_view name : layout.signature) error += " \"" + std::string(name) + "\"";
    return false;
  }
  // What each column of the header is; null for a dropped one.
  std::vector<const Column*> roles(header.size(), nullptr);
  std::vector<Column> unknown;
  unknown.reserve(header.size());
  for (std::size_t c = 0; c < header.size(); ++c) {
    for (const Column& column : layout.columns) {
      if (SameName(header[c], column.header)) roles[c] = &column;
    }
    const bool dropped = std::find(layout.dropped.begin(), layout.dropped.end(),
                                   Lower(header[c])) != layout.dropped.end();
    if (roles[c] == nullptr && !dropped && !header[c].empty()) {
      roles[c] = &unknown.emplace_back(Column{header[c], Role::kExtra, header[c]});
    }
  }

  std::vector<PeerItem> read(records.size() - 1);
  for (std::size_t r = 1; r < records.size(); ++r) {
    const std::vector<std::string>& fields = records[r].fields;
    if (fields.size() != header.size()) {
      error = "line " + std::to_string(records[r].line) + " has " + std::to_string(fields.size()) +
              " fields; the header has " + std::to_string(header.size());
      return false;
    }
    PeerItem& item = read[r - 1];
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const Column* column = roles[c];
      if (column == nullptr) continue;
      const std::string& value = fields[c];
      switch (column->role) {
        case Role::kTitle: item.texts[0] = value; break;
        case Role::kUser: item.texts[1] = value; break;
        case Role::kPassword: item.texts[2] = value; break;
        case Role::kNotes: item.texts[3] = value; break;
        case Role::kIsoDate:
        case Role::kEpochMsDate:
        case Role::kSlashDate: item.modified = ReadDate(column->role, value); break;
        case Role::kExtra:
          if (column->label == "URL") item.url = value;
          if (!value.empty()) item.extras.push_back(std::string(column->label) + ": " + value);
          break;
      }
    }
    if (source == Source::kPasswordSafe) {
      // "Group.Title", a dot inside either written "\."; notes' line breaks written "»".
      std::string& title = item.texts[0];
      std::size_t dot = title.size();
      while (dot > 0) {
        dot = title.rfind('.', dot - 1);
        if (dot == std::string::npos || dot == 0 || title[dot - 1] != '\\') break;
      }
      // A leading dot names no group: the title is kept whole.
      if (dot != std::string::npos && dot > 0 && dot < title.size()) {
        item.extras.insert(item.extras.begin(),
                           "Group: " + Replaced(title.substr(0, dot), "\\.", "."));
        title.erase(0, dot + 1);
      }
      title = Replaced(title, "\\.", ".");
      item.texts[3] = Replaced(item.texts[3], "\xC2\xBB", "\n");
    }
    if (item.texts[0].empty()) item.texts[0] = HostOf(item.url);
    if (item.texts[0].empty()) item.texts[0] = "Untitled";
  }

  // Titles are taken in order; one already taken is numbered: "site (2)", "site (3)", ...
  std::set<std::string> taken;
  std::map<std::string, int> next;
  items.reserve(read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    PeerItem& peer = read[i];
    TPassItem& item = items.emplace_back();
    std::string* targets[] = {&item.Title, &item.User, &item.Password};
    const std::string name = "item " + std::to_string(i + 1) + " " + QuotedUtf8(peer.texts[0]);
    bool ok = true;
    for (std::size_t f = 0; f < 3 && ok; ++f) {
      ok = ToText(peer.texts[f], options, name + ": " + kFieldNames[f], *targets[f], notes, error);
    }
    if (!ok || !CommentText(peer, options, name + ": comment", item.Comment, notes, error)) {
      items.clear();
      return false;
    }
    item.Modified = peer.modified.value_or(options.today);
    item.Title = NumberedTitle(taken, next, item.Title);
    taken.insert(item.Title);
  }
  return true;
}

}  // namespace kvl::cli

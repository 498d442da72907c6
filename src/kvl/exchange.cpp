/*
 * Converts a password list to and from the JSON and CSV exchange texts, and builds the messages
 * about texts a document refuses. Each export runs one writer twice over a sorted ItemTable. The
 * first run goes into a CountingSink to learn the size; the second goes into a StringSink over a
 * string reserved to exactly that size. The same writers also write straight into OutputPieces.
 * Escaping goes through AppendMapped, which copies runs of plain bytes whole and looks up every
 * other byte in the ByteTexts tables, built once. Imports parse the text and gather every item's
 * fields as UTF-8 into OutsideItem records before converting any of them, so a failure leaves the
 * item vector empty.
 */
#include "kvl/exchange.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

#include "core/burn.h"
#include "core/code_page.h"
#include "core/dates.h"
#include "kvl/csv.h"
#include "kvl/json.h"
#include "kvl/output.h"

namespace kvl::cli {
namespace {

// The member names of both formats, in the order the exports write them. The first four entries
// line up with OutsideItem::texts and with the targets in ConvertItem, so an index picks the same
// field in all three places.
constexpr std::array<const char*, 5> kFieldNames = {"title", "user", "password", "comment",
                                                    "modified"};
// Index of "modified" in kFieldNames; the readers store that member in OutsideItem::modified, not
// in texts.
constexpr std::size_t kModified = 4;

// An item as read from the outside, in UTF-8, before it becomes a document item.
struct OutsideItem {
  // Texts missing from the outside item stay empty strings.
  std::array<std::string, 4> texts;  // title, user, password, comment
  // Empty when no date was given; ConvertItem then uses today.
  std::optional<std::string> modified;

  // Passes each of the four texts to Burn when the item is destroyed, which happens when the
  // vector in a reader goes out of scope.
  ~OutsideItem() {
    for (std::string& text : texts) Burn(text);
  }
};

// Gives, for example, item 3 "Mail"; the number is 1-based, and QuotedUtf8 shows any bytes that
// are not UTF-8 as U+FFFD.
std::string ItemName(std::size_t number, std::string_view titleUtf8) {
  return "item " + std::to_string(number) + " " + QuotedUtf8(titleUtf8);
}

// The text each byte of a UTF-8 text becomes in the exports: itself, or its JSON escape for the
// controls. Made with the same functions as any other text, once.
struct ByteTexts {
  // The byte itself, for the title listing, where no byte needs escaping.
  std::array<std::string, 256> utf8;
  // For a byte below 0x80, AppendJsonString quotes the one-byte string and the surrounding quotes
  // are cut off. A double quote thus becomes \" and a control such as 0x0A its escape. Bytes of
  // 0x80 and above are kept unchanged, so multi-byte UTF-8 passes through.
  std::array<std::string, 256> json;
  std::array<std::string, 256> csv;  // the quote doubled
  // Fills all three tables for each of the 256 byte values, so a lookup by any uint8_t index
  // always finds an entry.
  ByteTexts() {
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<std::size_t>(b);
      utf8[byte] = std::string(1, static_cast<char>(b));
      std::string quoted;
      if (b < 0x80) AppendJsonString(quoted, utf8[byte]);
      json[byte] = b < 0x80 ? quoted.substr(1, quoted.size() - 2) : utf8[byte];
      csv[byte] = b == '"' ? "\"\"" : utf8[byte];
    }
  }
};

// A function-local static, so the tables are built on the first call and reused by every export
// after that.
const ByteTexts& Bytes() {
  static const ByteTexts texts;
  return texts;
}

// Where an export goes: first only counted, so that the text is then written into a buffer of
// exactly its size, which never grows (a secret left behind in a bigger one's old buffer) and
// holds nothing unused.
struct CountingSink {
  // The running byte count. WriteWhole reserves exactly this much before the second pass.
  std::size_t size = 0;
  void append(std::string_view text) { size += text.size(); }
  void push_back(char) { ++size; }
  // Does nothing; the writers call EndRecord after each item, and OutputPieces is written through
  // the same calls.
  void EndRecord() {}
};

// A text already sized for what goes in.
struct StringSink {
  // The reference is bound to the caller's string, which must outlive the sink.
  std::string& text;
  void append(std::string_view more) { text.append(more); }
  void push_back(char c) { text.push_back(c); }
  void EndRecord() {}
};

// Appends bytes as table gives each; runs of bytes that plain holds unchanged go in whole.
void AppendMapped(auto& sink, std::string_view bytes, auto plain,
                  const std::array<std::string, 256>& table) {
  // The scan collects the longest run where plain holds and appends it in one call. A byte that
  // fails the test is looked up alone. With the JSON test, ab"c appends ab, then the table's \"
  // for the quote, then c.
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t end = i;
    while (end < bytes.size() && plain(bytes[end])) ++end;
    // end equals i only when the byte at i fails the test, so each pass moves i forward by at
    // least one byte.
    if (end > i) {
      sink.append(bytes.substr(i, end - i));
      i = end;
    } else {
      // The cast to uint8_t makes a byte such as 0xE4 index 228 rather than a negative number.
      sink.append(table[static_cast<std::uint8_t>(bytes[i++])]);
    }
  }
}

bool Ascii(char c) {
  return static_cast<std::uint8_t>(c) < 0x80;
}

// Non-ASCII bytes fail this test whether char is signed or not, so they go one at a time through
// the json table, which hands them back unchanged.
bool PlainInJson(char c) {
  return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
}

bool PlainInCsv(char c) {
  // Only the double quote needs a different text in CSV; commas and line breaks are handled by
  // quoting the whole field.
  return Ascii(c) && c != '"';
}

void AppendJsonText(auto& sink, std::string_view bytes) {
  sink.push_back('"');
  AppendMapped(
      sink, bytes, [](char c) { return PlainInJson(c); }, Bytes().json);
  sink.push_back('"');
}

void AppendCsvText(auto& sink, std::string_view bytes) {
  // A field is quoted only when it holds a comma, quote, CR or LF. For example, a"b is written as
  // "a""b" and abc is written bare.
  const bool quoted = bytes.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quoted) sink.push_back('"');
  AppendMapped(
      sink, bytes, [](char c) { return PlainInCsv(c); }, Bytes().csv);
  if (quoted) sink.push_back('"');
}

// Lays out the JSON as one-space indentation with each member on its own line. Every text goes
// through AppendJsonText, and the date is written bare inside quotes because FormatDate gives only
// digits and dashes.
void WriteJson(const DocumentHeader& header, const ItemTable& items, auto& sink) {
  sink.append("{\n \"user\": ");
  AppendJsonText(sink, header.UserName);
  sink.append(",\n \"hint\": ");
  AppendJsonText(sink, header.PassHint);
  sink.append(",\n \"need_check\": ");
  sink.append(header.NeedCheck ? "true" : "false");
  sink.append(",\n \"items\": [");
  for (std::size_t i = 0; i < items.Count(); ++i) {
    const ItemView item = items.Item(i);
    // The first item carries no leading comma; each later item is preceded by one.
    sink.append(i == 0 ? "\n  {" : ",\n  {");
    const std::string_view texts[] = {item.Title, item.User, item.Password, item.Comment};
    for (std::size_t f = 0; f < 4; ++f) {
      sink.append("\n   \"");
      sink.append(kFieldNames[f]);
      sink.append("\": ");
      AppendJsonText(sink, texts[f]);
      // Each of the four text members ends with a comma because "modified" always follows as the
      // last member.
      sink.push_back(',');
    }
    sink.append("\n   \"modified\": \"");
    sink.append(FormatDate(item.Modified));
    sink.append("\"\n  }");
    sink.EndRecord();
  }
  // With no items the array closes right after its bracket as []; otherwise the closing bracket
  // goes on its own indented line.
  sink.append(items.Count() == 0 ? "]\n}\n" : "\n ]\n}\n");
}

// The header parameter is not read; it keeps the same signature as WriteJson so that WriteWhole
// and the callers can pass either.
void WriteCsv(const DocumentHeader&, const ItemTable& items, auto& sink) {
  // Writes the header row title,user,password,comment,modified. The names need no quoting, and the
  // CRLF line ends match what ReadCsvItems reads back.
  for (std::size_t f = 0; f < kFieldNames.size(); ++f) {
    if (f > 0) sink.push_back(',');
    sink.append(kFieldNames[f]);
  }
  sink.append("\r\n");
  for (std::size_t i = 0; i < items.Count(); ++i) {
    const ItemView item = items.Item(i);
    for (std::string_view text : {item.Title, item.User, item.Password, item.Comment}) {
      AppendCsvText(sink, text);
      sink.push_back(',');
    }
    // The date is the only field left unquoted, which is safe because it holds only digits and
    // dashes.
    sink.append(FormatDate(item.Modified));
    sink.append("\r\n");
    sink.EndRecord();
  }
}

// Writes the export of list with write into out, sized exactly first.
void WriteWhole(const TPassList& list, std::string& out, auto write) {
  ItemTable items;
  // The list's items are numbered from 1, so the loop runs from 1 to ItemCount inclusive.
  for (int i = 1; i <= list.ItemCount(); ++i) items.Add(ViewOf(*list.GetItem(i)));
  // Sorting comes before both passes, so the counting pass and the writing pass see the same items
  // in the same order.
  items.Sort();
  const DocumentHeader header{list.PassHint, list.UserName, list.NeedCheck, list.Format,
                              list.StrongCosts};
  CountingSink counter;
  // Both calls get the same header and items, so the second pass appends exactly counter.size
  // bytes. Appends within the reserved capacity do not reallocate, so the string's buffer never
  // moves during the write.
  write(header, items, counter);
  // out is cleared before reserving so that its old contents do not count against the new
  // capacity.
  out.clear();
  out.reserve(counter.size);
  StringSink sink{out};
  write(header, items, sink);
}

bool ConvertItem(const OutsideItem& outside, std::size_t number, double today, TPassItem& item,
                 std::string& error) {
  std::string* targets[] = {&item.Title, &item.User, &item.Password, &item.Comment};
  for (std::size_t f = 0; f < 4; ++f) {
    const std::string problem = ToDocumentText(outside.texts[f], *targets[f]);
    if (!problem.empty()) {
      error = ItemName(number, outside.texts[0]) + ": " + kFieldNames[f] + " " + problem;
      return false;
    }
  }
  // Today is set first, so an item with no date keeps it; ParseDate writes the day number only
  // when it succeeds.
  item.Modified = today;
  if (outside.modified && !ParseDate(*outside.modified, item.Modified)) {
    error = ItemName(number, outside.texts[0]) + ": modified " + QuotedUtf8(*outside.modified) +
            " is not a real date written YYYY-MM-DD";
    return false;
  }
  return true;
}

bool ConvertItems(const std::vector<OutsideItem>& outside, double today,
                  std::vector<TPassItem>& items, std::string& error) {
  items.clear();
  // Reserving first means emplace_back never reallocates while items are being converted.
  items.reserve(outside.size());
  for (std::size_t i = 0; i < outside.size(); ++i) {
    // Each item is default-constructed in place and filled by ConvertItem. The number passed is
    // 1-based, to match the readers' messages.
    if (!ConvertItem(outside[i], i + 1, today, items.emplace_back(), error)) {
      // Items already converted are dropped, so on failure the caller gets an empty vector
      // together with the error.
      items.clear();
      return false;
    }
  }
  return true;
}

std::string Where(std::size_t line, std::size_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::string QuotedUtf8(std::string_view utf8) {
  std::string valid;
  // Copies each valid UTF-8 sequence whole. A byte that starts no valid sequence becomes U+FFFD
  // and only that byte is skipped, so a\xFFb becomes a, U+FFFD, b before JSON quoting.
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t from = pos;
    char32_t cp = 0;
    if (NextCodePoint(utf8, pos, cp)) {
      valid.append(utf8.substr(from, pos - from));
    } else {
      AppendUtf8(valid, 0xFFFD);
      ++pos;
    }
  }
  std::string out;
  AppendJsonString(out, valid);
  return out;
}

std::vector<int> ShownOrder(const TPassList& list) {
  // Starts from the identity order 1..ItemCount, the list's own positions.
  std::vector<int> order(static_cast<std::size_t>(list.ItemCount()));
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i) + 1;
  // Only runs of titles equal in title order need sorting; the list keeps the rest in order.
  for (std::size_t begin = 0; begin < order.size();) {
    // The run is extended while the title at begin is not less than the next title, which, with
    // the list in title order, means the two titles are equal. For titles A, B, B, C the runs are
    // [A], [B, B] and [C].
    std::size_t end = begin + 1;
    while (end < order.size() &&
           !TitleLess(list.GetItem(order[begin])->Title, list.GetItem(order[end])->Title)) {
      ++end;
    }
    // Only a run of two or more equal titles is sorted, by ShownLess; a one-item run is already in
    // place.
    if (end - begin > 1) {
      std::sort(order.begin() + static_cast<std::ptrdiff_t>(begin),
                order.begin() + static_cast<std::ptrdiff_t>(end), [&list](int a, int b) {
                  return ShownLess(ViewOf(*list.GetItem(a)), ViewOf(*list.GetItem(b)));
                });
    }
    begin = end;
  }
  return order;
}

void WriteJsonExport(const TPassList& list, std::string& out) {
  // The generic lambda is instantiated once with CountingSink and once with StringSink inside
  // WriteWhole.
  WriteWhole(list, out, [](const auto& header, const auto& items, auto& sink) {
    WriteJson(header, items, sink);
  });
}

void WriteCsvExport(const TPassList& list, std::string& out) {
  WriteWhole(list, out, [](const auto& header, const auto& items, auto& sink) {
    WriteCsv(header, items, sink);
  });
}

void WriteJsonExport(const DocumentHeader& header, const ItemTable& items, OutputPieces& out) {
  WriteJson(header, items, out);
}

void WriteCsvExport(const DocumentHeader& header, const ItemTable& items, OutputPieces& out) {
  WriteCsv(header, items, out);
}

void WriteTitles(const ItemTable& items, OutputPieces& out) {
  for (std::size_t i = 0; i < items.Count(); ++i) {
    AppendMapped(
        out, items.Item(i).Title, [](char c) { return Ascii(c); }, Bytes().utf8);
    out.push_back('\n');
    out.EndRecord();
  }
}

std::string FormatDate(double dayNumber) {
  const CalendarDate date = DecodeDate(dayNumber);
  // The template fixes the dashes. Each field is written from its last digit to its first, with
  // leading zeros kept; for example, a year of 987 fills positions 3 to 0 with 7, 8, 9, 0 and
  // reads 0987.
  std::string text = "0000-00-00";
  // Written digit by digit: an export writes one for every item.
  for (auto [value, begin, end] :
       {std::tuple{date.Year, 0, 4}, {date.Month, 5, 7}, {date.Day, 8, 10}}) {
    for (int at = end - 1; at >= begin; --at) {
      text[static_cast<std::size_t>(at)] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
  }
  return text;
}

bool ParseDate(std::string_view text, double& dayNumber) {
  // Only the exact shape of four digits, a dash, two digits, a dash and two digits passes. For
  // example, 12345-1-01 has length 10 but a 5 at index 4, and is refused.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p) {
    for (std::size_t i = 0; i < lengths[p]; ++i) {
      const char c = text[starts[p] + i];
      if (c < '0' || c > '9') return false;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  }
  // The digits are checked as a real calendar date before EncodeDate is called; dayNumber is not
  // touched on any false return.
  if (!IsValidDate(parts[0], parts[1], parts[2])) return false;
  dayNumber = EncodeDate(parts[0], parts[1], parts[2]);
  return true;
}

namespace {

// "has the character U+9280 (銀), which a classic document (Windows-1252) cannot hold"; of a
// password only "has a character ...", so that no message shows a piece of it.
std::string CharacterProblem(char32_t codePoint, bool secret) {
  // which begins with ), so the shown form closes the parenthesis opened around the character.
  const std::string which =
      "), which a classic document (" + std::string(ClassicCodePage().Name()) + ") cannot hold";
  // substr(2) drops the ), so the secret form reads has a character which a classic document (...)
  // cannot hold, with no character and no code point in it.
  if (secret) return "has a character" + which.substr(2);
  std::string shown;
  AppendUtf8(shown, codePoint);
  return "has the character " + CodePointName(codePoint) + " (" + shown + which;
}

}  // namespace

std::size_t StoredLength(std::string_view utf8, std::string_view& encoding) {
  SecretText bytes;
  bytes.text.reserve(utf8.size());
  // The conversion goes into a SecretText, since the converted bytes may be a password. Only its
  // size is used.
  if (ClassicCodePage().FromUtf8(utf8, bytes.text).status == TextConversion::kOk) {
    encoding = ClassicCodePage().Name();
    return bytes.text.size();
  }
  // Any text the classic page cannot hold is measured in UTF-8 bytes instead.
  encoding = "UTF-8";
  return utf8.size();
}

std::string ToDocumentText(std::string_view utf8, std::string& out) {
  // The checks run in this order, so a text that is not UTF-8 is reported as such and never
  // measured.
  if (!IsValidUtf8(utf8)) return "is not valid UTF-8";
  // The program's texts end at a NUL byte, so a NUL would silently cut the text there.
  if (utf8.find('\0') != std::string::npos) return "has a NUL character (U+0000)";
  std::string_view encoding;
  // The message gives both the length and the encoding it was measured in, since StoredLength may
  // have measured in either.
  if (const std::size_t length = StoredLength(utf8, encoding); length > kShortTextMax) {
    return "is " + std::to_string(length) + " bytes long in " + std::string(encoding) +
           "; at most " + std::to_string(kShortTextMax) + " fit";
  }
  // out is written only on success; on any refusal it keeps what it held.
  out.assign(utf8);
  return {};
}

std::string ClassicTextProblem(std::string_view utf8, bool secret) {
  std::string bytes;
  // The converted bytes are burned at once; only the status and code point are kept.
  const TextConversion result = ClassicCodePage().FromUtf8(utf8, bytes);
  Burn(bytes);
  // Any status other than kUnrepresentable, including invalid UTF-8, yields an empty string here.
  if (result.status != TextConversion::kUnrepresentable) return {};
  return CharacterProblem(result.codePoint, secret);
}

std::string RefusalMessage(const TextRefusal& refusal, const ItemSource& items) {
  std::string where;
  // The item is named only for the item fields, which come up to kComment in TextField's order,
  // and only when the index is inside the table. Other fields are named by the field name alone.
  if (refusal.field <= TextField::kComment && refusal.item < items.Count()) {
    where = "item " + QuotedUtf8(items.Item(refusal.item).Title) + ": ";
  }
  where += std::string(TextFieldName(refusal.field));
  switch (refusal.reason) {
    case TextRefusal::kNotInCodePage:
      // IsSecretField decides whether the character is shown. The added a strong document can
      // tells the user which kind of document would accept the text.
      return where + " " + CharacterProblem(refusal.codePoint, IsSecretField(refusal.field)) +
             "; a strong document can";
    case TextRefusal::kTooLong:
      return where + " is longer than " + std::to_string(kShortTextMax) + " bytes of UTF-8";
    default: return where + " is not valid UTF-8";
  }
}

bool ReadJsonItems(std::string_view text, double today, std::vector<TPassItem>& items,
                   std::string& error) {
  // Cleared at once, so every failure path before ConvertItems also leaves items empty.
  items.clear();
  JsonValue root;
  JsonError parseError;
  if (!ParseJson(text, root, parseError)) {
    error = "malformed JSON at " + Where(parseError.line, parseError.column) + ": " +
            parseError.message;
    return false;
  }
  // Every shape error names the line and column of the JSON value at fault and returns false.
  auto wrongShape = [&error](const JsonValue& at, const std::string& what) {
    error = "at " + Where(at.line, at.column) + ": " + what;
    return false;
  };
  if (root.kind != JsonValue::Kind::kObject) return wrongShape(root, "expected a JSON object");
  const JsonValue* list = root.Find("items");
  if (list == nullptr) return wrongShape(root, "the object has no \"items\" member");
  if (list->kind != JsonValue::Kind::kArray) return wrongShape(*list, "\"items\" is not an array");

  // One OutsideItem per array element; an element with no members gives an item with all texts
  // empty and today's date.
  std::vector<OutsideItem> outside(list->elements.size());
  for (std::size_t i = 0; i < list->elements.size(); ++i) {
    const JsonValue& element = list->elements[i];
    const std::string number = "item " + std::to_string(i + 1);
    if (element.kind != JsonValue::Kind::kObject) {
      return wrongShape(element, number + " is not a JSON object");
    }
    const JsonValue* title = element.Find("title");
    // A string title names the item in later errors; without one, only its number is used.
    const std::string name = title != nullptr && title->kind == JsonValue::Kind::kString
                                 ? ItemName(i + 1, title->text)
                                 : number;
    // Members are taken in the order they appear, so a key given twice keeps its last value. Any
    // key outside the five field names is refused.
    for (const JsonMember& member : element.members) {
      std::size_t f = 0;
      while (f < kFieldNames.size() && member.key != kFieldNames[f]) ++f;
      if (f == kFieldNames.size()) {
        return wrongShape(member.value, name + ": unknown member " + QuotedUtf8(member.key));
      }
      // Only strings are accepted, so a null or a number in any field is refused with its
      // position.
      if (member.value.kind != JsonValue::Kind::kString) {
        return wrongShape(member.value, name + ": " + member.key + " is not a string");
      }
      if (f == kModified) {
        outside[i].modified = member.value.text;
      } else {
        outside[i].texts[f] = member.value.text;
      }
    }
  }
  // Conversion starts only after every element has passed the shape checks.
  return ConvertItems(outside, today, items, error);
}

bool ReadCsvItems(std::string_view text, double today, std::vector<TPassItem>& items,
                  std::string& error) {
  items.clear();
  std::vector<CsvRecord> records;
  CsvError parseError;
  if (!ParseCsv(text, records, parseError)) {
    // CSV errors name only a line.
    error = "malformed CSV at line " + std::to_string(parseError.line) + ": " + parseError.message;
    return false;
  }
  if (records.empty()) {
    error = "the CSV has no header row";
    return false;
  }
  // Column of each field name in the header, or -1 when absent.
  std::array<int, 5> column = {-1, -1, -1, -1, -1};
  const std::vector<std::string>& header = records[0].fields;
  for (std::size_t c = 0; c < header.size(); ++c) {
    std::size_t f = 0;
    while (f < kFieldNames.size() && header[c] != kFieldNames[f]) ++f;
    // Refuses both a name that is not a field and a field named a second time, since either would
    // make the column mapping ambiguous.
    if (f == kFieldNames.size() || column[f] >= 0) {
      error = "CSV header: " +
              std::string(f == kFieldNames.size() ? "unknown column " : "repeated column ") +
              QuotedUtf8(header[c]) + " (the columns are title, user, password, comment, modified)";
      return false;
    }
    column[f] = static_cast<int>(c);
  }

  // Record 0 is the header, so a text with only a header row gives zero items and succeeds.
  std::vector<OutsideItem> outside(records.size() - 1);
  for (std::size_t r = 1; r < records.size(); ++r) {
    const std::vector<std::string>& fields = records[r].fields;
    OutsideItem& item = outside[r - 1];
    // Each data row must have exactly as many fields as the header. Errors give the item number r,
    // which counts data rows from 1, and the CSV line of the record.
    if (fields.size() != header.size()) {
      error = "item " + std::to_string(r) + " (CSV line " + std::to_string(records[r].line) +
              ") has " + std::to_string(fields.size()) + " fields; the header has " +
              std::to_string(header.size());
      return false;
    }
    for (std::size_t f = 0; f < 4; ++f) {
      // A field whose column is absent keeps its empty text.
      if (column[f] >= 0) item.texts[f] = fields[static_cast<std::size_t>(column[f])];
    }
    // CSV cannot tell a missing date from an empty one: both mean today.
    if (column[kModified] >= 0 && !fields[static_cast<std::size_t>(column[kModified])].empty()) {
      item.modified = fields[static_cast<std::size_t>(column[kModified])];
    }
  }
  return ConvertItems(outside, today, items, error);
}

}  // namespace kvl::cli

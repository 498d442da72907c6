/*
 * Writes CSV fields and records, quoting only where needed, and reads a whole text back into
 * records whose fields are wiped when a record is destroyed. ParseCsv walks the text once, with a
 * position and a line count shared by its lambdas, taking one field per turn and one record per
 * line. ParseCsvEitherEscapes parses the text both with and without backslash escapes, then
 * compares the two results record by record to pick one or to report where they differ.
 */
#include "kvl/csv.h"

#include "core/burn.h"

namespace kvl::cli {

// Only a comma, quote, CR or LF forces quoting: a"b becomes "a""b", while abc and an empty field
// stay bare.
void AppendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// With no fields this writes a bare CRLF, which ParseCsv skips as an empty line.
void AppendCsvRecord(std::string& out, const std::vector<std::string_view>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendCsvField(out, fields[i]);
  }
  out += "\r\n";
}

CsvRecord::~CsvRecord() {
  for (std::string& field : fields) Burn(field);
}

bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, CsvError& error,
              bool backslashEscapes, CsvDoubledMarks* marks) {
  records.clear();
  std::size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  std::size_t line = 1;
  auto atLineEnd = [&] { return pos < text.size() && (text[pos] == '\r' || text[pos] == '\n'); };
  auto skipLineEnd = [&] {
    // CR LF is taken as one line end; a lone CR or LF is also one.
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
    ++pos;
    ++line;
  };
  auto fail = [&](const char* message) {
    error.line = line;
    error.message = message;
    return false;
  };

  while (pos < text.size()) {
    if (atLineEnd()) {
      skipLineEnd();
      continue;
    }
    CsvRecord record;
    record.line = line;
    for (;;) {  // one field per turn
      // The field is added before it is read, so "a," gives two fields, the second empty.
      std::string& field = record.fields.emplace_back();
      if (pos < text.size() && text[pos] == '"') {
        const std::size_t openedOn = line;
        ++pos;
        for (;;) {
          if (pos >= text.size()) {
            // The error points at the line where the quote opened, not where the text ran out.
            line = openedOn;
            return fail("quoted field is not closed");
          }
          const char c = text[pos++];
          if (backslashEscapes && c == '\\') {
            if (pos < text.size() && (text[pos] == '"' || text[pos] == '\\')) {
              field.push_back(text[pos++]);
              continue;
            }
            // The backslash falls through and is kept as a literal character.
            if (marks != nullptr) marks->found = true;
          }
          if (c == '"') {
            if (pos < text.size() && text[pos] == '"') {
              if (backslashEscapes && marks != nullptr) marks->found = true;
              field.push_back('"');
              ++pos;
              continue;
            }
            break;
          }
          // CR LF inside quotes is one line break of the text; a lone CR or LF counts too.
          if (c == '\n' || (c == '\r' && (pos >= text.size() || text[pos] != '\n'))) ++line;
          field.push_back(c);
        }
        // A closing quote may be followed only by a comma, a line end or the end of the text.
        if (pos < text.size() && text[pos] != ',' && !atLineEnd()) {
          return fail("text after the closing quote of a field");
        }
      } else {
        const std::size_t end = text.find_first_of(",\r\n", pos);
        const std::string_view raw = text.substr(pos, end - pos);
        if (raw.find('"') != std::string_view::npos) return fail("quote inside an unquoted field");
        field.assign(raw);
        pos = end == std::string_view::npos ? text.size() : end;
      }
      if (pos < text.size() && text[pos] == ',') {
        ++pos;
        continue;
      }
      break;
    }
    records.push_back(std::move(record));
    // Only one line end is taken here; the loop head skips any empty lines that follow.
    if (atLineEnd()) skipLineEnd();
  }
  return true;
}

CsvReading ParseCsvEitherEscapes(std::string_view text, std::vector<CsvRecord>& records,
                                 CsvError& error) {
  std::vector<CsvRecord> backslashed;
  CsvError backslashError;
  CsvDoubledMarks marks;
  const bool backslashOk = ParseCsv(text, backslashed, backslashError, true, &marks);
  // The doubled-quote reading goes straight into records, so it is the result unless a later
  // branch replaces it.
  const bool doubledOk = ParseCsv(text, records, error);
  if (!backslashOk && !doubledOk) {
    // The reading that went further names the fault.
    if (backslashError.line > error.line) error = backslashError;
    return CsvReading::kMalformed;
  }
  if (!backslashOk) return CsvReading::kRead;
  // Where the two readings part, if they do.
  std::size_t part = 0;
  while (part < records.size() && part < backslashed.size() &&
         records[part].fields == backslashed[part].fields) {
    ++part;
  }
  const bool same = doubledOk && part == records.size() && part == backslashed.size();
  if (same || (doubledOk && marks.found)) return CsvReading::kRead;
  // Only the backslash reading worked and the text shows no sign of doubled quoting.
  if (!doubledOk && !marks.found) {
    records = std::move(backslashed);
    return CsvReading::kRead;
  }
  // This is reached in two cases: both readings worked and differ with no marks, or only the
  // backslash reading worked although marks were found.
  error.line = part < backslashed.size() ? backslashed[part].line : 1;
  error.message = "quotes and backslashes read two ways";
  records.clear();
  return CsvReading::kAmbiguous;
}

}  // namespace kvl::cli

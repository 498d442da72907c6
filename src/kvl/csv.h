// Comma-separated values as RFC 4180 has them: fields holding a comma, a quote, CR or LF are
// quoted, with inner quotes doubled. kvl writes CRLF line ends and reads CRLF, LF or CR.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kvl::cli {

void AppendCsvField(std::string& out, std::string_view field);

// The fields separated by commas, then CRLF.
void AppendCsvRecord(std::string& out, const std::vector<std::string_view>& fields);

// One parsed line (or several, when a quoted field holds line breaks). Fields may be secrets:
// they are wiped when the record goes.
struct CsvRecord {
  std::size_t line = 0;  // where the record starts, 1-based
  std::vector<std::string> fields;

  CsvRecord() = default;
  CsvRecord(CsvRecord&&) noexcept = default;
  CsvRecord& operator=(CsvRecord&&) noexcept = default;
  ~CsvRecord();
};

struct CsvError {
  std::size_t line = 0;
  std::string message;
};

// What a reading with backslash escapes met inside quoted fields that a writer escaping with a
// backslash never writes: a doubled quote, or a backslash before neither a quote nor a backslash.
// Either marks a file written the RFC 4180 way.
struct CsvDoubledMarks {
  bool found = false;
};

// Splits a whole text into records. Empty lines are skipped, a leading UTF-8 byte order mark too.
// A quote inside an unquoted field, text after a closing quote, or a quoted field that is never
// closed make it fail. With backslashEscapes, as KeePass 2 writes its export, a backslash inside
// a quoted field takes the quote or backslash after it literally; a doubled quote still reads as
// one quote, and marks (when given) tells whether the text showed the RFC 4180 way.
bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, CsvError& error,
              bool backslashEscapes = false, CsvDoubledMarks* marks = nullptr);

// Reads a CSV whose writer escaped quotes either with a backslash or by doubling them, told by
// the text: the reading that works where the other fails; when both work and differ, the doubled
// one if the text bears its marks. A text that bears them and works only read with backslashes,
// or whose readings differ with nothing to tell them apart (backslashes only in pairs, say), is
// ambiguous: error.line is where the readings part, and nothing is guessed.
enum class CsvReading { kRead, kMalformed, kAmbiguous };
CsvReading ParseCsvEitherEscapes(std::string_view text, std::vector<CsvRecord>& records,
                                 CsvError& error);

}  // namespace kvl::cli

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

// Splits a whole text into records. Empty lines are skipped, a leading UTF-8 byte order mark too.
// A quote inside an unquoted field, text after a closing quote, or a quoted field that is never
// closed make it fail. With backslashEscapes, as KeePass 2 writes its export, a backslash inside
// a quoted field takes the quote or backslash after it literally; a doubled quote still reads as
// one quote, so files written the RFC 4180 way with that header read the same.
bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, CsvError& error,
              bool backslashEscapes = false);

}  // namespace kvl::cli

// Items in and out of kvl's exchange formats: JSON in the layout of Python's
// json.dumps(indent=1, ensure_ascii=False), and CSV with a header row. Outside texts are UTF-8;
// document texts are UTF-8 too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/document_texts.h"
#include "core/pass_list.h"
#include "kvl/item_table.h"

namespace kvl::cli {

// A text quoted as a JSON string for a one-line message; what is not UTF-8 shows as U+FFFD.
std::string QuotedUtf8(std::string_view utf8);

// "YYYY-MM-DD" of a day number's calendar date.
std::string FormatDate(double dayNumber);

// A "YYYY-MM-DD" text naming a real date of the years 1 to 9999, as a day number.
bool ParseDate(std::string_view text, double& dayNumber);

// The positions of the list's items in shown order (ShownLess).
std::vector<int> ShownOrder(const TPassList& list);

class OutputPieces;

// The export of a document, items in the table's order, written as it is made.
void WriteJsonExport(const DocumentHeader& header, const ItemTable& items, OutputPieces& out);
void WriteCsvExport(const DocumentHeader& header, const ItemTable& items, OutputPieces& out);

// The titles in the table's order, one a line, as kvl list shows them.
void WriteTitles(const ItemTable& items, OutputPieces& out);

// The whole export of a list, items in shown order. out is sized once up front: the texts are
// secrets, and a growing string would leave copies of them behind.
void WriteJsonExport(const TPassList& list, std::string& out);
void WriteCsvExport(const TPassList& list, std::string& out);

// The bytes a text takes in a document: in the classic code page when that holds it (and
// encoding names the page), else as UTF-8. A strong document's save refuses a text of more than
// 255 bytes of UTF-8 (FindRefusedText), naming it.
std::size_t StoredLength(std::string_view utf8, std::string_view& encoding);

// Why a UTF-8 text cannot be a document text ("is longer than ..."), or empty when it can;
// the document bytes go to out.
std::string ToDocumentText(std::string_view utf8, std::string& out);

// Why a classic document cannot store a UTF-8 text (a character its code page lacks, named
// unless the text is secret), or empty.
std::string ClassicTextProblem(std::string_view utf8, bool secret);

// What a save's refusal (TextRejectedError) says: the item by its title, the text, and why.
std::string RefusalMessage(const TextRefusal& refusal, const ItemSource& items);

// Reads items from an export text: the JSON object's "items" array (other top-level members
// are ignored), or CSV whose first record names the columns. Text members missing from an item
// are empty; a missing date is today. On failure items is empty and error holds a one-line
// message naming the place or the item (by number and title).
bool ReadJsonItems(std::string_view text, double today, std::vector<TPassItem>& items,
                   std::string& error);
bool ReadCsvItems(std::string_view text, double today, std::vector<TPassItem>& items,
                  std::string& error);

}  // namespace kvl::cli

// What every kvl command shares: the invocation, the host, the streams, and the steps of
// opening, reading passwords and saving.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/burn.h"
#include "core/file_stamp.h"
#include "core/pass_list.h"
#include "kvl/arguments.h"
#include "kvl/commands.h"
#include "kvl/item_table.h"

namespace kvl::cli {

// The command's document as Open or OpenItems read it: its save replaces only this file, and
// merges what another program saved meanwhile against it.
struct ReadDocument {
  bool read = false;
  FileInfo info;
  std::vector<std::uint8_t> bytes;
  std::string password;  // the master password it opened with

  ~ReadDocument() { Burn(password); }
  // The stamp the save expects, taken only then: commands that only read never hash the file.
  FileStamp Stamp() const { return read ? StampOf(bytes, info) : FileStamp{}; }
};

struct Context {
  const Invocation& inv;
  Host& host;
  std::istream& in;
  std::string& out;
  std::string& err;
  std::string path;  // inv.file as the system names it
  ReadDocument read;
  // Warnings that hold only if the command succeeds (an unchecked document's), written into err
  // at warningsAt when it does: a failure prints its error alone, on one line.
  std::string warnings;
  std::size_t warningsAt = 0;

  int Fail(int code, const std::string& message) {
    err += "kvl: " + message + "\n";
    return code;
  }
  int FailOnFile(int code, const std::string& message) {
    return Fail(code, inv.file + ": " + message);
  }
};

// A secret read from the terminal without echo, or else the next line of input.
bool ReadPassword(Context& c, std::string_view prompt, std::string& password);

// What an open result other than kOpenOk says of a file ("does not exist", ...).
std::string OpenMessage(int result);

// Opens the document named (as given) name, path being its system name, with the password from
// the terminal or input; 0 or the open result, with the message written.
int OpenDocument(Context& c, const std::string& name, const std::string& path, TPassList& list);

// OpenDocument of the command's file, which is kept as c.read.
int Open(Context& c, TPassList& list);

// Opens the command's file as OpenDocument does into a table of its items in the given order,
// and the rest into header, keeping the file as c.read; the master password goes to password
// when asked for.
int OpenItems(Context& c, ItemTable& items, DocumentHeader& header, std::string* password = nullptr,
              ItemTable::Order order = ItemTable::Order::kShown);

// A document as the writing commands save it.
struct Writable {
  const DocumentHeader& header;
  std::string_view password;
  const ItemSource& items;
};

// A new master password, asked twice when typed, of a length the program's dialogs accept;
// 0 or kExitData with the message written.
int ReadNewPassword(Context& c, std::string& password);

// What the save of the command's file does when the file is not the one the command read (or,
// when it read none, when there is a file).
enum class WhenChanged {
  kMerge,    // takes in what the other program saved, against c.read, and saves the result
  kRefuse,   // saves nothing (import without --force)
  kReplace,  // replaces it all the same (import --force)
};

// Saves document over the command's file, replacing only the file the command read (see
// WhenChanged). 0, or the exit code with the message written: kExitBusy when another program
// held the document the whole time the save waits, kExitIo when it could not be written, or what
// opening the other program's file gave. After a merge, merged holds the document as saved and
// standard error tells what was taken in. The file is the old one unless a whole new document
// was written.
int SaveOverFile(Context& c, const Writable& document, WhenChanged whenChanged,
                 std::optional<TPassList>& merged);

// Saves over the command's file as SaveOverFile, then its backup copy when --backup asks for
// one; 0 or the exit code with the message written. A document that does not check its master
// password is saved only with --force.
int Save(Context& c, const Writable& document);
int Save(Context& c, const TPassList& list);

// 0 for a document that checks its master password, is strong, or with --force; else kExitData
// with the message written, since a mistyped password would save unreadable texts over it.
int RefuseUnproven(Context& c, const DocumentHeader& header);

// 0 for a document that checks its master password (or with --force), else kExitData: with a
// wrong password, the items of the document name names would be unreadable texts, and saved
// into the command's document for good.
int RefuseUnprovenSource(Context& c, const std::string& name, const DocumentHeader& header);

// A path with "/" made "\\", the separator the program's path rules know; the system takes both.
std::string WithBackslashes(std::string path);

// A text given on the command line as a document text, or kExitData naming what (--user).
int DocumentText(Context& c, std::string_view what, std::string_view utf8, std::string& out);

// A document text as a quoted JSON string of UTF-8, for messages and output.
std::string QuotedText(std::string_view text);

// A password read as UTF-8; other bytes are taken as Windows-1252, the encoding every document
// kvl wrote before held, so that such a password still opens them.
std::string PasswordAsUtf8(std::string_view typed);

// The command bodies beyond reading and writing whole documents, each with the context of its
// run.
int Show(Context& c);
int Search(Context& c);
int Add(Context& c);
int Edit(Context& c);
int Remove(Context& c);
int Passwd(Context& c);
int Merge(Context& c);
int Check(Context& c);
int Estimate(Context& c);
int Convert(Context& c);

}  // namespace kvl::cli

// What every kvl command shares: the invocation, the host, the streams, and the steps of
// opening, reading passwords and saving.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "core/pass_list.h"
#include "kvl/arguments.h"
#include "kvl/commands.h"
#include "kvl/item_table.h"

namespace kvl::cli {

struct Context {
  const Invocation& inv;
  Host& host;
  std::istream& in;
  std::string& out;
  std::string& err;
  std::string path;  // inv.file as the system names it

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

// Opens the document named (as given) name, path being its system name, with the password from
// the terminal or input; 0 or the open result, with the message written.
int OpenDocument(Context& c, const std::string& name, const std::string& path, TPassList& list);

// OpenDocument of the command's file.
int Open(Context& c, TPassList& list);

// Opens the command's file as OpenDocument does into a table of its items in the given order,
// and the rest into header; the master password goes to password when asked for.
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

// Saves list to path through the safe write; 0 or kExitIo with the message naming name.
int SaveDocument(Context& c, const std::string& name, const std::string& path,
                 const Writable& document);

// Saves list over the command's file through the safe write, then its backup copy when --backup
// asks for one; 0 or kExitIo with the message written. A document that does not check its
// master password is saved only with --force. The file is the old one unless the whole
// new document was written.
int Save(Context& c, const Writable& document);
int Save(Context& c, const TPassList& list);

// A text given on the command line as a document text, or kExitData naming what (--user).
int DocumentText(Context& c, std::string_view what, std::string_view utf8, std::string& out);

// A document text as a quoted JSON string of UTF-8, for messages and output.
std::string QuotedText(std::string_view bytes);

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
int Convert(Context& c);

}  // namespace kvl::cli

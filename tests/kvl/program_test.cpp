// The built kvl program, run with piped standard input as scripts run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/code_page.h"
#include "core/dates.h"
#include "core/pass_list.h"
#include "kvl/arguments.h"
#include "kvl/commands.h"
#include "kvl/exchange.h"
#include "kvl/json.h"

namespace kvl::cli {
namespace {

namespace fs = std::filesystem;

// Exit code stays -1 unless the child exited normally; out and err hold the whole contents of the
// files the child's streams were sent to.
struct Result {
  int rc = -1;
  std::string out, err;
};

// Binary mode returns the bytes exactly as stored, so \r\n line ends and bytes that are not UTF-8
// can be compared with what the program wrote.
std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Truncating first means a shorter write never leaves the tail of an earlier file behind; binary
// mode keeps \n from being translated.
void WriteWhole(const fs::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test runs the real program as a child process, with its three standard streams bound to
// files in a private folder.
class ProgramTest : public ::testing::Test {
 protected:
  // The folder name joins the process id and the test name, so concurrent test processes and
  // different tests never share files; remove_all clears anything left by an earlier run with the
  // same name.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("kvl_program_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // Runs kvl with input on standard input (a file, so nothing can block) and collects its output.
  Result Kvl(const std::vector<std::string>& args, std::string_view input = "",
             const fs::path& stdoutTo = {}) const {
    // Standard output goes to a file in dir_ unless stdoutTo names another target such as
    // /dev/full; then Finish gets an empty path and does not read it back.
    const fs::path in = dir_ / "stdin", out = stdoutTo.empty() ? dir_ / "stdout" : stdoutTo,
                   err = dir_ / "stderr";
    // The whole input is written before the child starts, so the child reads to end of file and
    // never waits on a writer.
    WriteWhole(in, input);
    return Finish(Start(args, in, out, err), stdoutTo.empty() ? out : fs::path(), err);
  }

  struct Run {
    std::vector<std::string> args;
    std::string input;
  };

  // Runs every run of kvl at the same moment: each waits until all have been started.
  std::vector<Result> KvlAtOnce(const std::vector<Run>& runs) const {
    // Nothing is ever written to the gate pipe: each child blocks reading it until every write end
    // is closed, and the parent's write end is closed only after all children are forked.
    int gate[2];
    EXPECT_EQ(::pipe(gate), 0);
    std::vector<pid_t> pids;
    // Each run gets numbered stdin, stdout and stderr files, so concurrent children never write
    // into the same file.
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const std::string n = std::to_string(i);
      WriteWhole(dir_ / ("stdin" + n), runs[i].input);
      pids.push_back(Start(runs[i].args, dir_ / ("stdin" + n), dir_ / ("stdout" + n),
                           dir_ / ("stderr" + n), gate));
    }
    ::close(gate[0]);
    ::close(gate[1]);
    std::vector<Result> results;
    // Results are collected in the order of runs, so results[i] belongs to runs[i].
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const std::string n = std::to_string(i);
      results.push_back(Finish(pids[i], dir_ / ("stdout" + n), dir_ / ("stderr" + n)));
    }
    return results;
  }

  // Starts kvl on files for its standard streams; with a gate, once the gate pipe is closed.
  static pid_t Start(const std::vector<std::string>& args, const fs::path& in, const fs::path& out,
                     const fs::path& err, const int* gate = nullptr) {
    // If fork fails pid is -1, and Finish then leaves rc at -1.
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The child closes its inherited copy of the write end first; otherwise its own read could
      // never see end of file.
      if (gate != nullptr) {
        ::close(gate[1]);
        char byte = 0;
        // read returns 0 only once all write ends in all processes are closed, which releases
        // every child together.
        while (::read(gate[0], &byte, 1) > 0) {
        }
        ::close(gate[0]);
      }
      // The files are opened in the order stdin, stdout, stderr so that dup2 of fds[i] onto i sets
      // descriptors 0, 1 and 2; output files are created with mode 0600 and truncated.
      const int fds[] = {::open(in.c_str(), O_RDONLY),
                         ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                         ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
      for (int i = 0; i < 3; ++i) ::dup2(fds[i], i);
      // argv[0] is the program path, then the arguments, and the list ends with the null pointer
      // execv requires.
      std::vector<char*> argv{const_cast<char*>(KVL_PROGRAM)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(KVL_PROGRAM, argv.data());
      ::_exit(127);
    }
    return pid;
  }

  // Waits for the kvl started as pid; its standard output is read unless out is empty.
  static Result Finish(pid_t pid, const fs::path& out, const fs::path& err) {
    Result r;
    int status = 0;
    // A child ended by a signal, or a failed fork, leaves rc at -1, which matches no exit code the
    // tests expect.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
      r.rc = WEXITSTATUS(status);
    }
    r.out = out.empty() ? "" : ReadWhole(out);
    r.err = ReadWhole(err);
    return r;
  }

  fs::path dir_;
};

// Sample documents and their expected exports live in the vectors folder under KVL_TEST_DATA.
std::string Vector(const std::string& name) {
  return std::string(KVL_TEST_DATA) + "/vectors/" + name;
}

// The sample documents' passwords, as raw bytes from their hex in PASSWORDS.json.
std::string VectorPassword(const std::string& document) {
  // PASSWORDS.json maps each document name to an object whose password_hex member holds two hex
  // digits per byte; a missing entry or member gives an empty password.
  JsonValue root;
  JsonError error;
  EXPECT_TRUE(ParseJson(ReadWhole(Vector("PASSWORDS.json")), root, error)) << error.message;
  const JsonValue* entry = root.Find(document);
  const JsonValue* hex = entry != nullptr ? entry->Find("password_hex") : nullptr;
  std::string bytes;
  if (hex == nullptr) return bytes;
  // Each pair of digits becomes one byte, e.g. "41ff" gives 0x41 then 0xFF; the i + 1 bound drops
  // a lone trailing digit.
  for (std::size_t i = 0; i + 1 < hex->text.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex->text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// True only when err begins with "kvl: ", the file and ": ", and its one newline is its last
// character, i.e. the message is a single line.
bool OneLineNaming(const std::string& err, const std::string& file) {
  return err.starts_with("kvl: " + file + ": ") && err.find('\n') == err.size() - 1;
}

// Each sample's password plus a newline is piped in; export must succeed, warn on stderr about the
// unchecked master password, and print exactly the stored .export.json.
TEST_F(ProgramTest, ExportsTheSampleDocumentsByteForByte) {
  for (const std::string name : {"block_sizes", "title_order"}) {
    const Result r = Kvl({"export", Vector(name + ".kvl")}, VectorPassword(name + ".kvl") + "\n");
    EXPECT_EQ(r.rc, 0) << name << ": " << r.err;
    EXPECT_TRUE(r.err.find("does not check its master password") != std::string::npos) << r.err;
    EXPECT_EQ(r.out, ReadWhole(Vector(name + ".export.json"))) << name;
  }
}

// Two items whose texts hold every byte value 1 to 255 of a classic document, in title order.
void AllBytesDocument(TPassList& list) {
  // low holds bytes 1 to 127 and high bytes 128 to 255; byte 0 is never used. bytes is both ranges
  // in order and reversedBytes the same backwards.
  std::string low, high, bytes, reversedBytes;
  for (int b = 1; b < 128; ++b) low.push_back(static_cast<char>(b));
  for (int b = 128; b < 256; ++b) high.push_back(static_cast<char>(b));
  bytes = low + high;
  reversedBytes.assign(bytes.rbegin(), bytes.rend());
  high = BytesToUtf8(high);
  const std::string all = BytesToUtf8(bytes);
  const std::string reversed = BytesToUtf8(reversedBytes);
  // The document's user and hint carry the full range too, so import options are checked alongside
  // item fields.
  list.UserName = all;
  list.PassHint = reversed;
  list.NeedCheck = true;
  TPassItem a;
  // The two items swap the texts between fields, so every field holds both the low and the high
  // range in one item or the other.
  a.Title = low;
  a.User = high;
  a.Password = all;
  a.Comment = reversed;
  a.Modified = EncodeDate(1999, 12, 31);
  TPassItem b;
  b.Title = high;
  b.User = low;
  b.Password = reversed;
  b.Comment = all;
  // The second date is a leap day, paired with a year-end date in the other item.
  b.Modified = EncodeDate(2024, 2, 29);
  list.AddItem(a);
  list.AddItem(b);
}

// Each format is imported through the program, opened back through the core, then exported through
// the program again.
TEST_F(ProgramTest, ImportThenExportKeepsEveryByte) {
  TPassList expected;
  AllBytesDocument(expected);
  const std::string password = "p\xE4\x80\x81 \x01\xFF";
  for (Format format : {Format::kJson, Format::kCsv}) {
    const std::string formatName = format == Format::kJson ? "json" : "csv";
    const std::string file = PathOf("all-" + formatName + ".kvl");
    std::string text;
    // The input text comes from the library's own writers, so the later program export can be
    // compared with it byte for byte.
    if (format == Format::kJson) {
      WriteJsonExport(expected, text);
    } else {
      WriteCsvExport(expected, text);
    }

    // Standard input carries the password line followed by the export text; user, hint and
    // need-check come from options instead.
    Result r = Kvl({"import", file, "--classic", "--format", formatName, "--user",
                    expected.UserName, "--hint", expected.PassHint, "--need-check"},
                   password + "\n" + text);
    ASSERT_EQ(r.rc, 0) << formatName << ": " << r.err;
    // A successful import prints nothing on either stream.
    EXPECT_EQ(r.out + r.err, "");

    // The document holds the very bytes, as the core reads them. Piped bytes that are not UTF-8
    // are the password's Windows-1252 bytes, as they always were.
    TPassList saved;
    saved.MasterPassword = BytesToUtf8(password);
    ASSERT_EQ(saved.OpenFile(file), kOpenOk) << formatName;
    EXPECT_EQ(saved.UserName, expected.UserName);
    EXPECT_EQ(saved.PassHint, expected.PassHint);
    EXPECT_TRUE(saved.NeedCheck);
    ASSERT_EQ(saved.ItemCount(), 2);
    // Items are numbered from 1, and each saved item must equal the expected one in the same
    // position.
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(*saved.GetItem(i), *expected.GetItem(i)) << i;

    // A password line ending in \r\n must be accepted as the same password as one ending in \n.
    r = Kvl({"export", file, "--format", formatName}, password + "\r\n");
    EXPECT_EQ(r.rc, 0) << formatName << ": " << r.err;
    EXPECT_EQ(r.out, text) << formatName;
  }
}

// An item given only a title gets today's date on import, visible as the last field of the CSV row
// with user, password and comment empty.
TEST_F(ProgramTest, AnItemWithoutDateGetsToday) {
  const std::string file = PathOf("today.kvl");
  ASSERT_EQ(
      Kvl({"import", file, "--classic", "--user", "u"}, "abcd\n{\"items\": [{\"title\": \"x\"}]}")
          .rc,
      0);
  const Result r = Kvl({"export", file, "--format", "csv"}, "abcd\n");
  // The CSV header is fixed and every row, header included, ends with \r\n.
  EXPECT_EQ(r.out, "title,user,password,comment,modified\r\nx,,,," + FormatDate(Today()) + "\r\n");
}

// Each case expects its own exit code, nothing on standard output, and a single "kvl: " line on
// standard error.
TEST_F(ProgramTest, EveryFailureHasItsExitCodeAndOneLineAndNoOutput) {
  // This document is saved with --need-check, so a wrong password is detected and gives exit 3
  // below.
  const std::string checked = PathOf("checked.kvl");
  ASSERT_EQ(
      Kvl({"import", checked, "--classic", "--user", "u", "--need-check"}, "right\n{\"items\": []}")
          .rc,
      0);
  std::string sample = ReadWhole(Vector("block_sizes.kvl"));
  const std::string newer = PathOf("newer.kvl"), older = PathOf("older.kvl");
  // newer has the sample's byte at index 4 set to 7 and older the same byte set to 3; the cases
  // expect exit 4 and 5 for them.
  sample[4] = 7;
  WriteWhole(newer, sample);
  sample[4] = 3;
  WriteWhole(older, sample);
  const std::string damaged = PathOf("damaged.kvl");
  WriteWhole(damaged, "This is not a password document.\n");
  const std::string missing = PathOf("missing.kvl");
  // The header still counts the items the cut took.
  const std::string cut = PathOf("cut.kvl");
  // The cut keeps only the first 100 bytes of the sample.
  WriteWhole(cut, ReadWhole(Vector("block_sizes.kvl")).substr(0, 100));
  const std::string folder = PathOf("folder.kvl");
  // A folder at a .kvl path must be reported as a damaged document (exit 2).
  fs::create_directory(folder);

  struct Case {
    std::vector<std::string> args;
    std::string input;
    int rc;
    std::string file;  // the file the message names
  };
  // An empty file field means the message need not name a file; it must still be one "kvl: " line.
  const Case cases[] = {
      {{"export", missing}, "pw\n", 1, missing},
      {{"export", damaged}, "pw\n", 2, damaged},
      {{"export", checked}, "wrong\n", 3, checked},
      {{"export", newer}, "Kx9#q\n", 4, newer},
      {{"export", older}, "Kx9#q\n", 5, older},
      {{"list", checked}, "wrong\n", 3, checked},
      {{"info", missing}, "", 1, missing},
      {{"info", damaged}, "", 2, damaged},
      {{"info", newer}, "", 4, newer},
      {{"info", cut}, "", 2, cut},
      // Told before a password is asked: none is given.
      {{"export", cut}, "", 2, cut},
      {{"info", folder}, "", 2, folder},
      {{"export", folder}, "pw\n", 2, folder},
      {{"import", PathOf("bad.kvl"), "--classic", "--user", "u"},
       "abcd\n{\"items\": [1]}",
       kExitData,
       ""},
      {{"export", "--formt", "csv", checked}, "", kExitUsage, ""},
      {{"frobnicate"}, "", kExitUsage, ""},
      {{"import", PathOf("no-user.kvl")}, "", kExitUsage, ""},
  };
  for (const Case& c : cases) {
    const Result r = Kvl(c.args, c.input);
    EXPECT_EQ(r.rc, c.rc) << c.args[0] << " " << c.args[1] << ": " << r.err;
    EXPECT_EQ(r.out, "");
    if (c.file.empty()) {
      EXPECT_TRUE(r.err.starts_with("kvl: ") && r.err.find('\n') == r.err.size() - 1) << r.err;
    } else {
      EXPECT_TRUE(OneLineNaming(r.err, c.file)) << r.err;
    }
  }
  // An import whose data is rejected must not leave a document behind.
  EXPECT_FALSE(fs::exists(PathOf("bad.kvl")));
  // The folder message must say why, not only fail.
  EXPECT_NE(Kvl({"info", folder}).err.find("is a folder"), std::string::npos);
}

// Only the master password on standard input: a document without items.
TEST_F(ProgramTest, EmptyInputImportsAsAnEmptyDocument) {
  // A trailing blank line, a \r\n line, or a UTF-8 byte order mark after the password line must
  // all import as zero items.
  for (const std::string input :
       {"abcd\n", "abcd\n \r\n\n", "abcd\n\xEF\xBB\xBF", "abcd\n\xEF\xBB\xBF\r\n\n"}) {
    const std::string file = PathOf("empty.kvl");
    // The file is removed each time because import refuses an existing file without --force, as
    // the next test shows.
    fs::remove(file);
    const Result r = Kvl({"import", file, "--classic", "--user", "A"}, input);
    ASSERT_EQ(r.rc, 0) << r.err;
    // info prints user, hint, format, need_check and item count, one per line.
    EXPECT_EQ(Kvl({"info", file}).out,
              "user: \"A\"\nhint: \"\"\nformat: classic\nneed_check: false\nitems: 0\n");
  }
}

TEST_F(ProgramTest, ImportReplacesAFileOnlyWhenForced) {
  const std::string file = PathOf("existing.kvl");
  WriteWhole(file, "keep me");
  const std::string input = "abcd\n{\"items\": [{\"title\": \"new\"}]}";
  Result r = Kvl({"import", file, "--classic", "--user", "u"}, input);
  // Without --force the import fails with kExitIo and the existing file keeps its bytes.
  EXPECT_EQ(r.rc, kExitIo);
  EXPECT_TRUE(OneLineNaming(r.err, file)) << r.err;
  EXPECT_EQ(ReadWhole(file), "keep me");

  // Options may come before the file path: --force and --classic precede it here.
  r = Kvl({"import", "--force", "--classic", file, "--user", "u"}, input);
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(Kvl({"list", file}, "abcd\n").out, "new\n");
}

TEST_F(ProgramTest, ACutDocumentNeverPrintsPartOfItself) {
  const std::string whole = ReadWhole(Vector("block_sizes.kvl"));
  const std::string password = VectorPassword("block_sizes.kvl") + "\n";
  const std::string file = PathOf("cut.kvl");
  // Every cut within the header and the first item's lengths, then cuts spread over the items
  // (each start of the program costs a few milliseconds), and the last byte missing.
  std::vector<std::size_t> sizes;
  // Every size from 0 to 39, then every 41st size from 40, then one byte short; e.g. a 500-byte
  // file would give 0 to 39, 40, 81, ..., 491 and 499.
  for (std::size_t size = 0; size < 40; ++size) sizes.push_back(size);
  for (std::size_t size = 40; size < whole.size(); size += 41) sizes.push_back(size);
  sizes.push_back(whole.size() - 1);
  for (std::size_t size : sizes) {
    WriteWhole(file, whole.substr(0, size));
    const Result r = Kvl({"export", file}, password);
    // Every truncation must fail with exit 2 and print nothing on standard output.
    EXPECT_EQ(r.rc, 2) << size << " bytes";
    EXPECT_EQ(r.out, "") << size << " bytes";
  }
  // After the loop the file lacks only its last byte, and list must print no title from it either.
  EXPECT_EQ(Kvl({"list", file}, password).out, "");
}

TEST_F(ProgramTest, LargeOutputGoesOutInPiecesAndAFailedWriteIsAnError) {
  // Large enough for many pieces of output.
  TPassList list;
  list.MasterPassword = "large enough";
  std::vector<TPassItem> items;
  for (int i = 0; i < 3000; ++i) {
    TPassItem& item = items.emplace_back();
    // 7919 and 3000 share no factor, so i * 7919 % 3000 gives every number 0 to 2999 once in
    // scrambled order (i = 1 gives 1919), making item order differ from title order.
    item.Title = "Site \xC3\xA9 " + std::to_string(i * 7919 % 3000);
    item.User = "user" + std::to_string(i);
    // Quotes and backslashes need JSON escaping; the comment's \r\n and comma need CSV quoting.
    item.Password = "pass\"word\\" + std::to_string(i);
    item.Comment = std::string(60, static_cast<char>('a' + i % 26)) + "\r\n,";
    // Months run 1 to 12 and days 1 to 28, so every date exists.
    item.Modified = EncodeDate(2020, 1 + i % 12, 1 + i % 28);
  }
  list.AddItems(std::move(items));
  const std::string file = PathOf("large.kvl");
  ASSERT_EQ(list.SaveFile(file), 0);
  std::string json, csv, titles;
  WriteJsonExport(list, json);
  WriteCsvExport(list, csv);
  // ShownOrder gives the item numbers in the order list prints titles, so titles is list's
  // expected output.
  for (int i : ShownOrder(list)) titles += list.GetItem(i)->Title + "\n";
  // The CSV must exceed 200000 bytes so the output is written in many pieces.
  ASSERT_GT(csv.size(), 200000u);

  const struct {
    std::vector<std::string> args;
    // expected refers to the strings built above; nothing is copied.
    const std::string& expected;
  } cases[] = {
      {{"export", file}, json},
      {{"export", file, "--format", "csv"}, csv},
      {{"list", file}, titles},
  };
  for (const auto& c : cases) {
    const Result r = Kvl(c.args, "large enough\n");
    EXPECT_EQ(r.rc, 0) << c.args[0] << ": " << r.err;
    // EXPECT_TRUE reports a mismatch by command name only, not by printing two large texts.
    EXPECT_TRUE(r.out == c.expected) << c.args[0];
    // Every write to /dev/full fails with ENOSPC, so the program must exit with kExitIo and quote
    // that error's text.
    const Result full = Kvl(c.args, "large enough\n", "/dev/full");
    EXPECT_EQ(full.rc, kExitIo) << c.args[0];
    EXPECT_EQ(full.err,
              "kvl: cannot write to standard output: " + std::string(std::strerror(ENOSPC)) + "\n")
        << c.args[0];
  }
  // Output short enough to be written at the end says why it failed the same way.
  const Result full = Kvl({"generate"}, "", "/dev/full");
  EXPECT_EQ(full.rc, kExitIo);
  EXPECT_EQ(full.err,
            "kvl: cannot write to standard output: " + std::string(std::strerror(ENOSPC)) + "\n");
}

// Every form of help must exit 0, print usage on standard output and leave standard error empty.
TEST_F(ProgramTest, HelpGoesToStandardOutput) {
  const std::vector<std::string> cases[] = {
      {"--help"},           {"help"},           {"help", "export"},
      {"info", "--help"},   {"list", "--help"}, {"export", "--help"},
      {"import", "--help"},
  };
  for (const auto& args : cases) {
    const Result r = Kvl(args);
    EXPECT_EQ(r.rc, 0) << args[0];
    EXPECT_TRUE(r.out.starts_with("Usage: kvl ")) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

// Each command's usage in its --help is the one the manual's synopsis gives, so that neither
// lists an option the other lacks.
TEST_F(ProgramTest, HelpAndManualGiveTheSameUsage) {
  // Collapses any run of whitespace to one space, e.g. "a\n  b" becomes "a b", so line wrapping in
  // either text does not matter.
  const auto collapsed = [](std::string_view text) {
    std::string one;
    std::istringstream words{std::string(text)};
    for (std::string word; words >> word;) one += (one.empty() ? "" : " ") + word;
    return one;
  };
  std::ifstream file(KVL_MANUAL);
  std::stringstream manual;
  manual << file.rdbuf();
  const std::string text = manual.str();
  // The synopsis is the manual's first fenced block; the + 4 skips the opening fence and its
  // newline.
  const std::size_t start = text.find("```\n") + 4;
  std::istringstream synopsis(text.substr(start, text.find("```", start) - start));
  std::vector<std::string> entries;  // one per command, its wrapped lines joined
  // A line starting with "kvl " begins a command's entry; any other line continues the previous
  // entry.
  for (std::string line; std::getline(synopsis, line);) {
    if (line.starts_with("kvl ")) {
      entries.push_back(line);
    } else if (!entries.empty()) {
      entries.back() += " " + line;
    }
  }
  // At least 14 entries guards against an empty or misparsed synopsis passing without checking
  // anything.
  ASSERT_GE(entries.size(), 14u);
  for (const std::string& entry : entries) {
    if (entry.starts_with("kvl help")) continue;
    Invocation inv;
    std::string error;
    // The command name is the word after "kvl ", e.g. "kvl export FILE" gives "export".
    const std::string name = entry.substr(4, entry.find(' ', 4) - 4);
    // Parsing "help NAME" turns the name into a command; the usage is the help text's first
    // paragraph, up to the first blank line.
    ASSERT_TRUE(ParseArguments({"help", name}, inv, error)) << error;
    const std::string help = HelpText(inv.command);
    const std::string usage = help.substr(0, help.find("\n\n"));
    EXPECT_EQ(collapsed(usage), "Usage: " + collapsed(entry)) << name;
  }
}

// A document of the given items, all with the password "pw of TITLE"; strong ones with cheap
// derivation costs, so that twenty programs open it at once in a moment.
void WriteItems(const std::string& file, DocumentFormat format,
                const std::vector<std::string>& titles) {
  // Every item gets the same modified date and the password "pw of " followed by its title, which
  // the writer tests check for.
  TPassList list;
  list.UserName = "Ann";
  list.MasterPassword = "pw";
  list.Format = format;
  list.StrongCosts = {1, 8, 1};
  std::vector<TPassItem> items;
  for (const std::string& title : titles) {
    TPassItem& item = items.emplace_back();
    item.Title = title;
    item.Password = "pw of " + title;
    item.Modified = EncodeDate(2022, 5, 6);
  }
  list.AddItems(std::move(items));
  ASSERT_EQ(list.SaveFile(file), 0);
}

// Numbered("Keep", 3) gives "Keep 0", "Keep 1" and "Keep 2".
std::vector<std::string> Numbered(const std::string& prefix, int count) {
  std::vector<std::string> titles;
  for (int i = 0; i < count; ++i) titles.push_back(prefix + " " + std::to_string(i));
  return titles;
}

// Twenty writers at once on one document: every change a writer reported done is in the
// document, and every one not there was reported failed. Classic only: a strong document with
// cheap costs is re-keyed with costs fitted to the machine by every writer, twenty processes of
// half-second derivations and more under the sanitizers; the strong format's saves and merges go
// through the same checked save and merge as the classic's.
TEST_F(ProgramTest, TwentyWritersAtOnceLoseNoChange) {
  // Only the classic format runs, so name is always "classic" here.
  for (const DocumentFormat format : {DocumentFormat::kClassic}) {
    const std::string name = format == DocumentFormat::kStrong ? "strong" : "classic";
    const std::string file = PathOf(name + ".kvl");
    // Three items are never touched, five are removed and five edited, so the document starts with
    // 13 items; nine new titles are added.
    const std::vector<std::string> kept = Numbered("Keep", 3), removed = Numbered("Remove", 5),
                                   edited = Numbered("Edit", 5), added = Numbered("New", 9);
    std::vector<std::string> initial = kept;
    initial.insert(initial.end(), removed.begin(), removed.end());
    initial.insert(initial.end(), edited.begin(), edited.end());

    // The first pass runs 20 adds alone; the second runs 9 adds, 5 removals, 5 edits and 1 passwd,
    // also 20 processes.
    for (const bool withOthers : {false, true}) {
      // The document is written afresh before each pass, so the second pass does not see the first
      // pass's changes.
      WriteItems(file, format, initial);
      // Each input ends with the new master password, which the writers that find the
      // passwd's file need.
      std::vector<Run> runs;
      const std::size_t adds = withOthers ? added.size() : 20;
      for (std::size_t i = 0; i < adds; ++i) {
        const std::string title = withOthers ? added[i] : "New " + std::to_string(i);
        runs.push_back({{"add", file, title}, "pw\npw of " + title + "\nnew pw\n"});
      }
      if (withOthers) {
        for (const std::string& title : removed)
          runs.push_back({{"rm", file, title}, "pw\nnew pw\n"});
        for (const std::string& title : edited) {
          runs.push_back({{"edit", file, title, "--comment", "edited"}, "pw\nnew pw\n"});
        }
        // passwd is the last run, so results.back() is its result.
        runs.push_back({{"passwd", file}, "pw\nnew pw\n"});
      }
      const std::vector<Result> results = KvlAtOnce(runs);

      // The document is reopened with the new password only if passwd reported success.
      const bool passwdDone = withOthers && results.back().rc == 0;
      TPassList list;
      list.MasterPassword = passwdDone ? "new pw" : "pw";
      ASSERT_EQ(list.OpenFile(file), kOpenOk) << name;
      // Returns the first item with the title, or null when none has it.
      auto find = [&list](const std::string& title) -> const TPassItem* {
        for (int i = 1; i <= list.ItemCount(); ++i) {
          if (list.GetItem(i)->Title == title) return list.GetItem(i);
        }
        return nullptr;
      };
      int done = 0, expectedCount = static_cast<int>(initial.size());
      for (std::size_t i = 0; i < runs.size(); ++i) {
        const Result& r = results[i];
        const std::string& command = runs[i].args[0];
        // passwd has no title argument, so it looks up an empty title and is judged by passwdDone
        // alone.
        const std::string& title = command == "passwd" ? "" : runs[i].args[2];
        const std::string what =
            name + " " + command + " " + title + ": rc " + std::to_string(r.rc) + " " + r.err;
        const TPassItem* item = find(title);
        bool changed = false;
        if (command == "add") changed = item != nullptr && item->Password == "pw of " + title;
        if (command == "rm") changed = item == nullptr;
        if (command == "edit") changed = item != nullptr && item->Comment == "edited";
        if (command == "passwd") changed = passwdDone;
        // Each change must be in the document exactly when its run reported 0, so no success is
        // lost and no failure leaks in.
        EXPECT_EQ(changed, r.rc == 0) << what;
        // Besides success, a run may only fail as busy, or as a wrong password once passwd has
        // changed it.
        EXPECT_TRUE(r.rc == 0 || r.rc == kExitBusy || r.rc == kOpenWrongPassword) << what;
        done += r.rc == 0;
        // The expected count follows the successes, e.g. 13 items with 9 adds and 5 removals all
        // done gives 17.
        if (r.rc == 0 && command == "add") ++expectedCount;
        if (r.rc == 0 && command == "rm") --expectedCount;
      }
      for (const std::string& title : kept) EXPECT_NE(find(title), nullptr) << name << title;
      EXPECT_EQ(list.ItemCount(), expectedCount) << name;
      // At least one run must succeed, so the test cannot pass with every writer failing.
      EXPECT_GT(done, 0) << name;
      // The number of successful runs is recorded in the test report for each pass.
      RecordProperty(name + (withOthers ? "_mixed" : "_adds") + "_done", done);
    }
  }
}

// The link holds a relative target inside store; the add's input is the master password, then the
// new item's password.
TEST_F(ProgramTest, ASaveThroughASymbolicLinkKeepsTheLink) {
  fs::create_directories(dir_ / "store");
  WriteItems(PathOf("store/real.kvl"), DocumentFormat::kClassic, {"Bank"});
  fs::create_symlink(fs::path("store") / "real.kvl", dir_ / "link.kvl");
  const Result r = Kvl({"add", PathOf("link.kvl"), "Mail"}, "pw\nm\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  // The save must leave link.kvl a link and write the real file, which then lists both titles.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.kvl"));
  EXPECT_EQ(Kvl({"list", PathOf("store/real.kvl")}, "pw\n").out, "Bank\nMail\n");
  // store must hold only real.kvl afterwards, so the save leaves no other file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "store"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kvl::cli

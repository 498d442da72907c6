// The update check of Korvale.exe under Wine, against a list server of the test's own on
// 127.0.0.1 that the maker's site setting points to.
#include <windows.h>

#include <gtest/gtest.h>
#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <string>
#include <vector>

#include "app/action_table.h"
#include "e2e/driver.h"
#include "settings/registry_store.h"
#include "settings/settings.h"
#include "update/update_ids.h"

namespace kvl::e2e {
namespace {

// What the server answers to the next request: a whole reply, sent in chunks; with gated, every
// chunk after the first waits until the test lets it go.
struct Reply {
  std::string head;
  std::vector<std::string> chunks;
  bool gated = false;
};

Reply Ok(const std::string& body) {
  return {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
              "\r\nConnection: close\r\n\r\n",
          {body}};
}

// A socket bound to a free port of 127.0.0.1, not yet listening (so refusing connections).
SOCKET BoundLoopbackSocket(int& port) {
  SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int size = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
  port = ::ntohs(address.sin_port);
  return socket;
}

// A one-connection-at-a-time HTTP server on 127.0.0.1, on a thread of its own.
class ListServer {
 public:
  ListServer() {
    ::InitializeCriticalSection(&lock_);
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = BoundLoopbackSocket(port_);
    ::listen(listener_, 4);
    gate_ = ::CreateSemaphoreA(nullptr, 0, 1000, nullptr);
    thread_ = ::CreateThread(nullptr, 0, Serve, this, 0, nullptr);
  }
  ~ListServer() {
    stopping_ = true;
    ::closesocket(listener_);
    ::ReleaseSemaphore(gate_, 1000, nullptr);
    ::WaitForSingleObject(thread_, 10000);
    ::CloseHandle(thread_);
    ::CloseHandle(gate_);
    ::DeleteCriticalSection(&lock_);
    ::WSACleanup();
  }

  std::string Site() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Set before the request it answers.
  void Answer(Reply reply) {
    ::EnterCriticalSection(&lock_);
    reply_ = std::move(reply);
    ::LeaveCriticalSection(&lock_);
  }
  void Release(int chunks) { ::ReleaseSemaphore(gate_, chunks, nullptr); }
  int Requests() const { return requests_; }

 private:
  static DWORD WINAPI Serve(void* self) {
    static_cast<ListServer*>(self)->Loop();
    return 0;
  }
  void Loop() {
    while (!stopping_) {
      SOCKET client = ::accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) continue;
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const int got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      ++requests_;
      ::EnterCriticalSection(&lock_);
      const Reply reply = reply_;
      ::LeaveCriticalSection(&lock_);
      bool sent = SendAll(client, reply.head);
      for (std::size_t i = 0; sent && i < reply.chunks.size(); ++i) {
        if (i > 0 && reply.gated) ::WaitForSingleObject(gate_, INFINITE);
        if (stopping_) break;
        sent = SendAll(client, reply.chunks[i]);
      }
      ::shutdown(client, SD_SEND);
      ::closesocket(client);
    }
  }

  // Sends in pieces on a non-blocking socket, waiting at most a few seconds for room: Wine's
  // blocking send of a large buffer to a peer that stopped reading or closed can wait forever,
  // and the next request would then never be answered. False when the peer is gone.
  static bool SendAll(SOCKET client, const std::string& bytes) {
    u_long nonBlocking = 1;
    ::ioctlsocket(client, FIONBIO, &nonBlocking);
    constexpr std::size_t kPiece = 16 * 1024;
    std::size_t done = 0;
    int idle = 0;
    while (done < bytes.size()) {
      const int want = static_cast<int>(std::min(kPiece, bytes.size() - done));
      const int put = ::send(client, bytes.data() + done, want, 0);
      if (put > 0) {
        done += static_cast<std::size_t>(put);
        idle = 0;
        continue;
      }
      if (put == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK || ++idle > 100) return false;
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(client, &writable);
      timeval wait{0, 100 * 1000};
      ::select(0, nullptr, &writable, nullptr, &wait);
    }
    return true;
  }

  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  HANDLE gate_ = nullptr;
  HANDLE thread_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  CRITICAL_SECTION lock_;
  Reply reply_;
};

// The update list files Korvale left in the temporary folder.
int ListFilesLeft() {
  char folder[MAX_PATH + 1] = {};
  ::GetTempPathA(sizeof folder, folder);
  WIN32_FIND_DATAA found;
  const HANDLE search = ::FindFirstFileA((std::string(folder) + "kvu*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do ++count;
  while (::FindNextFileA(search, &found));
  ::FindClose(search);
  return count;
}

const char kList[] =
    "[General]\r\nTotal=6\r\n1=Before\r\n2=On\r\n3=After\r\n4=Dashed\r\n5=Quiet\r\n"
    "[Before]\r\nName=Old tool\r\nDate=20030731\r\n"
    "[On]\r\nName=Same day\r\nDate=20030801\r\n"
    "[After]\r\nName=Korvale 3.1\r\nVersion=3.1\r\nDate=20030802\r\nSize=1.2 MB\r\n"
    "DownUrl=\\\\server\\share\\setup.exe\r\nShowUrl=file:///C:/windows/notepad.exe\r\n"
    "DescNum=2\r\nDesc1=Faster opening.\r\nDesc2=New skins.\r\n"
    "[Dashed]\r\nName=Dashed date\r\nDate=2003-09-01\r\n"
    "[Quiet]\r\nName=Mintor 2.1\r\nVersion=2.1\r\nDate=20040115\r\nSize=300 KB\r\n"
    "DownUrl=C:\\windows\\notepad.exe\r\nShowUrl=javascript:alert(1)\r\nDescNum=0\r\n";

const char kListed[] =
    "Reading informations...Done\r\n"
    "Analysing informations...Done\r\n"
    "\r\n"
    "The following softwares available\r\n"
    "\r\n"
    "Software name: Korvale 3.1\r\n"
    "Version: 3.1\r\n"
    "Release date: 20030802\r\n"
    "File size: 1.2 MB\r\n"
    "Brief:\r\n"
    "Faster opening.\r\n"
    "New skins.\r\n"
    "\r\n"
    "Software name: Mintor 2.1\r\n"
    "Version: 2.1\r\n"
    "Release date: 20040115\r\n"
    "File size: 300 KB\r\n"
    "Brief:\r\n"
    "\r\n"
    "2 softwares total\r\n"
    "Finished";

const char kFailed[] =
    "Reading informations...\r\n"
    "An error occured while reading informations! Please check your internet connection.";

class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override { registry_.DeleteKeyTree(kProgramKey); }
  void TearDown() override {
    korvale_.Kill();
    registry_.DeleteKeyTree(kProgramKey);
  }

  // Starts Korvale with the maker's site at site and opens the update check.
  void Start(const std::string& site) {
    registry_.OpenKey(kPluginsKey, true)->WriteNumber("Count", 0);  // no plug-ins to load
    auto settings = registry_.OpenKey(kSettingsKey, true);
    settings->WriteText("MakerSite", site);
    settings->WriteNumber("ShowWelcome", 0);
    ASSERT_TRUE(korvale_.Start(WindowsPath(KVL_KORVALE_EXE)));
    main_ = WaitForWindow({korvale_.Id(), "TfrmMain", "Korvale", {}});
    ASSERT_NE(main_, nullptr);
    OpenDialog();
  }
  void OpenDialog() {
    ::PostMessageA(main_, WM_COMMAND, static_cast<WPARAM>(CommandOf(Action::Update)), 0);
    dialog_ = WaitForWindow({korvale_.Id(), "#32770", "Check for update", {}});
    ASSERT_NE(dialog_, nullptr);
  }

  std::string Result() { return Text(Child(dialog_, IDC_UPD_RESULT)); }
  std::string Button() { return Text(Child(dialog_, IDC_UPD_CHECK)); }
  void Check() { Click(Child(dialog_, IDC_UPD_CHECK)); }
  // Waits until the result reads expected; the message says what it read last.
  void ExpectResult(const std::string& expected,
                    std::chrono::milliseconds patience = kDefaultWait) {
    EXPECT_TRUE(WaitUntil([&] { return Result() == expected; }, patience)) << Result();
  }
  void ExpectFailedAndReset() {
    // Reading a whole megabyte before giving up takes Wine a while on a busy machine.
    ExpectResult(kFailed, std::chrono::minutes(1));
    EXPECT_EQ(Button(), "&Abort");
    EXPECT_TRUE(WaitUntil([] { return ListFilesLeft() == 0; }));
    Check();
    ExpectResult(std::string(kFailed) + "\r\nAborted by user");
    EXPECT_EQ(Button(), "&Check");
  }
  void Select(int index) {
    ::SendMessageA(Child(dialog_, IDC_UPD_SOFTS), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  std::vector<std::string> Offered() {
    const HWND list = Child(dialog_, IDC_UPD_SOFTS);
    std::vector<std::string> names;
    const auto count = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      // Asked in UTF-16: the box is another process's, and its texts cross as such.
      std::wstring wide(static_cast<std::size_t>(::SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1,
                        L'\0');
      ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide.data()));
      names.emplace_back(wide.begin(),
                         wide.begin() + static_cast<std::ptrdiff_t>(std::wcslen(wide.c_str())));
    }
    return names;
  }

  RegistryStore registry_{HKEY_CURRENT_USER};
  Program korvale_;
  HWND main_ = nullptr;
  HWND dialog_ = nullptr;
};

TEST_F(UpdateTest, ListsNewerEntriesAndHandsOnlyWebAddressesToTheShell) {
  ListServer server;
  server.Answer(Ok(kList));
  Start(server.Site());
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(Button(), "&Check");

  Check();
  ExpectResult(kListed);
  EXPECT_EQ(Button(), "&Check");
  EXPECT_EQ(Offered(), (std::vector<std::string>{"Korvale 3.1", "Mintor 2.1"}));
  EXPECT_TRUE(WaitUntil([] { return ListFilesLeft() == 0; }));

  // Neither a file, a program, a share nor a script address is opened.
  const struct {
    int entry;
    int button;
    const char* address;
  } kRefused[] = {
      {0, IDC_UPD_VIEW, "file:///C:/windows/notepad.exe"},
      {0, IDC_UPD_DOWN, "\\\\server\\share\\setup.exe"},
      {1, IDC_UPD_VIEW, "javascript:alert(1)"},
      {1, IDC_UPD_DOWN, "C:\\windows\\notepad.exe"},
  };
  for (const auto& r : kRefused) {
    SCOPED_TRACE(r.address);
    Select(r.entry);
    Click(Child(dialog_, r.button));
    const auto box = WaitForMessageBox({korvale_.Id(), "#32770", "Warning", {dialog_, main_}});
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, "The address \"" + std::string(r.address) +
                             "\" is not a web address and was not opened.\nOnly addresses that "
                             "begin with http:// or https:// are opened.");
    Answer(*box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }));
  }

  // Copy puts the download address on the clipboard as it stands.
  Select(0);
  Click(Child(dialog_, IDC_UPD_COPY));
  EXPECT_TRUE(WaitUntil([] { return ClipboardText() == "\\\\server\\share\\setup.exe"; }))
      << ClipboardText().value_or("(no text)");

  // A list without a Total offers nothing and still ends with the total line.
  server.Answer(Ok("[General]\r\n1=After\r\n[After]\r\nDate=20991231\r\n"));
  Check();
  ExpectResult(
      "Reading informations...Done\r\nAnalysing informations...Done\r\n\r\n"
      "The following softwares available\r\n\r\n0 softwares total\r\nFinished");
  EXPECT_TRUE(Offered().empty());

  // Answers that are not the list.
  const std::string tooBig(1024 * 1024 + 1, 'x');
  const Reply kBad[] = {
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\n", {"not found"}},
      Ok(tooBig),
      // No length announced: the reading itself stops at the limit.
      {"HTTP/1.0 200 OK\r\n\r\n", {tooBig}},
      {"HTTP/1.1 500 Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", {}},
      // Not followed: it could lead anywhere, to another scheme too.
      {"HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1/update.ini\r\nContent-Length: 0\r\n"
       "Connection: close\r\n\r\n",
       {}},
  };
  for (const Reply& reply : kBad) {
    SCOPED_TRACE(reply.head);
    server.Answer(reply);
    Check();
    ExpectFailedAndReset();
    EXPECT_TRUE(Offered().empty());
  }
  Click(Child(dialog_, IDCANCEL));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog_); }));
}

TEST_F(UpdateTest, ProgressMovesAndAbortStopsTheReading) {
  ListServer server;
  const std::string body(400, ';');
  Reply slow = Ok(body);
  slow.chunks = {body.substr(0, 100), body.substr(100, 100), body.substr(200, 200)};
  slow.gated = true;
  server.Answer(slow);
  Start(server.Site());

  Check();
  EXPECT_TRUE(WaitUntil([&] { return Button() == "&Abort"; }));
  ExpectResult("Reading informations...25%");
  server.Release(1);
  ExpectResult("Reading informations...50%");
  Check();
  ExpectResult("Reading informations...50%\r\nAborted by user");
  EXPECT_EQ(Button(), "&Check");
  server.Release(1);  // the rest comes, and is thrown away
  EXPECT_TRUE(WaitUntil([] { return ListFilesLeft() == 0; }));
  EXPECT_EQ(Result(), "Reading informations...50%\r\nAborted by user");

  // Closed during a reading: the reading stops, and nothing of it reaches the next dialog.
  server.Answer(slow);
  Check();
  ExpectResult("Reading informations...25%");
  Click(Child(dialog_, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog_); }));
  OpenDialog();
  server.Release(2);
  EXPECT_TRUE(WaitUntil([] { return ListFilesLeft() == 0; }));
  server.Answer(Ok(kList));  // a request the next check would make: none comes
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(Button(), "&Check");
  EXPECT_EQ(server.Requests(), 2);
  Click(Child(dialog_, IDCANCEL));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog_); }));
  EXPECT_TRUE(::IsWindow(main_));
}

TEST_F(UpdateTest, ARefusedConnectionIsReported) {
  // A port taken but not listening refuses connections.
  WSADATA data;
  ::WSAStartup(MAKEWORD(2, 2), &data);
  int port = 0;
  SOCKET taken = BoundLoopbackSocket(port);
  Start("http://127.0.0.1:" + std::to_string(port));
  Check();
  ExpectFailedAndReset();
  ::closesocket(taken);
  ::WSACleanup();
}

}  // namespace
}  // namespace kvl::e2e

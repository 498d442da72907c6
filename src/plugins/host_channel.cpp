#include "plugins/host_channel.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/win32/utf16.h"
#include "plugins/host_protocol.h"
#include "plugins/plugin_machine.h"
#include "win/handles.h"

namespace kvl {
namespace {

using plughost::Op;

// The moment by which a call must be over (GetTickCount64); kNever for none.
using Deadline = ULONGLONG;
constexpr Deadline kNever = ~ULONGLONG{0};

Deadline After(DWORD limit) {
  return ::GetTickCount64() + limit;
}

class HostChannel final : public PluginChannel {
 public:
  explicit HostChannel(std::chrono::milliseconds limit) : limit_(limit) {}
  ~HostChannel() override { Stop(); }

  // Starts the helper and has it load path; kNoHelper when the helper does not start.
  LoadOutcome Start(const std::string& hostExe, const std::string& path);

  std::optional<std::string> Name() override {
    std::optional<std::string> answer = Call(Op::kName, {}, After(LimitMs()));
    std::string name;
    if (!answer || !plughost::Reader(*answer).Text(name)) return Fail<std::string>();
    // The helper cuts it too, but whatever sits at the pipe's other end may send any length:
    // the name goes into every rating's details.
    if (name.size() > kPluginTextMax) name.resize(kPluginTextMax);
    return name;
  }
  std::optional<std::int32_t> Init() override { return Number(Op::kInit, {}, After(LimitMs())); }
  std::optional<std::int32_t> Setting(std::uintptr_t parent,
                                      const StillWaiting& stillWaiting) override {
    plughost::Writer w(Op::kSetting);
    w.U64(parent);
    stillWaiting_ = &stillWaiting;
    windowLast_ = ::GetTickCount64();
    std::optional<std::int32_t> result = Number(Op::kSetting, w.Payload().substr(1), kNever);
    stillWaiting_ = nullptr;
    return result;
  }
  std::vector<Rating> Check(const std::vector<std::string>& passwords) override;
  bool Faulted() const override { return faulted_; }

 private:
  DWORD LimitMs() const { return static_cast<DWORD>(limit_.count()); }

  template <typename T>
  std::optional<T> Fail() {
    Kill();
    return std::nullopt;
  }
  std::optional<std::int32_t> Number(Op op, const std::string& arguments, Deadline deadline) {
    std::optional<std::string> answer = Call(op, arguments, deadline);
    std::int32_t value = 0;
    plughost::Reader r(answer ? std::string_view(*answer) : std::string_view());
    if (!answer || !r.I32(value)) return Fail<std::int32_t>();
    return value;
  }

  // Sends a request and reads its answer; the answer's bytes after its op, or nullopt on a fault.
  // The whole exchange must be over by deadline, however the bytes trickle in.
  std::optional<std::string> Call(Op op, const std::string& arguments, Deadline deadline);
  bool Send(const std::string& payload, Deadline deadline);
  // The next frame's payload; nullopt on a fault.
  std::optional<std::string> Receive(Deadline deadline);
  bool Transfer(bool write, char* data, DWORD size, Deadline deadline);
  // Waits for the transfer's event. Messages sent to this thread's windows by other threads are
  // answered meanwhile, so that a plug-in's dialog owned by one of them can be shown.
  bool WaitFor(Deadline deadline);
  // Whether the helper has a window on the screen.
  bool ShowsWindow() const;
  void Kill();
  void Stop();

  std::chrono::milliseconds limit_;
  win::UniqueHandle pipe_;
  win::UniqueHandle process_;
  win::UniqueHandle event_{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  bool faulted_ = false;
  // Set during a call without deadline (chkSetting): asked when it seems hung.
  const StillWaiting* stillWaiting_ = nullptr;
  // When the plug-in last had a window up, or was last asked about, during that call. Kept for
  // the whole call, not per wait: a helper that trickles its answer a byte at a time would
  // otherwise start the clock anew with each byte and never be asked about.
  ULONGLONG windowLast_ = 0;
};

// How often a call without deadline looks for the plug-in's windows.
constexpr DWORD kWindowLook = 250;

bool HostChannel::WaitFor(Deadline deadline) {
  HANDLE event = event_.get();
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    DWORD remaining = INFINITE;
    if (deadline != kNever) {
      if (now >= deadline) return false;
      remaining = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, INFINITE - 1));
    } else if (stillWaiting_ != nullptr) {
      if (ShowsWindow()) {
        windowLast_ = now;
      } else if (now - windowLast_ >= static_cast<ULONGLONG>(limit_.count())) {
        if (!(*stillWaiting_)()) return false;
        windowLast_ = ::GetTickCount64();
      }
      remaining = kWindowLook;
    }
    const DWORD r = ::MsgWaitForMultipleObjects(1, &event, FALSE, remaining, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0) return true;
    if (r == WAIT_TIMEOUT) continue;
    if (r != WAIT_OBJECT_0 + 1) return false;
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// A visible top-level window of process *data.
BOOL CALLBACK FindProcessWindow(HWND window, LPARAM data) {
  auto* process = reinterpret_cast<DWORD*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != *process || !::IsWindowVisible(window)) return TRUE;
  *process = 0;  // found
  return FALSE;
}

bool HostChannel::ShowsWindow() const {
  DWORD process = ::GetProcessId(process_.get());
  if (process == 0) return false;
  ::EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&process));
  return process == 0;
}

bool HostChannel::Transfer(bool write, char* data, DWORD size, Deadline deadline) {
  while (size > 0) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event_.get();
    ::ResetEvent(event_.get());
    DWORD done = 0;
    const BOOL ok = write ? ::WriteFile(pipe_.get(), data, size, &done, &overlapped)
                          : ::ReadFile(pipe_.get(), data, size, &done, &overlapped);
    if (!ok) {
      if (::GetLastError() != ERROR_IO_PENDING) return false;
      if (!WaitFor(deadline)) {
        ::CancelIo(pipe_.get());
        ::GetOverlappedResult(pipe_.get(), &overlapped, &done, TRUE);
        return false;
      }
      if (!::GetOverlappedResult(pipe_.get(), &overlapped, &done, FALSE)) return false;
    }
    if (done == 0) return false;
    data += done;
    size -= done;
  }
  return true;
}

bool HostChannel::Send(const std::string& payload, Deadline deadline) {
  std::string frame = plughost::Frame(payload);
  const bool sent = Transfer(true, frame.data(), static_cast<DWORD>(frame.size()), deadline);
  std::fill(frame.begin(), frame.end(), '\0');  // it may hold passwords
  return sent;
}

std::optional<std::string> HostChannel::Receive(Deadline deadline) {
  char header[4];
  if (!Transfer(false, header, sizeof header, deadline)) return std::nullopt;
  const std::uint32_t size = plughost::FrameLength(header);
  if (size == 0 || size > plughost::kMaxFrame) return std::nullopt;
  std::string payload(size, '\0');
  if (!Transfer(false, payload.data(), size, deadline)) return std::nullopt;
  return payload;
}

std::optional<std::string> HostChannel::Call(Op op, const std::string& arguments,
                                             Deadline deadline) {
  if (faulted_ || !pipe_) return std::nullopt;
  plughost::Writer w(op);
  std::string payload = w.Payload() + arguments;
  if (!Send(payload, deadline)) return std::nullopt;
  std::optional<std::string> answer = Receive(deadline);
  if (!answer || static_cast<Op>((*answer)[0]) != op) return std::nullopt;
  return answer->substr(1);
}

std::vector<Rating> HostChannel::Check(const std::vector<std::string>& passwords) {
  std::vector<Rating> ratings;
  if (faulted_ || !pipe_) return ratings;
  std::string request = plughost::CheckRequest(passwords);
  const bool sent = Send(request, After(LimitMs()));
  std::fill(request.begin(), request.end(), '\0');
  if (!sent) {
    Kill();
    return ratings;
  }
  ratings.reserve(passwords.size());
  do {
    // Each chunk has its own deadline, and holds as many ratings as the helper's chunks do (an
    // empty one only for an empty check): a helper that sends less makes no progress that
    // counts, and could otherwise keep the check going for ever.
    std::optional<std::string> answer = Receive(After(LimitMs()));
    std::optional<std::vector<Rating>> chunk;
    if (answer) chunk = plughost::ReadRatings(*answer);
    const std::size_t due = std::min(plughost::kRatingsPerChunk, passwords.size() - ratings.size());
    if (!chunk || chunk->size() != due) {
      Kill();
      return ratings;
    }
    for (Rating& r : *chunk) ratings.push_back(std::move(r));
    if (passwords.empty()) break;
  } while (ratings.size() < passwords.size());
  return ratings;
}

void HostChannel::Kill() {
  faulted_ = true;
  if (process_) ::TerminateProcess(process_.get(), 1);
  pipe_.reset();
  process_.reset();
}

void HostChannel::Stop() {
  if (!process_) return;
  pipe_.reset();  // the helper reads the end of its input and ends
  if (::WaitForSingleObject(process_.get(), 2000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process_.get(), 1);
  }
  process_.reset();
}

LoadOutcome HostChannel::Start(const std::string& hostExe, const std::string& path) {
  static std::atomic<unsigned> serial{0};
  const std::string name = "\\\\.\\pipe\\korvale-plughost-" +
                           std::to_string(::GetCurrentProcessId()) + "-" +
                           std::to_string(::GetTickCount64()) + "-" + std::to_string(++serial);
  pipe_.reset(::CreateNamedPipeA(
      name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 65536, 65536,
      0, nullptr));
  if (!pipe_) return LoadOutcome::kFaulted;
  // The helper's end: the only handle it inherits, as its standard input and output.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  win::UniqueHandle client(::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &inherit,
                                         OPEN_EXISTING, 0, nullptr));
  if (!client) return LoadOutcome::kFaulted;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = client.get();
  startup.hStdOutput = client.get();
  PROCESS_INFORMATION info{};
  // The program's folder may have any name: through the W function.
  const std::wstring exe = Utf16FromUtf8(hostExe);
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &info)) {
    return LoadOutcome::kNoHelper;
  }
  ::CloseHandle(info.hThread);
  process_.reset(info.hProcess);
  client.reset();  // from now on only the helper holds it: its end closes when it ends

  plughost::Writer w(Op::kLoad);
  w.Text(path);
  const auto loadLimit = std::max(limit_, kPluginLoadLimit);
  std::optional<std::string> answer =
      Call(Op::kLoad, w.Payload().substr(1), After(static_cast<DWORD>(loadLimit.count())));
  std::uint8_t status = 0;
  if (!answer || !plughost::Reader(*answer).U8(status)) {
    Kill();
    return LoadOutcome::kFaulted;
  }
  if (status != static_cast<std::uint8_t>(plughost::LoadStatus::kLoaded)) {
    Stop();
    return LoadOutcome::kInvalid;
  }
  return LoadOutcome::kLoaded;
}

#if defined(_WIN64)
constexpr Processor kOwnProcessor = Processor::kX64;
#else
constexpr Processor kOwnProcessor = Processor::kX86;
#endif

// The processor the library at path is built for; kUnknown when it cannot be read.
Processor LibraryProcessor(const std::string& path) {
  win::UniqueHandle file(::CreateFileW(Utf16FromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return Processor::kUnknown;
  std::string bytes(kPeProbeBytes, '\0');
  DWORD read = 0;
  if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    return Processor::kUnknown;
  }
  bytes.resize(read);
  return PeProcessor(bytes);
}

}  // namespace

std::string HostLoader::HelperFor(const std::string& path) const {
  const std::string name = HelperName(kOwnProcessor, LibraryProcessor(path));
  if (name == HelperName(kOwnProcessor, kOwnProcessor)) return hostExe_;
  return hostExe_.substr(0, hostExe_.find_last_of("\\/") + 1) + name;
}

LoadedPlugin HostLoader::Load(const std::string& path) {
  auto channel = std::make_unique<HostChannel>(limit_);
  LoadedPlugin loaded;
  // A helper that is missing or cannot start (a library of a processor this package has no
  // helper for) is no fault of the plug-in: it stays installed (both packages share one list),
  // only not initialised, and the message names the helper.
  const std::string helper = HelperFor(path);
  loaded.Outcome = channel->Start(helper, path);
  if (loaded.Outcome == LoadOutcome::kLoaded) loaded.Channel = std::move(channel);
  if (loaded.Outcome == LoadOutcome::kNoHelper) {
    loaded.Helper = helper.substr(helper.find_last_of("\\/") + 1);
  }
  return loaded;
}

}  // namespace kvl

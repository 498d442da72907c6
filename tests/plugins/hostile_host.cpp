// A stand-in for PlugHost.exe that speaks the pipe protocol the way a hostile or broken helper
// could. It loads nothing; the file name of the "library" Korvale asks it to load picks what it
// does:
//   trickle      announces a 1000-byte answer to chkName, then sends one byte every 500 ms
//   trickle-setting  the same for chkSetting, and shows no window meanwhile
//   empty-chunks answers a check with a rating chunk holding nothing, every 500 ms, for ever
//   small-chunks answers a check with chunks of one rating, every 500 ms
//   longname     answers chkName with a name of 1 MiB
//   crash-load   ends without answering the load
// Every other call gets a plain answer.
#include <windows.h>

#include <string>

#include "plugins/host_protocol.h"
#include "plugins/pipe_io.h"

namespace {

using kvl::plughost::Op;
using kvl::plughost::ReadAll;
using kvl::plughost::Writer;

constexpr DWORD kPause = 500;

void WriteAll(HANDLE out, const std::string& bytes) {
  if (!kvl::plughost::WriteAll(out, bytes)) ::ExitProcess(0);  // Korvale gave up on us
}

void Send(HANDLE out, const Writer& w) {
  WriteAll(out, kvl::plughost::Frame(w.Payload()));
}

std::string Part(const std::string& path) {
  std::string name = path.substr(path.find_last_of("\\/") + 1);
  return name.substr(0, name.find_last_of('.'));
}

// Announces a 1000-byte answer, then sends one byte of it every kPause, never finishing.
[[noreturn]] void Trickle(HANDLE out) {
  WriteAll(out, kvl::plughost::Frame(std::string(1000, 'N')).substr(0, 4));
  for (;;) {
    WriteAll(out, "N");
    ::Sleep(kPause);
  }
}

void Ratings(HANDLE out, std::uint32_t count) {
  Writer c(Op::kCheck);
  c.U32(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    c.I32(0);
    c.I32(50);
    c.Text("fine");
  }
  Send(out, c);
}

}  // namespace

int main() {
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  std::string part;
  for (;;) {
    char header[4];
    if (!ReadAll(in, header, sizeof header)) return 0;
    std::string request(kvl::plughost::FrameLength(header), '\0');
    if (request.empty() || !ReadAll(in, request.data(), static_cast<DWORD>(request.size()))) {
      return 0;
    }
    kvl::plughost::Reader r(request);
    std::uint8_t op = 0;
    r.U8(op);
    switch (static_cast<Op>(op)) {
      case Op::kLoad: {
        std::string path;
        r.Text(path);
        part = Part(path);
        if (part == "crash-load") ::ExitProcess(3);
        Writer w(Op::kLoad);
        w.U8(static_cast<std::uint8_t>(kvl::plughost::LoadStatus::kLoaded));
        Send(out, w);
        break;
      }
      case Op::kName: {
        if (part == "trickle") Trickle(out);
        Writer w(Op::kName);
        w.Text(part == "longname" ? std::string(1 << 20, 'n') : part);
        Send(out, w);
        break;
      }
      case Op::kCheck: {
        std::uint32_t count = 0;
        r.U32(count);
        if (part == "empty-chunks" || part == "small-chunks") {
          for (std::uint32_t sent = 0;; ++sent) {
            Ratings(out, part == "small-chunks" && sent < count ? 1 : 0);
            ::Sleep(kPause);
          }
        }
        Ratings(out, count);
        break;
      }
      case Op::kSetting:
        if (part == "trickle-setting") Trickle(out);
        [[fallthrough]];
      default: {
        Writer w(static_cast<Op>(op));
        w.I32(0);
        Send(out, w);
      }
    }
  }
}

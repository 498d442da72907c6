// What Korvale and its plug-in helper process (PlugHost.exe) say to each other over their pipe.
// Every message is a frame: a 4-byte little-endian length, then that many bytes, the first of
// which names the call. Korvale sends one request and reads its answer before the next:
//   'L' path          -> 'L' status (LoadStatus)
//   'N'               -> 'N' name
//   'I'               -> 'I' result
//   'S' parent        -> 'S' result
//   'C' n, passwords  -> one or more 'C' frames of ratings, together n of them
// The ratings of a long check come in chunks, so that Korvale sees progress and applies its time
// limit to each chunk rather than to the whole check.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/plugin_channel.h"
#include "plugins/plugin_contract.h"

namespace kvl::plughost {

enum class Op : std::uint8_t {
  kLoad = 'L',
  kName = 'N',
  kInit = 'I',
  kSetting = 'S',
  kCheck = 'C'
};
enum class LoadStatus : std::uint8_t { kLoaded = 0, kNoLibrary = 1, kNotPlugin = 2 };

// No frame is larger: a longer length means the other side is broken.
inline constexpr std::uint32_t kMaxFrame = 1u << 24;
inline constexpr std::size_t kRatingsPerChunk = 256;

class Writer {
 public:
  explicit Writer(Op op) { U8(static_cast<std::uint8_t>(op)); }
  void U8(std::uint8_t v) { bytes_ += static_cast<char>(v); }
  void U32(std::uint32_t v);
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void U64(std::uint64_t v);
  void Text(std::string_view text);
  const std::string& Payload() const { return bytes_; }

 private:
  std::string bytes_;
};

// Reads a payload; every read fails (false) once the payload is too short.
class Reader {
 public:
  explicit Reader(std::string_view payload) : rest_(payload) {}
  bool U8(std::uint8_t& v);
  bool U32(std::uint32_t& v);
  bool I32(std::int32_t& v);
  bool U64(std::uint64_t& v);
  bool Text(std::string& text);
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// A payload with its length in front.
std::string Frame(const std::string& payload);
// The length at the start of a frame (4 bytes).
std::uint32_t FrameLength(const char header[4]);

std::string CheckRequest(const std::vector<std::string>& passwords);
// The ratings of one 'C' answer; nullopt when it is malformed.
std::optional<std::vector<Rating>> ReadRatings(std::string_view payload);

// The helper's side: answers one request with the plug-in's exports, handing each answer frame
// payload to send. loaded: whether a library was loaded (only 'L' is answered before). The
// result is false for a request the helper does not understand.
using LoadFunction = std::function<LoadStatus(const std::string& path)>;
bool Answer(std::string_view request, const PluginExports& exports, const LoadFunction& load,
            const std::function<void(const std::string&)>& send);

}  // namespace kvl::plughost

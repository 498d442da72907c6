#include "plugins/host_protocol.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kvl::plughost {
namespace {

// The plug-in gets room for the contract's 255 characters and the terminator, and more behind
// them, so that one that writes a little too much does not overwrite the helper's own data.
constexpr std::size_t kBufferRoom = 4096;

// The text a plug-in handed back: at most size characters, at most kPluginTextMax, and none past
// the terminator it wrote.
std::string Handed(const char* buffer, std::int32_t size) {
  const auto wanted = static_cast<std::size_t>(
      std::clamp<std::int32_t>(size, 0, static_cast<std::int32_t>(kPluginTextMax)));
  const void* end = std::memchr(buffer, '\0', wanted);
  const std::size_t length =
      end == nullptr ? wanted : static_cast<std::size_t>(static_cast<const char*>(end) - buffer);
  return std::string(buffer, length);
}

}  // namespace

void Writer::U32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Writer::U64(std::uint64_t v) {
  U32(static_cast<std::uint32_t>(v));
  U32(static_cast<std::uint32_t>(v >> 32));
}

void Writer::Text(std::string_view text) {
  U32(static_cast<std::uint32_t>(text.size()));
  bytes_ += text;
}

bool Reader::U8(std::uint8_t& v) {
  if (rest_.empty()) return false;
  v = static_cast<std::uint8_t>(rest_[0]);
  rest_.remove_prefix(1);
  return true;
}

bool Reader::U32(std::uint32_t& v) {
  if (rest_.size() < 4) return false;
  v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<std::uint8_t>(rest_[i])} << (8 * i);
  rest_.remove_prefix(4);
  return true;
}

bool Reader::I32(std::int32_t& v) {
  std::uint32_t u = 0;
  if (!U32(u)) return false;
  v = static_cast<std::int32_t>(u);
  return true;
}

bool Reader::U64(std::uint64_t& v) {
  std::uint32_t low = 0, high = 0;
  if (!U32(low) || !U32(high)) return false;
  v = (std::uint64_t{high} << 32) | low;
  return true;
}

bool Reader::Text(std::string& text) {
  std::uint32_t size = 0;
  if (!U32(size) || rest_.size() < size) return false;
  text.assign(rest_.substr(0, size));
  rest_.remove_prefix(size);
  return true;
}

std::string Frame(const std::string& payload) {
  std::string frame(4, '\0');
  const auto size = static_cast<std::uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return frame + payload;
}

std::uint32_t FrameLength(const char header[4]) {
  std::uint32_t size = 0;
  for (int i = 0; i < 4; ++i)
    size |= std::uint32_t{static_cast<std::uint8_t>(header[i])} << (8 * i);
  return size;
}

std::string CheckRequest(const std::vector<std::string>& passwords) {
  Writer w(Op::kCheck);
  w.U32(static_cast<std::uint32_t>(passwords.size()));
  for (const std::string& p : passwords) w.Text(p);
  return w.Payload();
}

std::optional<std::vector<Rating>> ReadRatings(std::string_view payload) {
  Reader r(payload);
  std::uint8_t op = 0;
  std::uint32_t count = 0;
  if (!r.U8(op) || op != static_cast<std::uint8_t>(Op::kCheck) || !r.U32(count)) {
    return std::nullopt;
  }
  std::vector<Rating> ratings;
  for (std::uint32_t i = 0; i < count; ++i) {
    Rating rating;
    if (!r.I32(rating.Result) || !r.I32(rating.Points) || !r.Text(rating.Details) ||
        rating.Details.size() > kPluginTextMax) {
      return std::nullopt;
    }
    ratings.push_back(std::move(rating));
  }
  if (!r.AtEnd()) return std::nullopt;
  return ratings;
}

bool Answer(std::string_view request, const PluginExports& exports, const LoadFunction& load,
            const std::function<void(const std::string&)>& send) {
  Reader r(request);
  std::uint8_t op = 0;
  if (!r.U8(op)) return false;
  if (op == static_cast<std::uint8_t>(Op::kLoad)) {
    std::string path;
    if (!r.Text(path)) return false;
    Writer w(Op::kLoad);
    w.U8(static_cast<std::uint8_t>(load(path)));
    send(w.Payload());
    return true;
  }
  if (!exports.Complete()) return false;
  Writer w(static_cast<Op>(op));
  std::array<char, kBufferRoom> buffer{};
  switch (static_cast<Op>(op)) {
    case Op::kName: {
      std::int32_t size = static_cast<std::int32_t>(kPluginTextMax);
      exports.Name(buffer.data(), &size);
      w.Text(Handed(buffer.data(), size));
      break;
    }
    case Op::kInit: w.I32(exports.Init()); break;
    case Op::kSetting: {
      std::uint64_t parent = 0;
      if (!r.U64(parent)) return false;
      w.I32(exports.Setting(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))));
      break;
    }
    case Op::kCheck: {
      std::uint32_t count = 0;
      if (!r.U32(count)) return false;
      // One mark variable for the whole check: a plug-in that rates without setting it repeats
      // the mark before, as the contract allows.
      std::int32_t points = 0;
      std::vector<Rating> chunk;
      std::string password;
      for (std::uint32_t i = 0; i < count; ++i) {
        if (!r.Text(password)) return false;
        buffer.fill('\0');
        std::int32_t size = static_cast<std::int32_t>(kPluginTextMax);
        Rating rating;
        rating.Result = exports.Check(password.c_str(), buffer.data(), &size, &points);
        if (rating.Result == 0) {
          rating.Points = points;
          rating.Details = Handed(buffer.data(), size);
        }
        chunk.push_back(std::move(rating));
        if (chunk.size() == kRatingsPerChunk || i + 1 == count) {
          Writer c(Op::kCheck);
          c.U32(static_cast<std::uint32_t>(chunk.size()));
          for (const Rating& done : chunk) {
            c.I32(done.Result);
            c.I32(done.Points);
            c.Text(done.Details);
          }
          send(c.Payload());
          chunk.clear();
        }
      }
      std::fill(password.begin(), password.end(), '\0');
      if (count == 0) {
        Writer c(Op::kCheck);
        c.U32(0);
        send(c.Payload());
      }
      return true;
    }
    default: return false;
  }
  send(w.Payload());
  return true;
}

}  // namespace kvl::plughost

// How Korvale talks to one installed security plug-in. The plug-in library itself runs in a
// helper process (PlugHost.exe), so that a crash, a hang or an ExitProcess inside it ends only
// that process; the channel carries the four calls there and back, one at a time, each with a
// time limit. The rules of the plug-in manager and of the check work against this interface and
// are tested with a fake that faults on demand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvl {

// Texts handed over by a plug-in are cut to this many bytes.
inline constexpr std::size_t kPluginTextMax = 255;

// One answer of chkCheck.
struct Rating {
  std::int32_t Result = 0;  // 0: rated; anything else: no rating
  std::int32_t Points = 0;  // the plug-in's mark; meaningful only when Result is 0
  std::string Details;      // at most kPluginTextMax bytes

  bool operator==(const Rating&) const = default;
};

// Asked while a settings call has gone on for the call limit without a window of the plug-in on
// the screen (again after each further limit): true to go on waiting, false to end the plug-in.
using StillWaiting = std::function<bool()>;

// Every call answers nullopt (or fewer ratings than passwords) once the plug-in has faulted:
// crashed, hung past the time limit or ended its process. A faulted channel stays faulted.
class PluginChannel {
 public:
  virtual ~PluginChannel() = default;
  virtual std::optional<std::string> Name() = 0;
  virtual std::optional<std::int32_t> Init() = 0;
  // parent: the window the plug-in's settings dialog belongs to. The call has no time limit of
  // its own (the user may take long over the dialog), so a plug-in that hangs without showing
  // one is ended only when stillWaiting says so; it then counts as faulted.
  virtual std::optional<std::int32_t> Setting(std::uintptr_t parent,
                                              const StillWaiting& stillWaiting) = 0;
  // chkCheck for each password in turn; the ratings of the passwords handled before a fault.
  virtual std::vector<Rating> Check(const std::vector<std::string>& passwords) = 0;
  virtual bool Faulted() const = 0;
};

enum class LoadOutcome {
  kLoaded,
  kInvalid,   // no such library, or it lacks one of the four exports
  kFaulted,   // the library crashed while loading
  kNoHelper,  // the helper process for the library's processor is missing or cannot start
};

struct LoadedPlugin {
  LoadOutcome Outcome = LoadOutcome::kInvalid;
  std::unique_ptr<PluginChannel> Channel;  // set when loaded
  std::string Helper;                      // for kNoHelper: the helper's file name
};

class PluginLoader {
 public:
  virtual ~PluginLoader() = default;
  virtual LoadedPlugin Load(const std::string& path) = 0;
};

}  // namespace kvl

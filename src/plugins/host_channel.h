// Plug-ins run in helper processes: each loaded plug-in gets its own PlugHost.exe (or, for a
// library of the other processor, the helper beside it built for that one: plugin_machine.h),
// which loads the library by its full path and answers the four calls
// over a pipe. A crash, a hang past the time limit or the end of that process is a fault of that
// plug-in alone; Korvale ends the process and goes on.
#pragma once

#include <chrono>
#include <string>

#include "plugins/plugin_channel.h"

namespace kvl {

// How long one call may take before the plug-in counts as hung: chkName, chkInit, and each chunk
// of a check's ratings. chkSetting shows the plug-in's own dialog and has no limit; after this
// long without a window of the plug-in on the screen the user is asked whether to end it.
inline constexpr std::chrono::milliseconds kPluginCallLimit{5000};
// Loading also starts the helper process, which a busy machine can take seconds over: a slow
// start must not count as the plug-in's fault.
inline constexpr std::chrono::milliseconds kPluginLoadLimit{30000};

class HostLoader final : public PluginLoader {
 public:
  // hostExe: the full path of PlugHost.exe; the helpers for other processors lie beside it.
  explicit HostLoader(std::string hostExe, std::chrono::milliseconds limit = kPluginCallLimit)
      : hostExe_(std::move(hostExe)), limit_(limit) {}
  LoadedPlugin Load(const std::string& path) override;
  // The full path of the helper that runs the library at path.
  std::string HelperFor(const std::string& path) const;

 private:
  std::string hostExe_;
  std::chrono::milliseconds limit_;
};

}  // namespace kvl

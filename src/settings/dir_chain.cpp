#include "settings/dir_chain.h"

#include "settings/path_text.h"

namespace kvl {
namespace {

// The folder above path; a folder right under a drive keeps the drive's "\" (C:\A -> C:\).
std::string ParentFolder(const std::string& path) {
  std::string parent = PathOfFile(path);
  if (parent.size() == 2 && parent[1] == ':') parent += '\\';
  return parent;
}

}  // namespace

int CreateDirChain(const std::string& path, DirectoryOps& ops) {
  const std::string parent = ParentFolder(path);
  int result = kDirCreated;
  if (parent.empty() || parent.size() >= path.size()) {
    // Out of parents (a relative path, the top of a network path, a root itself).
    result = kDirFailed;
  } else if (!ops.DirectoryExists(parent)) {
    result =
        parent.size() == 3 && parent[1] == ':' ? kDirMissingDrive : CreateDirChain(parent, ops);
  }
  if (result == kDirCreated && !ops.CreateDirectory(path)) result = kDirFailed;
  return result;
}

}  // namespace kvl

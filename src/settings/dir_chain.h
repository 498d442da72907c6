// Creating a folder together with its missing parents, over the two file system operations it
// needs, so that the rule runs natively against a fake.
#pragma once

#include <string>

namespace kvl {

class DirectoryOps {
 public:
  virtual ~DirectoryOps() = default;
  virtual bool DirectoryExists(const std::string& path) = 0;
  virtual bool CreateDirectory(const std::string& path) = 0;
};

enum DirChainResult : int {
  kDirCreated = 0,
  kDirFailed = 1,        // creating a folder failed, or the chain ran out of parents
  kDirMissingDrive = 2,  // the chain reached a drive root that does not exist
};

// path: an absolute folder without a trailing "\". Ends for every input.
int CreateDirChain(const std::string& path, DirectoryOps& ops);

}  // namespace kvl

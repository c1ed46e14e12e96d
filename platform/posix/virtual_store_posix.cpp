// POSIX has no file virtualization: no system file has a copy anywhere else.
#include "platform/virtual_store.h"

namespace morvale {

namespace {

class NoVirtualStore : public VirtualStore {
 public:
  std::vector<CopyFolder> CopiesOf(const std::u16string&) override { return {}; }
};

}  // namespace

std::unique_ptr<VirtualStore> CreateVirtualStore() { return std::make_unique<NoVirtualStore>(); }

}  // namespace morvale

// FakeVirtualStore: a virtual store that gives the copy folders it is told, for any folder, and
// records the folders it was asked about.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/virtual_store.h"

namespace morvale::testing {

struct FakeVirtualStore : VirtualStore {
  std::vector<CopyFolder> copies;
  std::vector<std::u16string> asked;

  std::vector<CopyFolder> CopiesOf(const std::u16string& folder) override {
    asked.push_back(folder);
    return copies;
  }

  // A factory for PlatformServices::make_virtual_store over `store`, which must outlive it.
  static std::function<std::unique_ptr<VirtualStore>()> Factory(FakeVirtualStore& store) {
    return [&store]() -> std::unique_ptr<VirtualStore> {
      struct Forwarder : VirtualStore {
        explicit Forwarder(FakeVirtualStore& to) : to_(to) {}
        std::vector<CopyFolder> CopiesOf(const std::u16string& folder) override {
          return to_.CopiesOf(folder);
        }
        FakeVirtualStore& to_;
      };
      return std::make_unique<Forwarder>(store);
    };
  }
};

}  // namespace morvale::testing

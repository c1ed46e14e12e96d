// The process's platform: how to make a file-system object and the virtual store, and where
// message boxes go. The
// program's main sets it up once; objects created without arguments (cShlwVB) take it as their
// default, and tests hand their own to the constructor.
#pragma once

#include <functional>
#include <memory>

#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/virtual_store.h"

namespace morvale {

struct PlatformServices {
  std::function<std::unique_ptr<FileSystem>()> make_file_system;
  MessageBoxes* message_boxes = nullptr;
  // The platform's own unless set; an empty function means no virtual store.
  std::function<std::unique_ptr<VirtualStore>()> make_virtual_store = [] {
    return CreateVirtualStore();
  };
};

// The process's platform. Until SetProcessPlatform is called it makes the real file-system object
// and virtual store and has no message boxes (a box then raises RuntimeError 17).
const PlatformServices& ProcessPlatform();
void SetProcessPlatform(PlatformServices services);

// Shows a box through `services`, or raises RuntimeError 17 when it has none.
int32_t ShowMsgBox(const PlatformServices& services, const std::u16string& prompt, int32_t style,
                   const std::optional<std::u16string>& caption = std::nullopt);

}  // namespace morvale

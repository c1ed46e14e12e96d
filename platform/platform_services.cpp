#include "platform/platform_services.h"

#include "runtime/runtime_error.h"

namespace morvale {

namespace {

PlatformServices& Current() {
  static PlatformServices services{[] { return CreateFileSystem(); }, nullptr};
  return services;
}

}  // namespace

const PlatformServices& ProcessPlatform() { return Current(); }

void SetProcessPlatform(PlatformServices services) {
  if (!services.make_file_system) services.make_file_system = [] { return CreateFileSystem(); };
  Current() = std::move(services);
}

int32_t ShowMsgBox(const PlatformServices& services, const std::u16string& prompt, int32_t style,
                   const std::optional<std::u16string>& caption) {
  if (services.message_boxes == nullptr) throw RuntimeError(kErrCantPerform);
  return services.message_boxes->MsgBox(prompt, style, caption);
}

}  // namespace morvale

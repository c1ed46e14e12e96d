#include "drills/drill_files.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "app/main_form.h"
#include "app/texts.h"
#include "platform/posix/path_mapping.h"
#include "platform/profile_functions.h"
#include "runtime/regexp.h"
#include "runtime/utf.h"
#include "testing/fake_message_boxes.h"
#include "testing/fake_window.h"
#include "testing/sample_system_file.h"

namespace morvale::drills {

namespace fs = std::filesystem;

std::string SystemFileText(size_t size, const TaxKeys& keys) {
  return testing::SampleSystemFile(size, keys.excise, keys.old_excise);
}

TaxKeys ReadTaxKeys(const fs::path& path) {
  const auto read = [&](const char* key) {
    char buffer[64];
    platform::GetPrivateProfileStringA("Unit", key, "", buffer, sizeof(buffer), path.c_str());
    return std::string(buffer);
  };
  return {read("ExciseTax"), read("OldExciseTax")};
}

bool IsEngineTemporaryName(std::string_view name, std::string_view base) {
  // A base too long for the name to fit in 255 bytes is cut, never inside a UTF-8 sequence.
  constexpr size_t kExtra = 1 + std::string_view(".morvale-tmp-XXXXXX").size();
  if (base.size() + kExtra > 255) {
    size_t cut = 255 - kExtra;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base = base.substr(0, cut);
  }
  const std::string prefix = "." + std::string(base) + ".morvale-tmp-";
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  return std::all_of(name.begin() + prefix.size(), name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

bool MatchesSystemFilePattern(std::string_view name) {
  RegExp regex;
  regex.Global(true);
  regex.IgnoreCase(true);
  regex.Pattern(kSystemFilePattern);
  return regex.Test(FromUtf8(name));
}

std::optional<std::vector<std::string>> DiscoveredSystemFiles(const fs::path& app_folder) {
  testing::FakeMessageBoxes boxes;
  testing::FakeWindow window;
  PlatformServices services{[] { return CreateFileSystem(); }, &boxes};
  fMain form(services, window, FromNativePath(app_folder.string()));
  form.Form_Load();
  if (form.Unloaded()) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& name : form.strSystemFiles()) names.push_back(ToUtf8(name));
  std::sort(names.begin(), names.end());
  return names;
}

ChangeRunResult RunChange(const fs::path& app_folder) {
  testing::FakeMessageBoxes boxes;
  testing::FakeWindow window;
  PlatformServices services{[] { return CreateFileSystem(); }, &boxes};
  fMain form(services, window, FromNativePath(app_folder.string()));
  form.Form_Load();
  ChangeRunResult result;
  result.loaded = !form.Unloaded();
  if (!result.loaded) return result;
  for (const auto& name : form.strSystemFiles()) result.listed.push_back(ToUtf8(name));
  boxes.shown.clear();
  boxes.answers = {kMbResultOk};
  form.Command1_Click();
  for (size_t i = 1; i < boxes.shown.size(); ++i) {
    result.boxes.push_back(boxes.shown[i].prompt);
    result.styles.push_back(boxes.shown[i].style);
  }
  result.enabled_after = window.enabled;
  return result;
}

std::u16string ErrorBoxText(int32_t number, std::u16string_view description) {
  return texts::RunErrorPrompt(number, description);
}

size_t OpenDescriptorCount() {
  size_t count = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    ++count;
  }
  return count;
}

}  // namespace morvale::drills

// What the reliability drills share: real-looking system files, the two tax keys read back
// through the engine, the engine's temporary-file name and the system-file pattern, and the count
// of open descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvale::drills {

// The two keys the change run writes, as a file holds them.
struct TaxKeys {
  std::string excise;      // ExciseTax
  std::string old_excise;  // OldExciseTax
  bool operator==(const TaxKeys&) const = default;
};

// A system file of exactly `size` bytes (never less than about 200), testing::SampleSystemFile
// with the two keys set to `keys`: comment lines, sections before and after [Unit], CRLF line
// breaks, Shift_JIS values.
std::string SystemFileText(size_t size, const TaxKeys& keys);

// The two keys as GetPrivateProfileStringA reads them from `path` ("" when missing).
TaxKeys ReadTaxKeys(const std::filesystem::path& path);

// True for a name the engine gives its temporary files when it replaces the file named `base`
// (cut short when the name would pass 255 bytes).
bool IsEngineTemporaryName(std::string_view name, std::string_view base);

// True when `name` matches the program's system-file pattern, tested by RegExp as the pattern
// reads (the drills' own check, apart from IsSystemFileName, the fast test that discovery uses).
bool MatchesSystemFilePattern(std::string_view name);

// The names the start-up discovery lists in `app_folder`/system (nullopt when it ends the program).
std::optional<std::vector<std::string>> DiscoveredSystemFiles(
    const std::filesystem::path& app_folder);

// What one press of the button showed, once the user confirmed.
struct ChangeRunResult {
  bool loaded = false;                // the start-up discovery kept the program running
  std::vector<std::string> listed;    // the system files it listed, in its order
  std::vector<std::u16string> boxes;  // the prompts of the boxes after the confirmation
  std::vector<int32_t> styles;        // and their styles
  bool enabled_after = false;         // the window was enabled again at the end
};

// Starts the program's form on `app_folder` (with `app_folder`/system), presses the button and
// answers OK.
ChangeRunResult RunChange(const std::filesystem::path& app_folder);

// The error box text for error `number` with `description` (texts::RunErrorPrompt).
std::u16string ErrorBoxText(int32_t number, std::u16string_view description);

// The number of descriptors this process has open.
size_t OpenDescriptorCount();

}  // namespace morvale::drills

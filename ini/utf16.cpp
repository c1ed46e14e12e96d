#include "ini/utf16.h"

#include <algorithm>

#include "cp932/codec.h"
#include "cp932/convert.h"

namespace morvale::ini {

namespace {

constexpr size_t kBomSize = 2;

// Code page 932 bytes converted at a time: a long splice (a whole section's list) is never held
// as UTF-16 beside the output it goes into.
constexpr size_t kPiece = size_t{64} << 10;

void AppendUtf16Le(std::string& out, std::string_view ansi) {
  while (!ansi.empty()) {
    // Cut after a whole character, as DecodeCp932 steps: a lead byte takes the next byte with it
    // unless that is NUL.
    size_t cut = 0;
    while (cut < std::min(kPiece, ansi.size())) {
      const bool pair = IsCp932LeadByte(static_cast<unsigned char>(ansi[cut])) &&
                        cut + 1 < ansi.size() && ansi[cut + 1] != '\0';
      cut += pair ? 2 : 1;
    }
    for (const char16_t unit : DecodeCp932(ansi.substr(0, cut))) {
      out.push_back(static_cast<char>(unit & 0xFF));
      out.push_back(static_cast<char>(unit >> 8));
    }
    ansi.remove_prefix(cut);
  }
}

// The UTF-16LE units of a file, read in place from its bytes.
class Utf16View {
 public:
  explicit Utf16View(std::string_view file_bytes)
      : bytes_(file_bytes.substr(kBomSize)), size_(bytes_.size() / 2) {}
  size_t size() const { return size_; }
  char16_t operator[](size_t i) const {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes_[2 * i]) |
                                 (static_cast<unsigned char>(bytes_[2 * i + 1]) << 8));
  }

 private:
  std::string_view bytes_;
  size_t size_;
};

// Walks two texts line by line in step: the code page 932 view and the file's UTF-16 units, whose
// line breaks (CR, LF, CRLF) correspond one to one.
class LineCursor {
 public:
  LineCursor(std::string_view ansi, Utf16View units) : ansi_(ansi), units_(units) {}

  // Moves to the line start `ansi_pos` (or the end of the text); returns the matching unit index,
  // or nullopt when `ansi_pos` is not a line start at or after the cursor.
  std::optional<size_t> UnitAt(size_t ansi_pos) {
    while (a_ < ansi_pos) {
      if (!NextLine()) return std::nullopt;
    }
    if (a_ != ansi_pos) return std::nullopt;
    return u_;
  }

 private:
  bool NextLine() {
    while (a_ < ansi_.size() && ansi_[a_] != '\r' && ansi_[a_] != '\n') ++a_;
    while (u_ < units_.size() && units_[u_] != u'\r' && units_[u_] != u'\n') ++u_;
    if (a_ == ansi_.size()) {
      // The last line: both texts end here, or they do not correspond.
      u_ = units_.size();
      return true;
    }
    if (u_ == units_.size() || (ansi_[a_] == '\r') != (units_[u_] == u'\r')) return false;
    const bool crlf_a = ansi_[a_] == '\r' && a_ + 1 < ansi_.size() && ansi_[a_ + 1] == '\n';
    const bool crlf_u = units_[u_] == u'\r' && u_ + 1 < units_.size() && units_[u_ + 1] == u'\n';
    if (crlf_a != crlf_u) return false;
    a_ += crlf_a ? 2 : 1;
    u_ += crlf_u ? 2 : 1;
    return true;
  }

  std::string_view ansi_;
  Utf16View units_;
  size_t a_ = 0;
  size_t u_ = 0;
};

// Units at the start of a splice that stay as the file holds them, and the length of their code
// page 932 form.
struct Kept {
  size_t units = 0;
  size_t bytes = 0;
};

// The longest run of whole units of the line at `begin` whose code page 932 form starts both the
// bytes the splice removes and the bytes it puts in. A rewritten key line starts with the text
// before its value, and characters in it that code page 932 has no form for (ü, 😀) must stay as
// they are rather than come back as their stand-ins.
Kept KeptUnits(Utf16View units, size_t begin, std::string_view removed, std::string_view added) {
  size_t same = 0;
  while (same < removed.size() && same < added.size() && removed[same] == added[same]) ++same;
  Kept kept;
  while (begin + kept.units < units.size()) {
    const char16_t unit = units[begin + kept.units];
    if (unit == u'\r' || unit == u'\n') break;
    const size_t size = EncodeCp932(std::u16string_view(&unit, 1)).size();
    if (kept.bytes + size > same) break;
    kept.bytes += size;
    ++kept.units;
  }
  // The view was converted as a whole; keep nothing unless the units convert to the same bytes.
  std::u16string run(kept.units, u'\0');
  for (size_t i = 0; i < kept.units; ++i) run[i] = units[begin + i];
  if (EncodeCp932(run) != removed.substr(0, kept.bytes)) return {};
  return kept;
}

}  // namespace

bool IsUtf16File(std::string_view file_bytes) {
  return file_bytes.size() >= kBomSize && file_bytes[0] == '\xFF' && file_bytes[1] == '\xFE';
}

std::optional<std::vector<Utf16Splice>> PlaceInUtf16File(std::string_view file_bytes,
                                                         std::string_view ansi, const Edit& edit) {
  const Utf16View units(file_bytes);
  LineCursor cursor(ansi, units);
  std::vector<Utf16Splice> placed;
  placed.reserve(edit.size());
  for (const auto& splice : edit) {
    const auto begin = cursor.UnitAt(splice.begin);
    if (!begin) return std::nullopt;
    const auto end = cursor.UnitAt(splice.end);
    if (!end) return std::nullopt;
    const std::string_view removed = ansi.substr(splice.begin, splice.end - splice.begin);
    const Kept kept = KeptUnits(units, *begin, removed, splice.bytes);
    placed.push_back({kBomSize + 2 * (*begin + kept.units), kBomSize + 2 * *end, kept.bytes});
  }
  return placed;
}

std::string ApplyPlacedToUtf16File(std::string_view file_bytes, const Edit& edit,
                                   const std::vector<Utf16Splice>& placed) {
  // At most two bytes for each new code page 932 byte: reserved whole, so that the output is
  // never copied as it grows (what is reserved and not written is never touched).
  size_t most = file_bytes.size();
  for (const auto& splice : edit) most += 2 * splice.bytes.size();
  std::string out;
  out.reserve(most);
  size_t pos = 0;  // byte position in file_bytes up to which the file has been copied
  for (size_t i = 0; i < edit.size(); ++i) {
    out.append(file_bytes.substr(pos, placed[i].begin - pos));
    AppendUtf16Le(out, std::string_view(edit[i].bytes).substr(placed[i].kept));
    pos = placed[i].end;
  }
  out.append(file_bytes.substr(pos));
  return out;
}

std::optional<std::string> ApplyToUtf16File(std::string_view file_bytes, std::string_view ansi,
                                            const Edit& edit) {
  const auto placed = PlaceInUtf16File(file_bytes, ansi, edit);
  if (!placed) return std::nullopt;
  return ApplyPlacedToUtf16File(file_bytes, edit, *placed);
}

}  // namespace morvale::ini

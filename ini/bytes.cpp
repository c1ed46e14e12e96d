#include "ini/bytes.h"

namespace morvale::ini {

std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string_view TrimSpaces(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  return text.substr(begin, end - begin);
}

std::string_view TrimTrailingSpaces(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

size_t CutWithoutSplitting(std::string_view text, size_t limit) {
  if (limit >= text.size()) return text.size();
  size_t pos = 0;
  while (pos < limit) {
    const size_t next = pos + CharSize(text, pos);
    if (next > limit) break;
    pos = next;
  }
  return pos;
}

size_t FindChar(std::string_view text, size_t pos, char c) {
  while (pos < text.size()) {
    if (text[pos] == c) return pos;
    pos += CharSize(text, pos);
  }
  return std::string_view::npos;
}

}  // namespace morvale::ini

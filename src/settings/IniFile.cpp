#include "settings/IniFile.h"

#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/Text.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillet {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One line of the file, without its line end.
struct Line {
  std::string_view text;
  std::size_t begin;  // offset of the line in the file
  std::size_t end;    // offset just past its line end
};

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t newline = content.find('\n', pos);
    std::size_t next = newline == std::string_view::npos ? content.size() : newline + 1;
    std::string_view text = content.substr(pos, (newline == std::string_view::npos ? content.size() : newline) - pos);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back({text, pos, next});
    pos = next;
  }
  return lines;
}

std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
  line = Trim(line);
  return !line.empty() && (line.front() == ';' || line.front() == '#');
}

// Where an entry stands in the file, or where its section ends.
struct Location {
  bool sectionFound = false;
  std::optional<std::size_t> entryLine;  // index of the key's line
  std::optional<std::string_view> value;
  std::size_t sectionLastLine = 0;       // last non-blank line of the section
};

Location Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Location found;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = lines[i].text;
    if (std::optional<std::string_view> name = SectionName(text)) {
      if (found.sectionFound && inSection) return found;  // the first section of the name serves
      inSection = EqualIgnoringAsciiCase(*name, Trim(section));
      if (inSection) {
        found.sectionFound = true;
        found.sectionLastLine = i;
      }
      continue;
    }
    if (!inSection) continue;
    if (!Trim(text).empty()) found.sectionLastLine = i;
    if (IsComment(text)) continue;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    if (!EqualIgnoringAsciiCase(Trim(text.substr(0, equals)), Trim(key))) continue;
    found.entryLine = i;
    found.value = Trim(text.substr(equals + 1));
    return found;
  }
  return found;
}

// The whole content of the file at path, or nothing when there is none to
// read: unreadable is set when the file exists but cannot be read whole (no
// right to read it, not a regular file, a read error), left alone when it is
// missing. Never blocks on a pipe or a device.
std::optional<std::string> ReadWholeFile(const std::string& path, bool& unreadable) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) unreadable = true;
    return std::nullopt;
  }
  std::string content;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  while (ok) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    else content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (!ok) {
    unreadable = true;
    return std::nullopt;
  }
  return content;
}

// A value is one line: a line break inside it would start a new entry.
std::string OneLine(std::string_view value) {
  std::string text(value);
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// What text needs so that its last line is ended and the next one starts on
// a line of its own: nothing after a line feed, the line feed alone after a
// lone carriage return (which ends no line), else a whole line end.
std::string_view LineEndAfter(std::string_view text, std::string_view eol) {
  if (text.ends_with('\n')) return {};
  if (text.ends_with('\r')) return "\n";
  return eol;
}

// Writes content to path through a temporary file renamed over it; a file
// without any write bit is refused, also to a privileged user.
void ReplaceFile(const std::string& path, const std::string& content) {
  AtomicFile file(path);
  file.Write(content);
  if (!file.Ok() || !file.Commit()) throw Error("Unable to write to " + path);
}

}  // namespace

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  bool unreadable = false;
  const std::optional<std::string> content = ReadWholeFile(path_, unreadable);
  if (!content) return std::string(defaultValue);
  const Location at = Find(SplitLines(*content), section, key);
  if (!at.value) return std::string(defaultValue);
  return std::string(at.value->substr(0, kIniValueLimit));
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const {
  bool unreadable = false;
  const std::string content = ReadWholeFile(path_, unreadable).value_or(std::string());
  // Replacing a file that could not be read whole would lose its other entries.
  if (unreadable) throw Error("Unable to write to " + path_);
  const std::vector<Line> lines = SplitLines(content);
  const std::string eol = content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  const std::string entry = std::string(Trim(key)) + "=" + OneLine(value);
  const Location at = Find(lines, section, key);

  std::string updated;
  updated.reserve(content.size() + entry.size() + section.size() + 8);
  if (at.entryLine) {
    const Line& line = lines[*at.entryLine];
    const std::string_view lineEnd = std::string_view(content).substr(line.begin + line.text.size(), line.end - line.begin - line.text.size());
    updated.append(content, 0, line.begin);
    updated += entry;
    updated += lineEnd.empty() ? std::string_view() : lineEnd;
    updated.append(content, line.end);
  } else if (at.sectionFound) {
    const Line& last = lines[at.sectionLastLine];
    updated.append(content, 0, last.end);
    updated += LineEndAfter(updated, eol);
    updated += entry + eol;
    updated.append(content, last.end);
  } else {
    updated = content;
    if (!updated.empty()) updated += LineEndAfter(updated, eol);
    if (!updated.empty()) updated += eol;
    updated += "[" + std::string(Trim(section)) + "]" + eol + entry + eol;
  }
  ReplaceFile(path_, updated);
}

std::int32_t ParseIniInteger(std::string_view text, std::int32_t defaultValue) {
  std::string value(text);
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) value.replace(0, 2, "$");
  std::string_view rest(value);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (rest.empty()) return defaultValue;
  if (rest.front() == '$') {
    rest.remove_prefix(1);
    if (rest.empty()) return defaultValue;
    std::uint64_t number = 0;
    for (char c : rest) {
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return defaultValue;
      number = number * 16 + static_cast<std::uint64_t>(digit);
      if (number > 0xFFFFFFFFull) return defaultValue;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
  }
  bool negative = false;
  if (rest.front() == '+' || rest.front() == '-') {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return defaultValue;
  std::int64_t magnitude = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return defaultValue;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 2147483647) return defaultValue;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const {
  return ParseIniInteger(ReadString(section, key, ""), defaultValue);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) const {
  WriteString(section, key, std::to_string(value));
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) const {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace quillet

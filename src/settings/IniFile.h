// An INI file of sections and "key=value" entries, read and written one entry
// at a time. Every call goes to the file: nothing is cached between calls.
//
// Reading follows the INI text rules of common/IniText.h (the ones the alias
// file is read by too): names match without regard to ASCII case, blanks
// around names and values are dropped, ";" and "#" start comment lines, a
// leading UTF-8 byte-order mark is skipped. A value reads back as at most
// 1,023 characters; a missing or unreadable file, section or key gives the
// default.
//
// Writing: replaces the entry's value, or adds the key at the end of its
// section, or adds the section at the end of the file; every other line stays
// as it was. The new content goes to a temporary file in the same directory
// that is then renamed over the file, so a failed write leaves the old file
// whole. A refused write throws Error "Unable to write to <path>: <reason>",
// the reason in the system's words: a file or
// directory the system will not let us write, a full disk, a file without
// any write bit, and a file that exists but cannot be read whole, whose
// other entries the write would lose. A symbolic link is written through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// One entry to write: its section, key and value as text.
struct IniWrite {
  std::string section;
  std::string key;
  std::string value;
};

class IniFile {
 public:
  explicit IniFile(std::string path) : path_(std::move(path)) {}
  // makeFolder: a write first makes the file's directory, and any missing
  // one above it, when it is missing (each readable by the user alone).
  IniFile(std::string path, bool makeFolder) : path_(std::move(path)), makeFolder_(makeFolder) {}
  virtual ~IniFile() = default;

  const std::string& FileName() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  void WriteString(std::string_view section, std::string_view key, std::string_view value) const;

  // Writes every entry, in order, as WriteString would, in one rewrite of
  // the file: all of them are in the file, or (the error thrown) none.
  void WriteStrings(const std::vector<IniWrite>& entries) const;

  // Decimal with an optional sign, or "$"/"0x" hexadecimal read as a 32-bit
  // pattern; anything else gives the default.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value) const;

  // An integer that is not 0 is true; text that is no integer gives the default.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  void WriteBool(std::string_view section, std::string_view key, bool value) const;

 private:
  std::string path_;
  bool makeFolder_ = false;
};

// The integer reading rule on its own: the value of text, or defaultValue.
std::int32_t ParseIniInteger(std::string_view text, std::int32_t defaultValue);

// The longest value a read returns.
inline constexpr std::size_t kIniValueLimit = 1023;

}  // namespace quillet

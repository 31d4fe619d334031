#include "cli/ScriptFiles.h"

#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/Text.h"
#include "engine/TableEntry.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

namespace quillet {
namespace {

// Longest file name written, in bytes: the usual limit of 255 less room for
// the tail of the temporary file a replacement goes through.
constexpr std::size_t kMaxFileName = 240;
constexpr std::string_view kExtension = ".sql";

std::string SafeBase(std::string_view shortName) {
  if (shortName.empty()) return "_";
  std::string base(shortName);
  for (char& c : base)
    if (c == '/' || c == '\0') c = '_';
  if (base[0] == '.') base[0] = '_';  // no hidden file, no "." or ".."
  return base;
}

// base + suffix + ".sql", base cut short where the whole would be too long;
// never inside a UTF-8 sequence.
std::string Fit(const std::string& base, const std::string& suffix) {
  std::size_t keep = std::min(base.size(), kMaxFileName - suffix.size() - kExtension.size());
  while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  return base.substr(0, keep) + suffix + std::string(kExtension);
}

std::string Folded(std::string name) {
  for (char& c : name) c = UpperAscii(c);
  return name;
}

}  // namespace

std::vector<std::string> ScriptFileNames(const std::vector<std::string>& entries) {
  std::vector<std::string> names;
  std::set<std::string> taken;  // ASCII upper case
  for (const std::string& entry : entries) {
    const std::string base = SafeBase(ParseTableEntry(entry).table);
    std::string name = Fit(base, "");
    for (int n = 2; !taken.insert(Folded(name)).second; ++n) name = Fit(base, "_" + std::to_string(n));
    names.push_back(std::move(name));
  }
  return names;
}

ScriptDirectory::ScriptDirectory(std::string directory, const std::vector<std::string>& entries,
                                 std::vector<ProtectedFile> protectedFiles)
    : directory_(std::move(directory)), names_(ScriptFileNames(entries)), protected_(std::move(protectedFiles)) {
  std::error_code made, checked;
  std::filesystem::create_directories(directory_, made);
  if (!std::filesystem::is_directory(directory_, checked)) {
    const std::error_code& why = made ? made : checked;
    throw Error("Cannot create directory " + directory_ + ": " +
                (why ? why.message() : std::string(std::strerror(ENOTDIR))));
  }
}

void ScriptDirectory::Write(std::string_view block) {
  const std::string path = (std::filesystem::path(directory_) / names_.at(next_++)).string();
  if (block.empty()) return;
  RefuseProtectedTarget(path, protected_);
  AtomicFile file(path);
  if (!file.Ok()) throw Error("Cannot create file " + path + ": " + file.Reason());
  file.Write(block);
  if (!file.Commit()) throw Error("Unable to write to " + path + ": " + file.Reason());
}

}  // namespace quillet

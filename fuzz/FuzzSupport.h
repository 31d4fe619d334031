// What every fuzz target shares: a reader that turns the input bytes into
// values, the check that stops on a broken property, and a scratch folder.
// Header-only, so that the libFuzzer build and the replay build compile the
// same target source unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace quillet::fuzz {

// Reports a broken property and aborts, which both libFuzzer and the replay
// runner treat as a failure. The detail is printed with escapes so that
// control bytes in it stay visible.
[[noreturn]] inline void Fail(const char* property, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz property violated: %s\n", property);
  if (!detail.empty()) {
    std::string shown;
    for (char c : detail) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte < 0x7f && c != '\\') {
        shown += c;
      } else {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        shown += escaped;
      }
    }
    std::fprintf(stderr, "  detail: %s\n", shown.c_str());
  }
  std::abort();
}

inline void Check(bool holds, const char* property, std::string_view detail = {}) {
  if (!holds) Fail(property, detail);
}

// Takes values from the front of the input; once it is used up every value
// is zero or empty, so that any input gives a complete test case.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Empty() const { return pos_ >= size_; }
  std::size_t Remaining() const { return size_ - pos_; }

  std::uint8_t Byte() { return Empty() ? 0 : data_[pos_++]; }
  bool Bool() { return (Byte() & 1) != 0; }

  std::uint16_t U16() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  std::uint32_t U32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return value;
  }
  std::uint64_t U64() { return U32() | (static_cast<std::uint64_t>(U32()) << 32); }

  // A value in 0 .. count-1 (count > 0).
  std::size_t Pick(std::size_t count) { return Byte() % count; }

  // A string of the length the next byte gives, cut to maxLength.
  std::string String(std::size_t maxLength) {
    std::size_t length = Byte();
    if (length > maxLength) length = length % (maxLength + 1);
    return Bytes(length);
  }

  std::string Bytes(std::size_t length) {
    if (length > Remaining()) length = Remaining();
    std::string text(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
    return text;
  }

  std::string Rest() { return Bytes(Remaining()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A folder of this process for files the targets write, made on first use
// in memory-backed storage where there is one, and removed at exit with
// whatever the last input left in it.
inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = base && *base ? base : (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    pattern += "/quillet-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) Fail("cannot make a scratch folder", pattern);
    static std::string made = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return pattern;
  }();
  return folder;
}

}  // namespace quillet::fuzz

// Runs a fuzz target on every file of its corpus, without libFuzzer, so that
// the corpus serves as a regression test in any build. Arguments are files
// or folders (a folder's files are run in name order). A broken property
// aborts; a run that finds no input at all fails, so that a missing corpus
// cannot pass unnoticed.
#include "FuzzSupport.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace {

// The input being run, named on the way out when it aborts or crashes.
std::string current;

extern "C" void NameInputAndDie(int signal) {
  // Only write() here: nothing else is safe in a signal handler.
  constexpr std::string_view prefix = "replay failed on input ";
  bool written = ::write(2, prefix.data(), prefix.size()) >= 0;
  written = ::write(2, current.data(), current.size()) >= 0 && written;
  written = ::write(2, "\n", 1) >= 0 && written;
  (void)written;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else if (std::filesystem::is_regular_file(path)) {
      inputs.push_back(path);
    } else {
      std::cerr << argv[i] << ": no such file or folder\n";
      return 1;
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::cerr << "usage: " << argv[0] << " CORPUS-FOLDER-OR-FILE...  (no input found)\n";
    return 1;
  }
  for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, NameInputAndDie);
  for (const std::filesystem::path& path : inputs) {
    current = path.string();
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    // An empty vector's data() may be null; the targets get a valid pointer.
    static const std::uint8_t nothing = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &nothing : bytes.data(), bytes.size());
  }
  std::cout << inputs.size() << " inputs passed\n";
  return 0;
}

/*
 * Runs WipeSwitchValues over argument lists laid out as main receives them, then reads the same
 * memory back. Each byte of a value after the switch letter becomes an x, so lengths stay:
 * -Psecret turns into -Pxxxxxx. The letter's case counts, a bare -P leaves the argument after it
 * alone, and the flag decides whether arguments behind a lone -- are wiped too.
 */
#include "common/SwitchWiping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

TEST(SwitchWiping, OnlyTheValuesOfTheNamedSwitchAreOverwritten) {
  const struct {
    std::vector<std::string> arguments;  // after the program's name
    bool stopAtDoubleDash;
    std::vector<std::string> after;
  } cases[] = {
      {{"-Asales", "-Usa", "-Psecret"}, true, {"-Asales", "-Usa", "-Pxxxxxx"}},
      {{"-Pa", "-P", "-Pb c"}, true, {"-Px", "-P", "-Pxxx"}},
      {{"-psecret", "x-Psecret", "--Psecret", "P"}, true, {"-psecret", "x-Psecret", "--Psecret", "P"}},
      {{"-Pone", "--", "-Ptable"}, true, {"-Pxxx", "--", "-Ptable"}},
      {{"-Pone", "--", "-Ptwo"}, false, {"-Pxxx", "--", "-Pxxx"}},
      {{"-Pfirst", "-Psecond"}, false, {"-Pxxxxx", "-Pxxxxxx"}},
      {{}, true, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> storage = {"program"};
    storage.insert(storage.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : storage) argv.push_back(argument.data());
    argv.push_back(nullptr);
    WipeSwitchValues(static_cast<int>(storage.size()), argv.data(), 'P', c.stopAtDoubleDash);
    std::vector<std::string> after(storage.begin() + 1, storage.end());
    // Assigning from c_str() cuts the string at its first zero byte, so a value shortened in place
    // would fail the comparison.
    for (std::string& argument : after) argument = argument.c_str();  // as the bytes now read
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(storage.front(), "program");
  }
}

}  // namespace
}  // namespace quillet

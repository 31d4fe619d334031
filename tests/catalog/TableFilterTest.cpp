#include "catalog/TableFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

struct FilterCase {
  std::string entry;
  std::string filter;
  bool matches;
};

TEST(TableFilter, PlainTextMatchesEntriesContainingItWhateverTheAsciiCase) {
  const FilterCase cases[] = {
      {"dbo.Customer", "", true},
      {"", "", true},
      {"", "a", false},
      {"dbo.Customer", "cust", true},
      {"dbo.Customer", "CUSTOMER", true},
      {"dbo.Customer", "dbo.customer", true},
      {"dbo.Customer", "o.C", true},
      {"dbo.Customer", "mer", true},
      {"dbo.Customer", "Customers", false},
      {"dbo.Customer", "Cust omer", false},
      {"Order Lines", "r l", true},
      {"a[1]", "[1]", true},
      {"a%b", "%", true},
      // Bytes that are no UTF-8 compare exactly.
      {"dbo.\xC4pfel", "\xC4PF", true},
      {"dbo.\xC4pfel", "\xE4pf", false},
      // Letter case is ignored in every script Unicode folds.
      {"dbo.\xC3\x84pfel", "\xC3\x84", true},
      {"dbo.\xC3\x84pfel", "\xC3\xA4PF", true},
      {"\xD0\x9A\xD0\xBB\xD0\xB8\xD0\xB5\xD0\xBD\xD1\x82", "\xD0\xBA\xD0\x9B\xD0\x98", true},  // Клиент / кЛИ
      {"\xCE\xA3\xCE\x99\xCE\x9C", "\xCF\x83\xCE\xB9", true},                              // ΣΙΜ / σι
  };
  for (const FilterCase& c : cases)
    EXPECT_EQ(MatchesTableFilter(c.entry, c.filter), c.matches) << "'" << c.entry << "' / '" << c.filter << "'";
}

TEST(TableFilter, StarOrQuestionMarkMakesAWildcardPatternOverTheWholeEntry) {
  const FilterCase cases[] = {
      {"dbo.Customer", "*", true},
      {"", "*", true},
      {"", "?", false},
      {"dbo.Customer", "cust*", false},  // anchored at both ends
      {"dbo.Customer", "*cust*", true},
      {"dbo.Customer", "DBO.*", true},
      {"dbo.Customer", "*.customer", true},
      {"dbo.Customer", "*.custome", false},
      {"dbo.Customer", "dbo.Customer?", false},
      {"dbo.Customer", "dbo.C?stomer", true},
      {"dbo.Customer", "???.*", true},
      {"dbo.Customer", "????.*", false},
      {"dbo.Customer", "*o*o*", true},
      {"dbo.Customer", "*o*o*o*", false},
      {"aaa", "a*a*a", true},
      {"aa", "a*a*a", false},
      {"mississippi", "*sip*", true},
      // "?" is one character, however many bytes it takes.
      {"\xE9\xA1\xA7\xE5\xAE\xA2", "??", true},                                    // 顧客
      {"\xE9\xA1\xA7\xE5\xAE\xA2", "??????", false},
      {"\xD0\x9A\xD0\xBB\xD0\xB8\xD0\xB5\xD0\xBD\xD1\x82", "??????", true},  // Клиент
      {"\xD0\x9A\xD0\xBB\xD0\xB8\xD0\xB5\xD0\xBD\xD1\x82", "\xD0\xBA*", true},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*ppx", false},
      {"abc", "**a**b**c**", true},
      {"t000123", "t000?2?", true},
      {"t000123", "T0001*", true},
      // "?" is one character, of two bytes here; a byte that is no UTF-8 is
      // one of its own.
      {"\xC3\x84", "?", true},
      {"\xC3\x84", "??", false},
      {"\xC4\xC4", "??", true},
  };
  for (const FilterCase& c : cases)
    EXPECT_EQ(MatchesTableFilter(c.entry, c.filter), c.matches) << "'" << c.entry << "' / '" << c.filter << "'";
}

TEST(TableFilter, LongEntriesAndPatternsStayWithinReach) {
  // Many stars over a long entry that almost matches: the backtracking must
  // not explode (each star resumes only forward).
  const std::string entry(5000, 'a');
  std::string pattern;
  for (int i = 0; i < 50; ++i) pattern += "*a";
  EXPECT_FALSE(MatchesTableFilter(entry, pattern + "b"));
  EXPECT_TRUE(MatchesTableFilter(entry, pattern));
  EXPECT_TRUE(MatchesTableFilter(entry + "b", pattern + "b"));
}

}  // namespace
}  // namespace quillet

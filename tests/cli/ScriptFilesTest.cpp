/*
 * Gives ScriptFileNames lists of table entries and compares the complete list of file names
 * returned, so dropped owners, replaced characters, numbered clashes and shortened names are
 * checked along with their order.
 */
#include "cli/ScriptFiles.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(ScriptFileNames, ShortNamesMadeSafeAndUnique) {
  const std::string euro = "\xe2\x82\xac";  // three bytes in UTF-8
  std::string euros;
  for (int i = 0; i < 100; ++i) euros += euro;
  // 78 characters of three bytes make 234, or 238 with ".sql"; a 79th would make 241, past the 240
  // bytes the long ASCII names reach.
  std::string euros78;
  for (int i = 0; i < 78; ++i) euros78 += euro;

  struct Case {
    const char* what;
    std::vector<std::string> entries;
    // One name for each entry, in the same order, since earlier entries claim names first: a/b
    // takes a_b, A_B then becomes A_B_2, and a_b_2, equal to that but for case, becomes a_b_2_2.
    std::vector<std::string> names;
  } cases[] = {
      {"plain", {"dbo.Customer", "Orders", "a.b.c"}, {"Customer.sql", "Orders.sql", "b.c.sql"}},
      {"letter case", {"dbo.Customer", "sales.customer", "CUSTOMER", "x.Customer"},
       {"Customer.sql", "customer_2.sql", "CUSTOMER_3.sql", "Customer_4.sql"}},
      {"unsafe", {"a/b", "dbo..hidden", "dbo...", "dbo..", std::string("x\0y", 3), "dbo./"},
       {"a_b.sql", "_hidden.sql", "_..sql", "_.sql", "x_y.sql", "__2.sql"}},
      // Everything up to the first "." is the owner.
      {"owner only", {".hidden", "..x", "."}, {"hidden.sql", "_x.sql", "_.sql"}},
      {"empty", {"dbo.", "", "dbo._"}, {"_.sql", "__2.sql", "__3.sql"}},
      {"a made name meets a real one", {"a/b", "A_B", "a_b_2"}, {"a_b.sql", "A_B_2.sql", "a_b_2_2.sql"}},
      {"unsafe names collide", {"x/y", "x_y", "x\\y"}, {"x_y.sql", "x_y_2.sql", "x\\y.sql"}},
      {"only ASCII letters fold", {"\xc3\xa9", "\xc3\x89"}, {"\xc3\xa9.sql", "\xc3\x89.sql"}},
      {"long", {std::string(300, 'x'), std::string(299, 'x') + "y"},
       {std::string(236, 'x') + ".sql", std::string(234, 'x') + "_2.sql"}},
      {"long, cut between characters", {"dbo." + euros}, {euros78 + ".sql"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ScriptFileNames(c.entries), c.names);
  }
}

}  // namespace
}  // namespace quillet

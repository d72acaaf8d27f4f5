/*
 * Checks that the key table agrees with the enum, with itself and with the help drawn from it. The
 * code under test relies on these rules without checking them at run time, so a key added in one
 * place and forgotten in another shows up here.
 */
#include "planetview/live_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "planetview/live_help.h"

namespace {

TEST(KeyTableTest, EveryKeyHasOneRowAndOneName) {
  std::set<LiveKey> keys;
  std::set<std::string> names;
  for (const LiveKeyRow& row : live_keys()) {
    EXPECT_TRUE(keys.insert(row.key).second) << row.name;
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    // Comparing addresses proves that the lookup returns the table's own row and not a copy or a
    // twin.
    EXPECT_EQ(&live_key_row(row.key), &row) << row.name;
  }
  // With duplicates ruled out above, an equal count means no key lacks a row, which live_key_row
  // depends on.
  EXPECT_EQ(keys.size(), static_cast<size_t>(kLiveKeyCount));
  EXPECT_STREQ(live_key_names(), "left right up down plus minus pageup pagedown space period comma s p q h");
}

// A window key or a page key that pressed two keys of live would press
// whichever row came first.
TEST(KeyTableTest, NoWindowOrPageKeyPressesTwoKeys) {
  std::map<std::string, LiveKey> window, page;
  for (const LiveKeyRow& row : live_keys()) {
    // Only the window is held to this; the quit row has no page key.
    EXPECT_TRUE(row.window_keys[0]) << row.name << " has no key in the window";
    for (const char* name : row.window_keys) {
      if (name) {
        EXPECT_TRUE(window.emplace(name, row.key).second) << name;
      }
    }
    for (const char* name : row.page_keys) {
      if (name) {
        EXPECT_TRUE(page.emplace(name, row.key).second) << name;
      }
    }
  }
  EXPECT_EQ(page.count("q"), 0u) << "the page has no window to close";
  EXPECT_EQ(page.at(" "), LiveKey::kSpace);
  EXPECT_EQ(window.at("Keypad +"), LiveKey::kPlus);
}

TEST(KeyTableTest, TheHelpHoldsEachHelpLineInTheTablesOrder) {
  const std::vector<std::string>& lines = live_help_lines();
  // The first two lines come before the keys' own.
  size_t line = 2;
  for (const LiveKeyRow& row : live_keys()) {
    if (!row.help)
      continue;
    // An assertion, not an expectation, so that a help that is too short stops the test before the
    // index runs past its end.
    ASSERT_LT(line, lines.size());
    EXPECT_EQ(lines[line++], row.help);
  }
  // Catches lines left over that no row accounts for.
  EXPECT_EQ(line, lines.size());
  EXPECT_EQ(lines.back(), "q Esc       quit");
}

TEST(KeyTableTest, EffectsHaveTheirNames) {
  EXPECT_STREQ(live_effect_name(LiveEffect::kNone), "none");
  EXPECT_STREQ(live_effect_name(LiveEffect::kSave), "save");
  EXPECT_STREQ(live_effect_name(LiveEffect::kPicture), "picture");
  EXPECT_STREQ(live_effect_name(LiveEffect::kQuit), "quit");
}

}  // namespace

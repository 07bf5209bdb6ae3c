// The in-memory INI file where its compact storage has edges of its own: the
// hash index growing, values rewritten in their place, files read a piece at
// a time.
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillon {
namespace {

std::string flip_case(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return s;
}

TEST(ProfileFileStorage, EveryKeyIsFoundAcrossIndexGrowthInAnyCase) {
  // Sections and keys are added in an interleaved order, so every index grows
  // many times while others are in use; each earlier name must still be found.
  ProfileFile f;
  std::vector<std::string> expected(40);
  for (int i = 0; i < 20000; ++i) {
    const int sec = i % 40;
    const std::string name = "Sec" + std::to_string(sec);
    const std::string key = "Key_" + std::to_string(i);
    const std::string spelling = i % 2 ? name : flip_case(name);
    if (i < 40) expected[static_cast<std::size_t>(sec)] = "[" + spelling + "]\n";
    f.set(spelling, key, std::to_string(i * 7));
    expected[static_cast<std::size_t>(sec)] += key + "=" + std::to_string(i * 7) + "\n";
  }
  EXPECT_EQ(f.section_count(), 40u);
  for (int i = 0; i < 20000; i += 7) {
    const std::string name = flip_case("sec" + std::to_string(i % 40));
    ASSERT_EQ(f.get(name, flip_case("key_" + std::to_string(i)), "$"), std::to_string(i * 7)) << i;
  }
  EXPECT_FALSE(f.has("sec0", "key_1"));  // key_1 is in sec1
  EXPECT_FALSE(f.has("sec40", "key_0"));
  std::string all;
  for (const std::string& s : expected) all += s;
  EXPECT_TRUE(f.serialize() == all);
  EXPECT_EQ(f.keys("SEC3").size(), 500u);
  EXPECT_EQ(f.keys("SEC3").front(), "Key_3");
}

TEST(ProfileFileStorage, NamesDifferingOnlyInLetterCaseAreOneAndOtherBytesAreNot) {
  ProfileFile f;
  f.set("Menu", "Vobu_SA", "1");
  f.set("MENU", "VOBU_sa", "2");  // the same key: the first spelling stays, the value is new
  f.set("menu", "vobu[sa", "3");  // '[' and '{' differ only in the bit that folds letters
  f.set("menu", "vobu{sa", "4");
  f.set("menu", "caf\xc9", "5");  // bytes beyond ASCII are compared as they are
  f.set("menu", "caf\xe9", "6");
  EXPECT_EQ(f.serialize(), "[Menu]\nVobu_SA=2\nvobu[sa=3\nvobu{sa=4\ncaf\xc9=5\ncaf\xe9=6\n");
  EXPECT_EQ(f.get("mEnU", "vObU_Sa", "$"), "2");
  EXPECT_EQ(f.get("menu", "vobu{sa", "$"), "4");
  EXPECT_EQ(f.get("menu", "CAF\xe9", "$"), "6");

  // Read back, repeats (in either case) keep their place and the first is the one found,
  // also after the section's index has grown past them.
  ProfileFile p;
  std::string text = "[A]\nk=first\nK=second\n[a]\nk=third\n";
  for (int i = 0; i < 100; ++i) text += "x" + std::to_string(i) + "=y\n";
  p.parse(text);
  EXPECT_EQ(p.get("a", "K", "$"), "first");
  EXPECT_EQ(p.keys("a").size(), 103u);
  EXPECT_TRUE(p.serialize() == text.substr(0, 20) + text.substr(24));
  p.set("a", "K", "again");
  EXPECT_EQ(p.serialize().substr(0, 34), "[A]\nk=again\nK=second\nk=third\nx0=y\n");

  // By position: every entry in file order, the repeats marked as not what lookups find.
  ASSERT_EQ(p.section_count(), 1u);
  EXPECT_EQ(p.section_name(0), "A");
  ASSERT_EQ(p.entry_count(0), 103u);
  EXPECT_EQ(p.key_at(0, 1), "K");
  EXPECT_EQ(p.value_at(0, 1), "second");
  EXPECT_TRUE(p.found_at(0, 0));
  EXPECT_FALSE(p.found_at(0, 1));
  EXPECT_FALSE(p.found_at(0, 2));
  EXPECT_TRUE(p.found_at(0, 3));
  p.set_at(0, 3, std::string(300, 'v') + "\nw");
  EXPECT_EQ(p.value_at(0, 3), std::string(255, 'v'));
  EXPECT_EQ(p.get("a", "X0", "$"), std::string(255, 'v'));
  EXPECT_NE(p.serialize().find("x0=" + std::string(300, 'v') + " w\n"), std::string::npos);

  // By number: the section found in any case, or appended, then keys set in it.
  EXPECT_EQ(p.section_for("a"), 0u);
  const std::size_t b = p.section_for("B");
  EXPECT_EQ(b, 1u);
  p.set_in(b, "k", "1");
  p.set_in(b, "K", "2");
  p.set_in(0, "new", "3");
  EXPECT_EQ(p.get("b", "k", "$"), "2");
  EXPECT_EQ(p.get("A", "NEW", "$"), "3");
  EXPECT_TRUE(p.serialize().ends_with("x99=y\nnew=3\n[B]\nk=2\n"));
}

TEST(ProfileFileStorage, ValuesRewrittenLongerAndShorterStayInPlaceInBoundedSpace) {
  ProfileFile f;
  for (int i = 0; i < 100; ++i) f.set("s", "k" + std::to_string(i), "v");
  // 200 passes over the keys, each value longer than any before it (up to 299
  // characters, beyond the cut) except every third pass, which is short: a
  // longer value never fits where the last one was.
  std::size_t written = 0;
  std::string last;
  for (int round = 0; round < 20000; ++round) {
    const int pass = round / 100;
    const std::size_t len = pass % 3 == 2 ? 1 : 1 + static_cast<std::size_t>(pass) * 3 / 2;
    last = std::string(len, static_cast<char>('a' + pass % 26));
    f.set(round % 2 ? "S" : "s", "K" + std::to_string(round % 100), last);
    written += len;
  }
  const std::vector<std::string> keys = f.keys("s");
  ASSERT_EQ(keys.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    // Where first written, in the first spelling, holding the last value.
    EXPECT_EQ(keys[static_cast<std::size_t>(i)], "k" + std::to_string(i));
    ASSERT_EQ(f.get("s", "k" + std::to_string(i), ""), last.substr(0, 255));
  }
  // Megabytes written leave no more than a small multiple of what is held.
  const std::size_t bound = 256 * 1024;
  EXPECT_GT(written, 6 * bound);
  EXPECT_LT(f.text_bytes(), bound);
  ProfileFile g;
  g.parse(f.serialize());
  EXPECT_TRUE(g.serialize() == f.serialize());
  EXPECT_EQ(g.get("s", "k7", "").size(), 255u);
}

TEST(ProfileFileStorage, ValuesAreCutOnlyWhereTheyAreRead) {
  ProfileFile f;
  for (std::size_t n : {254u, 255u, 256u, 1000u}) {
    f.set("s", "k" + std::to_string(n), std::string(n, 'v'));
    EXPECT_EQ(f.get("s", "k" + std::to_string(n), "").size(), std::min<std::size_t>(n, 255)) << n;
  }
  EXPECT_EQ(f.get("s", "absent", std::string(300, 'd')), std::string(255, 'd'));
  // The file keeps what was written, as it did when each value was a string of its own.
  EXPECT_NE(f.serialize().find("k1000=" + std::string(1000, 'v') + "\n"), std::string::npos);
  // A rewrite with a line break in a value stored in place.
  f.set("s", "k1000", "a\r\nb");
  EXPECT_EQ(f.get("s", "k1000", ""), "a  b");
}

TEST(ProfileFileStorage, LoadingPieceByPieceReadsWhatParsingTheWholeTextReads) {
  // A UTF-8 mark, lines cut by the 64 KiB pieces the file is read in, a line
  // longer than a piece, CRLF, a last line without its line break.
  std::string text = "\xEF\xBB\xBF[first]\r\n; made by hand\r\n";
  for (int i = 0; i < 9000; ++i)
    text += "key" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
  text += "long=" + std::string(200000, 'L') + "\n[second]\nlast=end";
  test::TempDir dir;
  const std::string path = dir.file("big.ini");
  test::write_text(path, text);
  ProfileFile loaded, parsed;
  ASSERT_TRUE(loaded.load(path));
  parsed.parse(text);
  EXPECT_TRUE(loaded.serialize() == parsed.serialize());
  EXPECT_EQ(loaded.section_names(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(loaded.get("first", "key8999", "$"), "8999");
  EXPECT_EQ(loaded.get("first", "long", "$"), std::string(255, 'L'));
  EXPECT_EQ(loaded.get("second", "last", "$"), "end");

  // Saved a piece at a time too: the file holds exactly the text.
  const std::string again = dir.file("again.ini");
  ASSERT_TRUE(loaded.save(again));
  EXPECT_TRUE(test::read_text(again) == parsed.serialize());

  // Loading replaces what was there, also when the file is missing.
  ASSERT_TRUE(loaded.load(dir.file("missing.ini")));
  EXPECT_TRUE(loaded.empty());
  EXPECT_FALSE(loaded.has("first", "key0"));
}

}  // namespace
}  // namespace quillon

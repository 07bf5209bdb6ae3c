#include "dvd/nav_command.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>

namespace quillon {
namespace {

struct Case {
  std::array<std::uint8_t, 8> cmd;
  const char* text;
};

std::string hex_of(const std::array<std::uint8_t, 8>& c) {
  std::string s;
  for (std::uint8_t x : c) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", x);
    s += two;
  }
  return s;
}

void expect_texts(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(describe_nav_command(c.cmd), c.text) << hex_of(c.cmd);
}

// The expected texts are read off DVD-Video's command table by hand, field
// by field, not produced by the decoder.
TEST(NavCommand, GotoBreakAndParentalLevel) {
  expect_texts({
      {{0, 0, 0, 0, 0, 0, 0, 0}, " No Operation"},
      {{0x00, 0x01, 0, 0, 0, 0, 0, 0x03}, " Goto line 3"},
      {{0x00, 0x02, 0, 0, 0, 0, 0, 0}, " Break"},
      {{0x00, 0x03, 0, 0, 0, 0, 0x04, 0x02}, " SetTmpPML parental level 4, Goto line 2"},
      // Comparisons of group 0: register in byte 3, a number in bytes 4-5
      // or a register in byte 5.
      {{0x00, 0xA1, 0x00, 0x01, 0x00, 0x05, 0, 0x02}, " if (g1 == 5) Goto line 2"},
      {{0x00, 0xA1, 0x00, 0x01, 0x12, 0x34, 0, 0x02}, " if (g1 == 4660) Goto line 2"},
      {{0x00, 0x31, 0x00, 0x02, 0x00, 0x83, 0, 0x04}, " if (g2 != s3 [angle]) Goto line 4"},
      {{0x00, 0x12, 0x00, 0x81, 0x00, 0x03, 0, 0}, " if (s1 [audio stream] & g3) Break"},
  });
}

TEST(NavCommand, EveryRelation) {
  const char* relations[] = {"&", "==", "!=", ">=", ">", "<=", "<"};
  for (std::uint8_t r = 1; r <= 7; ++r) {
    std::array<std::uint8_t, 8> reg = {
        0x00, static_cast<std::uint8_t>(r << 4 | 1), 0, 0x04, 0, 0x8D, 0, 0x09};
    std::array<std::uint8_t, 8> imm = reg;
    imm[1] |= 0x80;
    imm[4] = 0x01;
    imm[5] = 0x00;
    EXPECT_EQ(describe_nav_command(reg),
              std::string(" if (g4 ") + relations[r - 1] + " s13 [parental level]) Goto line 9");
    EXPECT_EQ(describe_nav_command(imm),
              std::string(" if (g4 ") + relations[r - 1] + " 256) Goto line 9");
  }
}

TEST(NavCommand, Links) {
  expect_texts({
      {{0x20, 0x04, 0, 0, 0, 0, 0x00, 0x05}, " LinkPGCN PGC 5"},
      {{0x20, 0x04, 0, 0, 0, 0, 0x41, 0x05}, " LinkPGCN PGC 16645"},
      {{0x20, 0x05, 0, 0, 0, 0, 0x04, 0x0A}, " LinkPTTN chapter 10, highlight button 1"},
      {{0x20, 0x05, 0, 0, 0, 0, 0x01, 0x0A}, " LinkPTTN chapter 266"},
      {{0x20, 0x06, 0, 0, 0, 0, 0x0C, 0x05}, " LinkPGN program 5, highlight button 3"},
      {{0x20, 0x07, 0, 0, 0, 0, 0x08, 0x09}, " LinkCN cell 9, highlight button 2"},
      {{0x20, 0x07, 0, 0, 0, 0, 0xFC, 0xFF}, " LinkCN cell 255, highlight button 63"},
      {{0x20, 0x01, 0, 0, 0, 0, 0x00, 0x01}, " LinkTopC (this cell from its start)"},
      {{0x20, 0x01, 0, 0, 0, 0, 0x00, 0x0D}, " LinkTailPGC (post commands of this PGC)"},
      {{0x20, 0x01, 0, 0, 0, 0, 0x04, 0x10},
       " RSM (resume where the menu was called), highlight button 1"},
      {{0x20, 0x01, 0, 0, 0, 0, 0x08, 0x00}, " LinkNoLink, highlight button 2"},
      {{0x20, 0xA4, 0x00, 0x81, 0x00, 0x02, 0x00, 0x03},
       " if (s1 [audio stream] == 2) LinkPGCN PGC 3"},
      {{0x20, 0x00, 0, 0, 0, 0, 0, 0}, " No Operation"},
  });
}

TEST(NavCommand, JumpsNameWhatTheyJumpTo) {
  expect_texts({
      {{0x30, 0x01, 0, 0, 0, 0, 0, 0}, " Exit"},
      // The operand of JumpTT is a title of the disc, not a title set.
      {{0x30, 0x02, 0, 0, 0, 0x01, 0, 0}, " JumpTT title 1"},
      {{0x30, 0x03, 0, 0, 0, 0x02, 0, 0}, " JumpVTS_TT title 2 of this title set"},
      {{0x30, 0x05, 0x01, 0x02, 0, 0x03, 0, 0},
       " JumpVTS_PTT title 3 chapter 258 of this title set"},
      {{0x30, 0x06, 0, 0, 0, 0x00, 0, 0}, " JumpSS first play PGC"},
      {{0x30, 0x06, 0, 0, 0, 0x42, 0, 0}, " JumpSS VMGM title menu"},
      {{0x30, 0x06, 0x00, 0x02, 0x01, 0x83, 0, 0},
       " JumpSS title set 1 root menu, title 2 of the set"},
      {{0x30, 0x06, 0x00, 0x01, 0x03, 0x87, 0, 0},
       " JumpSS title set 3 chapter menu, title 1 of the set"},
      {{0x30, 0x06, 0x00, 0x01, 0x00, 0xC0, 0, 0}, " JumpSS VMGM PGC 1"},
      {{0x30, 0x06, 0x7F, 0xFF, 0x00, 0xC0, 0, 0}, " JumpSS VMGM PGC 32767"},
      {{0x30, 0x08, 0, 0, 0x01, 0x00, 0, 0}, " CallSS first play PGC, resume cell 1"},
      {{0x30, 0x08, 0, 0, 0x01, 0x42, 0, 0}, " CallSS VMGM title menu, resume cell 1"},
      {{0x30, 0x08, 0, 0, 0x00, 0x84, 0, 0}, " CallSS VTSM sub-picture menu, resume cell 0"},
      {{0x30, 0x08, 0, 0, 0x03, 0x85, 0, 0}, " CallSS VTSM audio menu, resume cell 3"},
      {{0x30, 0x08, 0, 0, 0x00, 0x86, 0, 0}, " CallSS VTSM angle menu, resume cell 0"},
      {{0x30, 0x08, 0x00, 0x05, 0x02, 0xC0, 0, 0}, " CallSS VMGM PGC 5, resume cell 2"},
      // A jump compares two registers, in bytes 6 and 7.
      {{0x30, 0x22, 0, 0, 0, 0x01, 0x01, 0x82},
       " if (g1 == s2 [sub-picture stream]) JumpTT title 1"},
  });
}

TEST(NavCommand, SystemSets) {
  expect_texts({
      {{0x51, 0x00, 0x00, 0x81, 0xC3, 0x81, 0, 0},
       " SetSTN s1 [audio stream] = 1, s2 [sub-picture stream] = 67 (stream 3, shown), s3 [angle] "
       "= 1"},
      {{0x51, 0x00, 0x00, 0x00, 0x82, 0x00, 0, 0},
       " SetSTN s2 [sub-picture stream] = 2 (stream 2)"},
      {{0x41, 0x00, 0x00, 0x83, 0x00, 0x8C, 0, 0},
       " SetSTN s1 [audio stream] = g3, s3 [angle] = g12"},
      {{0x52, 0x00, 0x00, 0x3C, 0x00, 0x02, 0, 0},
       " SetNVTMR s9 [navigation timer] = 60, s10 [PGC for navigation timer] = 2"},
      {{0x42, 0x00, 0x00, 0x04, 0x00, 0x02, 0, 0},
       " SetNVTMR s9 [navigation timer] = g4, s10 [PGC for navigation timer] = 2"},
      {{0x53, 0x00, 0x00, 0x64, 0x00, 0x83, 0, 0}, " SetGPRMMD g3 = 100, counter mode"},
      {{0x43, 0x00, 0x00, 0x05, 0x00, 0x03, 0, 0}, " SetGPRMMD g3 = g5, register mode"},
      {{0x54, 0x00, 0x00, 0x00, 0x04, 0x04, 0, 0},
       " SetAMXMD s11 [karaoke audio mixing mode] = 0x0404"},
      {{0x44, 0x00, 0x00, 0x00, 0x00, 0x07, 0, 0},
       " SetAMXMD s11 [karaoke audio mixing mode] = g7"},
      {{0x56, 0x00, 0x00, 0x00, 0x08, 0x00, 0, 0},
       " SetHL_BTNN s8 [highlighted button] = 2048 (button 2)"},
      {{0x56, 0x00, 0x00, 0x00, 0x00, 0x05, 0, 0}, " SetHL_BTNN s8 [highlighted button] = 5"},
      {{0x46, 0x00, 0x00, 0x00, 0x00, 0x02, 0, 0}, " SetHL_BTNN s8 [highlighted button] = g2"},
      // With a link, or under a comparison of two registers in bytes 6 and 7.
      {{0x56, 0x04, 0x00, 0x00, 0x04, 0x00, 0x00, 0x05},
       " SetHL_BTNN s8 [highlighted button] = 1024 (button 1); LinkPGCN PGC 5"},
      {{0x56, 0x20, 0x00, 0x00, 0x04, 0x00, 0x01, 0x02},
       " if (g1 == g2) SetHL_BTNN s8 [highlighted button] = 1024 (button 1)"},
  });
}

TEST(NavCommand, RegisterSetsWithEveryOperator) {
  expect_texts({
      {{0x71, 0, 0, 0x01, 0x00, 0x05, 0, 0}, " g1 = 5"},
      {{0x61, 0, 0, 0x01, 0x00, 0x82, 0, 0}, " g1 = s2 [sub-picture stream]"},
      {{0x62, 0, 0, 0x01, 0x00, 0x02, 0, 0}, " g1 <-> g2"},
      {{0x73, 0, 0, 0x01, 0x00, 0x05, 0, 0}, " g1 += 5"},
      {{0x74, 0, 0, 0x01, 0x00, 0x05, 0, 0}, " g1 -= 5"},
      {{0x75, 0, 0, 0x01, 0x00, 0x05, 0, 0}, " g1 *= 5"},
      {{0x76, 0, 0, 0x01, 0x00, 0x05, 0, 0}, " g1 /= 5"},
      {{0x77, 0, 0, 0x01, 0x00, 0x05, 0, 0}, " g1 %= 5"},
      {{0x78, 0, 0, 0x01, 0x00, 0x05, 0, 0}, " g1 = random(5)"},
      {{0x79, 0, 0, 0x01, 0x00, 0x05, 0, 0}, " g1 &= 5"},
      {{0x7A, 0, 0, 0x01, 0x00, 0x05, 0, 0}, " g1 |= 5"},
      {{0x7B, 0, 0, 0x0F, 0xFF, 0xFF, 0, 0}, " g15 ^= 65535"},
      {{0x69, 0, 0, 0x00, 0x00, 0x0D, 0, 0}, " g0 &= g13"},
      // What a menu button of dvdauthor does before a jump it can not make
      // directly: a set and a link in one command.
      {{0x71, 0x01, 0, 0x0F, 0x00, 0x03, 0x00, 0x0D},
       " g15 = 3; LinkTailPGC (post commands of this PGC)"},
      {{0x71, 0x04, 0, 0x0F, 0x00, 0x03, 0x00, 0x02}, " g15 = 3; LinkPGCN PGC 2"},
      // Comparisons of a set: register in byte 2, a number in bytes 6-7 or
      // a register in byte 7.
      {{0x71, 0xA0, 0x02, 0x01, 0x00, 0x05, 0x00, 0x07}, " if (g2 == 7) g1 = 5"},
      {{0x63, 0x30, 0x82, 0x01, 0x00, 0x03, 0x00, 0x01},
       " if (s2 [sub-picture stream] != g1) g1 += g3"},
  });
}

TEST(NavCommand, CombinedCompareSetAndLink) {
  expect_texts({
      // Group 4: set, then the link if the set register compares true.
      {{0x93, 0xA1, 0x00, 0x02, 0x00, 0x03, 0x00, 0x09},
       " g1 += 2; if (g1 == 3) LinkTopPGC (this PGC from its start)"},
      {{0x81, 0x21, 0x00, 0x05, 0x00, 0x02, 0x00, 0x01},
       " g1 = g5; if (g1 == g2) LinkTopC (this cell from its start)"},
      {{0x91, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x10},
       " g1 = 4; RSM (resume where the menu was called)"},
      // Group 5: set and link only if the comparison holds.
      {{0xA1, 0xA2, 0x05, 0x03, 0x00, 0x07, 0x00, 0x0D},
       " if (g3 == 7) { g2 = g5; LinkTailPGC (post commands of this PGC) }"},
      {{0xB1, 0x22, 0x00, 0x09, 0x03, 0x04, 0x00, 0x0D},
       " if (g3 == g4) { g2 = 9; LinkTailPGC (post commands of this PGC) }"},
      {{0xA1, 0xA2, 0x05, 0x03, 0x00, 0x07, 0x00, 0x00}, " if (g3 == 7) g2 = g5"},
      // Group 6: the comparison guards the set; the link follows anyway.
      {{0xC1, 0xA2, 0x05, 0x03, 0x00, 0x07, 0x00, 0x0D},
       " if (g3 == 7) g2 = g5; LinkTailPGC (post commands of this PGC)"},
      {{0xD8, 0x42, 0x00, 0x06, 0x01, 0x02, 0x08, 0x00},
       " if (g1 >= g2) g2 = random(6); LinkNoLink, highlight button 2"},
      {{0x80, 0, 0, 0, 0, 0, 0, 0}, " No Operation"},
  });
}

TEST(NavCommand, ReservedPatternsAreSaidWithTheBytes) {
  expect_texts({
      {{0x00, 0x04, 0, 0, 0, 0, 0, 0},
       " Reserved command (operation 4 of group 0): 00 04 00 00 00 00 00 00"},
      {{0x00, 0x00, 0, 0, 0, 0, 0, 0x01},
       " Reserved command (bits that No Operation does not use are set): 00 00 00 00 00 00 00 01"},
      {{0x00, 0xA0, 0, 0x01, 0, 0x05, 0, 0},
       " Reserved command (a comparison with nothing to do): 00 a0 00 01 00 05 00 00"},
      {{0x00, 0x81, 0, 0, 0, 0, 0, 0x01},
       " Reserved command (bits that Goto does not use are set): 00 81 00 00 00 00 00 01"},
      {{0x20, 0x02, 0, 0, 0, 0, 0, 0},
       " Reserved command (link operation 2): 20 02 00 00 00 00 00 00"},
      {{0x20, 0x01, 0, 0, 0, 0, 0, 0x04},
       " Reserved command (link subset code 4): 20 01 00 00 00 00 00 04"},
      // Bit 7 of the program number, bit 15 of a PGC number: not part of
      // the number, so not read as program 5 or PGC 261.
      {{0x20, 0x06, 0, 0, 0, 0, 0x00, 0x85},
       " Reserved command (bits that LinkPGN does not use are set): 20 06 00 00 00 00 00 85"},
      {{0x20, 0x04, 0, 0, 0, 0, 0x81, 0x05},
       " Reserved command (bits that LinkPGCN does not use are set): 20 04 00 00 00 00 81 05"},
      {{0x30, 0x04, 0, 0, 0, 0, 0, 0},
       " Reserved command (jump operation 4): 30 04 00 00 00 00 00 00"},
      {{0x30, 0x06, 0, 0, 0, 0x41, 0, 0}, " Reserved command (menu id 1): 30 06 00 00 00 41 00 00"},
      {{0x30, 0xA2, 0, 0, 0, 0x01, 0x01, 0x82},
       " Reserved command (an immediate comparison in a form that compares registers only): "
       "30 a2 00 00 00 01 01 82"},
      {{0x30, 0x02, 0, 0, 0, 0x81, 0, 0},
       " Reserved command (bits that JumpTT does not use are set): 30 02 00 00 00 81 00 00"},
      {{0x41, 0x00, 0x00, 0x93, 0, 0, 0, 0},
       " Reserved command (register code 0x13 is not a general register): 41 00 00 93 00 00 00 00"},
      {{0x45, 0, 0, 0, 0, 0, 0, 0},
       " Reserved command (system set operation 5): 45 00 00 00 00 00 00 00"},
      {{0x56, 0x24, 0x00, 0x00, 0x04, 0x00, 0x01, 0x02},
       " Reserved command (a comparison and a link in one command): 56 24 00 00 04 00 01 02"},
      {{0x72, 0, 0, 0x01, 0x00, 0x02, 0, 0},
       " Reserved command (a swap with something other than a general register): 72 00 00 01 00 02 "
       "00 00"},
      {{0x7C, 0, 0, 0x01, 0x00, 0x02, 0, 0},
       " Reserved command (set operation 12): 7c 00 00 01 00 02 00 00"},
      {{0x70, 0, 0, 0x01, 0x00, 0x02, 0, 0},
       " Reserved command (set operation 0): 70 00 00 01 00 02 00 00"},
      {{0x71, 0, 0, 0x81, 0x00, 0x02, 0, 0},
       " Reserved command (register code 0x81 is not a general register): 71 00 00 81 00 02 00 00"},
      {{0x61, 0, 0, 0x01, 0x00, 0x45, 0, 0},
       " Reserved command (register code 0x45 names no register): 61 00 00 01 00 45 00 00"},
      {{0x61, 0, 0, 0x01, 0x00, 0x98, 0, 0},
       " Reserved command (register code 0x98 names no register): 61 00 00 01 00 98 00 00"},
      {{0xB1, 0xA2, 0x00, 0x09, 0x03, 0x04, 0x00, 0x0D},
       " Reserved command (an immediate comparison in a form that compares registers only): "
       "b1 a2 00 09 03 04 00 0d"},
      {{0xE0, 0, 0, 0, 0, 0, 0, 0}, " Reserved command (command group 7): e0 00 00 00 00 00 00 00"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       " Reserved command (command group 7): ff ff ff ff ff ff ff ff"},
  });
}

TEST(NavCommand, RegistersByName) {
  EXPECT_EQ(nav_register_text(0x00), "g0");
  EXPECT_EQ(nav_register_text(0x0F), "g15");
  EXPECT_EQ(nav_register_text(0x10), "");
  EXPECT_EQ(nav_register_text(0x7F), "");
  EXPECT_EQ(nav_register_text(0x80), "s0 [preferred menu language]");
  EXPECT_EQ(nav_register_text(0x84), "s4 [title]");
  EXPECT_EQ(nav_register_text(0x87), "s7 [chapter]");
  EXPECT_EQ(nav_register_text(0x94), "s20 [player region]");
  EXPECT_EQ(nav_register_text(0x97), "s23 [reserved]");
  EXPECT_EQ(nav_register_text(0x98), "");
}

// Any eight bytes give one line of text: a command in words or the reserved
// form with exactly these bytes, never an empty or multi-line text.
TEST(NavCommand, RandomCommandsAlwaysGiveOneLine) {
  std::mt19937_64 random(24);
  int reserved = 0;
  for (int n = 0; n < 200000; ++n) {
    // Bytes are zeroed at random too, so that the decoded forms, whose
    // unused bytes are zero, are reached as often as the reserved ones.
    std::uint64_t w = random(), zero = random();
    std::array<std::uint8_t, 8> c{};
    for (std::size_t i = 0; i < 8; ++i)
      c[i] = (zero >> i) & 1 ? std::uint8_t{0} : static_cast<std::uint8_t>(w >> (56 - 8 * i));
    std::string text = describe_nav_command(c);
    ASSERT_GE(text.size(), 2u) << hex_of(c);
    ASSERT_EQ(text[0], ' ') << hex_of(c);
    ASSERT_NE(text[1], ' ') << hex_of(c);
    ASSERT_EQ(text.find('\n'), std::string::npos) << hex_of(c);
    if (text.rfind(" Reserved command (", 0) == 0) {
      ++reserved;
      std::string bytes;
      for (std::uint8_t x : c) {
        char three[4];
        std::snprintf(three, sizeof three, " %02x", x);
        bytes += three;
      }
      ASSERT_EQ(text.substr(text.size() - bytes.size() - 1), ":" + bytes) << hex_of(c);
    }
  }
  EXPECT_GT(reserved, 0);
  EXPECT_LT(reserved, 200000);
}

}  // namespace
}  // namespace quillon

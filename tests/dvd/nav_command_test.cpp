#include "dvd/nav_command.h"

#include <gtest/gtest.h>

#include <array>

namespace quillon {
namespace {

struct Case {
  std::array<std::uint8_t, 8> cmd;
  const char* text;
};

TEST(NavCommand, DecisionTable) {
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, " No Operation"},
      {{0x00, 0x01, 0, 0, 0, 0, 0, 0}, " Illegal command"},
      {{0x00, 0, 0, 0, 0, 0, 0, 0x01}, " Illegal command"},
      {{0x20, 0x01, 0, 0, 0, 0, 0, 0}, " Lnk  SIns (additional parameters not decoded)"},
      {{0x20, 0x04, 0, 0, 0, 0, 0x00, 0x05}, " Lnk  to PGC 5"},
      {{0x20, 0x04, 0, 0, 0, 0, 0xC1, 0x05}, " Lnk  to PGC 261"},
      {{0x20, 0x05, 0, 0, 0, 0, 0x04, 0x0A}, " Lnk  to PTT 10 Highlight: 1"},
      {{0x20, 0x05, 0, 0, 0, 0, 0x01, 0x0A}, " Lnk  to PTT 266 "},
      {{0x20, 0x06, 0, 0, 0, 0, 0x00, 0x85}, " Lnk  to Program 5 this PGC"},
      {{0x20, 0x06, 0, 0, 0, 0, 0x0C, 0x85}, " Lnk  to Program 5 this PGC, Highlight: 3"},
      {{0x20, 0x07, 0, 0, 0, 0, 0x00, 0x09}, " Lnk  to Cell 9 this PGC"},
      {{0x20, 0x07, 0, 0, 0, 0, 0x08, 0x09}, " Lnk  to Cell 9 this PGC, Highlight: 2"},
      {{0x20, 0x02, 0, 0, 0, 0, 0, 0}, " Lnk "},
      {{0x20, 0x0F, 0, 0, 0, 0, 0, 0}, " Lnk "},
      {{0x30, 0x04, 0, 0, 0, 0, 0, 0}, " Jmp "},
      {{0x30, 0x01, 0, 0, 0, 0, 0, 0}, " Jmp to Exit"},
      {{0x30, 0x02, 0, 0, 0, 0x07, 0, 0}, " Jmp to VTS 7"},
      {{0x30, 0x03, 0, 0, 0, 0x02, 0, 0}, " Jmp to This VTS Title 2"},
      {{0x30, 0x05, 0x01, 0x02, 0x00, 0x03, 0, 0}, " Jmp to This VTS Title 3 Part of Title 258"},
      {{0x30, 0x06, 0, 0, 0, 0x00, 0, 0}, " JmpInSystemSpace To First Play PGC "},
      {{0x30, 0x06, 0, 0, 0, 0x45, 0, 0}, " JmpInSystemSpace To VMGM Menu Audio Menu"},
      {{0x30, 0x06, 0, 0, 0, 0x42, 0, 0}, " JmpInSystemSpace To VMGM Menu "},
      {{0x30, 0x06, 0x00, 0x02, 0x01, 0x83, 0, 0}, " JmpInSystemSpace To VTS 1 TTN 2Root Menu"},
      {{0x30, 0x06, 0x00, 0x00, 0x00, 0xC0, 0, 0}, " JmpInSystemSpace To VMGM PGC number 0 "},
      {{0x30, 0x06, 0x81, 0x02, 0x00, 0xC0, 0, 0}, " JmpInSystemSpace To VMGM PGC number 258 "},
      {{0x30, 0x08, 0, 0, 0, 0x00, 0, 0}, " CallInSystemSpace First Play "},
      {{0x30, 0x08, 0, 0, 0, 0x43, 0, 0}, " CallInSystemSpace VMGM Title Menu"},
      {{0x30, 0x08, 0, 0, 0, 0x87, 0, 0}, " CallInSystemSpace VTSM PTT Menu"},
      {{0x30, 0x08, 0, 0, 0, 0x86, 0, 0}, " CallInSystemSpace VTSM Angle Menu"},
      {{0x30, 0x08, 0, 0, 0, 0x84, 0, 0}, " CallInSystemSpace VTSM Sub-picture Menu"},
      {{0x30, 0x08, 0x00, 0x05, 0, 0xC0, 0, 0}, " CallInSystemSpace VMGM_DOM PGC number 5 "},
      {{0x20, 0x14, 0, 0, 0, 0, 0, 0x05}, " CmpLnk "},
      {{0x31, 0x11, 0, 0, 0, 0, 0, 0}, " CmpJmp "},
      {{0x40, 0, 0, 0, 0, 0, 0, 0}, " Unsupported by Quillon at this time"},
      {{0x10, 0, 0, 0, 0, 0, 0, 0}, " Unsupported by Quillon at this time"},
      {{0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, " Unsupported by Quillon at this time"},
  };
  for (const Case& c : cases) {
    char hex[17];
    for (int i = 0; i < 8; ++i)
      std::snprintf(hex + 2 * i, 3, "%02x", c.cmd[static_cast<std::size_t>(i)]);
    EXPECT_EQ(describe_nav_command(c.cmd), c.text) << hex;
  }
}

}  // namespace
}  // namespace quillon

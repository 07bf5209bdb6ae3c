#include "dvd/nav_command.h"

#include "platform/format.h"

namespace quillon {

namespace {

const char* menu_name(std::uint8_t b5) {
  switch (b5 & 0x0F) {
    case 3:
      return "Root Menu";
    case 4:
      return "Sub-picture Menu";
    case 5:
      return "Audio Menu";
    case 6:
      return "Angle Menu";
    case 7:
      return "PTT Menu";
    default:
      return "";
  }
}

std::string link_text(NavCommand b) {
  int highlight = b[6] >> 2;
  bool lit = (b[6] & 0xFC) != 0;
  switch (b[1] & 0x0F) {
    case 1:
      return " SIns (additional parameters not decoded)";
    case 4:
      return format(" to PGC %d", (b[6] & 0x3F) * 256 + b[7]);
    case 5:
      return lit ? format(" to PTT %d Highlight: %d", (b[6] & 3) * 256 + b[7], highlight)
                 : format(" to PTT %d ", (b[6] & 3) * 256 + b[7]);
    case 6:
      return lit ? format(" to Program %d this PGC, Highlight: %d", b[7] & 0x7F, highlight)
                 : format(" to Program %d this PGC", b[7] & 0x7F);
    case 7:
      return lit ? format(" to Cell %d this PGC, Highlight: %d", b[7], highlight)
                 : format(" to Cell %d this PGC", b[7]);
    default:
      return "";
  }
}

std::string jump_in_system_space(NavCommand b) {
  switch (b[5] >> 6) {
    case 0:
      return " JmpInSystemSpace To First Play PGC ";
    case 1:
      return std::string(" JmpInSystemSpace To VMGM Menu ") + menu_name(b[5]);
    case 2:
      return format(" JmpInSystemSpace To VTS %d TTN %d", b[4], b[3]) + menu_name(b[5]);
    default:
      return format(" JmpInSystemSpace To VMGM PGC number %d ", (b[2] & 0x7F) * 256 + b[3]);
  }
}

std::string call_in_system_space(NavCommand b) {
  switch (b[5] >> 6) {
    case 0:
      return " CallInSystemSpace First Play ";
    case 1:
      return " CallInSystemSpace VMGM Title Menu";
    case 2:
      return std::string(" CallInSystemSpace VTSM ") + menu_name(b[5]);
    default:
      return format(" CallInSystemSpace VMGM_DOM PGC number %d ", (b[2] & 0x7F) * 256 + b[3]);
  }
}

std::string jump_text(NavCommand b) {
  switch (b[1] & 0x0F) {
    case 1:
      return " Jmp to Exit";
    case 2:
      return format(" Jmp to VTS %d", b[5]);
    case 3:
      return format(" Jmp to This VTS Title %d", b[5]);
    case 5:
      return format(" Jmp to This VTS Title %d Part of Title %d", b[5], (b[2] & 3) * 256 + b[3]);
    case 6:
      return jump_in_system_space(b);
    case 8:
      return call_in_system_space(b);
    default:
      return " Jmp ";
  }
}

}  // namespace

std::string describe_nav_command(NavCommand b) {
  bool compare = (b[1] & 0xF0) != 0;
  switch (b[0] >> 4) {
    case 0: {
      for (std::uint8_t v : b)
        if (v) return " Illegal command";
      return " No Operation";
    }
    case 2:
      return compare ? " CmpLnk " : " Lnk " + link_text(b);
    case 3:
      return compare ? " CmpJmp " : jump_text(b);
    default:
      return " Unsupported by Quillon at this time";
  }
}

}  // namespace quillon

#include "dvd/nav_command.h"

#include <array>

#include "platform/bytes.h"
#include "platform/format.h"

namespace quillon {

namespace {

// Bits are numbered as DVD-Video's command table numbers them: 63 is bit 7
// of byte 0, 0 is bit 0 of byte 7. Every read marks its bits, so that after
// decoding a form any set bit that no field of the form holds is known: such
// a command is reserved, not the command its other bits look like.
class Bits {
 public:
  explicit Bits(NavCommand b) {
    ByteReader r(b);
    word_ = std::uint64_t{r.u32_at(0)} << 32 | r.u32_at(4);
  }
  unsigned get(int top, int width) {
    int shift = top - width + 1;
    std::uint64_t mask = ((std::uint64_t{1} << width) - 1) << shift;
    used_ |= mask;
    return static_cast<unsigned>((word_ & mask) >> shift);
  }
  bool flag(int bit) { return get(bit, 1) != 0; }
  unsigned byte(int n) { return get(63 - 8 * n, 8); }
  unsigned word(int n) { return get(63 - 8 * n, 16); }  // bytes n and n + 1
  bool stray() const { return (word_ & ~used_) != 0; }

 private:
  std::uint64_t word_ = 0;
  std::uint64_t used_ = 0;
};

constexpr std::array<const char*, 24> kSystemRegisters = {
    "preferred menu language",
    "audio stream",
    "sub-picture stream",
    "angle",
    "title",
    "title in title set",
    "title PGC",
    "chapter",
    "highlighted button",
    "navigation timer",
    "PGC for navigation timer",
    "karaoke audio mixing mode",
    "parental country",
    "parental level",
    "player video configuration",
    "player audio capabilities",
    "preferred audio language",
    "preferred audio language extension",
    "preferred sub-picture language",
    "preferred sub-picture language extension",
    "player region",
    "reserved",
    "reserved",
    "reserved",
};

// Comparison relations by their 3-bit code; 0 is no comparison. "&" is true
// when the two operands share a set bit.
constexpr std::array<const char*, 8> kRelations = {nullptr, "&", "==", "!=", ">=", ">", "<=", "<"};

// Set operators by their 4-bit code; 0 is no set, 12-15 are reserved.
constexpr std::array<const char*, 16> kSetOperators = {
    nullptr, "=",  "<->", "+=", "-=",    "*=",    "/=",    "%=",
    "rnd",   "&=", "|=",  "^=", nullptr, nullptr, nullptr, nullptr};
constexpr unsigned kSwap = 2;
constexpr unsigned kRandom = 8;

struct SubLink {
  const char* name;
  const char* meaning;
};

// The link subset by its 5-bit code; a null name is reserved.
constexpr std::array<SubLink, 32> kSubLinks = {{
    {"LinkNoLink", nullptr},
    {"LinkTopC", "this cell from its start"},
    {"LinkNextC", "next cell"},
    {"LinkPrevC", "previous cell"},
    {nullptr, nullptr},
    {"LinkTopPG", "this program from its start"},
    {"LinkNextPG", "next program"},
    {"LinkPrevPG", "previous program"},
    {nullptr, nullptr},
    {"LinkTopPGC", "this PGC from its start"},
    {"LinkNextPGC", "next PGC"},
    {"LinkPrevPGC", "previous PGC"},
    {"LinkGoUpPGC", "go-up PGC"},
    {"LinkTailPGC", "post commands of this PGC"},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"RSM", "resume where the menu was called"},
}};

// The links that name their target by number: PGC, chapter, program, cell.
struct NumberedLink {
  unsigned op;
  const char* name;
  const char* target;
  int top, width;  // the target number's field
  bool button;     // whether bits 15-10 hold a button to highlight
};

constexpr std::array<NumberedLink, 4> kNumberedLinks = {{
    {4, "LinkPGCN", "PGC", 14, 15, false},
    {5, "LinkPTTN", "chapter", 9, 10, true},
    {6, "LinkPGN", "program", 6, 7, true},
    {7, "LinkCN", "cell", 7, 8, true},
}};

// Menu ids of the system-space jumps and calls; null ids are reserved.
constexpr std::array<const char*, 16> kMenus = {
    nullptr,      nullptr,      "title menu",   "root menu", "sub-picture menu",
    "audio menu", "angle menu", "chapter menu", nullptr,     nullptr,
    nullptr,      nullptr,      nullptr,        nullptr,     nullptr,
    nullptr};

struct Decoder {
  explicit Decoder(NavCommand b) : bits(b) {}

  Bits bits;
  const char* form = "";  // the command named in a message about unused bits
  std::string fault;      // why the pattern is reserved; the first reason found

  void reserve(std::string why) {
    if (fault.empty()) fault = std::move(why);
  }

  std::string reg(unsigned code) {
    std::string text = nav_register_text(static_cast<std::uint8_t>(code));
    if (text.empty()) reserve(format("register code 0x%02x names no register", code));
    return text;
  }

  // A set's destination and several system sets take only general registers.
  std::string general(unsigned code) {
    if (code > 15) reserve(format("register code 0x%02x is not a general register", code));
    return format("g%u", code & 15);
  }

  std::string button_suffix(int top) {
    unsigned button = bits.get(top, 6);
    return button ? format(", highlight button %u", button) : std::string();
  }

  // The comparison of a command: nothing when its relation is 0. The left
  // operand is the register at byte `left` (or the text given), the right
  // one the register at byte `right` or, when the immediate flag (bit 55)
  // is set, the 16-bit number at bytes `number` and `number` + 1.
  std::string compare(int left, int right, int number, const std::string& left_text = {}) {
    unsigned relation = bits.get(54, 3);
    if (relation == 0) return {};
    bool immediate = bits.flag(55);
    if (immediate && number < 0)
      reserve("an immediate comparison in a form that compares registers only");
    std::string a = left < 0 ? left_text : reg(bits.byte(left));
    std::string b =
        immediate && number >= 0 ? format("%u", bits.word(number)) : reg(bits.byte(right));
    return format("if (%s %s %s)", a.c_str(), kRelations[relation], b.c_str());
  }

  // A link of the subset (bits 4-0 of byte 7) with its button (bits 15-10).
  // Empty for LinkNoLink with no button, as the combined forms use it.
  std::string sub_link(bool keep_no_link) {
    unsigned code = bits.get(4, 5);
    std::string button = button_suffix(15);
    const SubLink& link = kSubLinks[code];
    if (!link.name) {
      reserve(format("link subset code %u", code));
      return {};
    }
    if (code == 0) {
      if (!button.empty()) return format("LinkNoLink%s", button.c_str());
      return keep_no_link ? std::string("LinkNoLink") : std::string();
    }
    form = link.name;
    return format("%s (%s)%s", link.name, link.meaning, button.c_str());
  }

  // A link by its operation code (bits 51-48), targets in bytes 6 and 7.
  std::string link(unsigned op) {
    if (op == 1) return sub_link(true);
    for (const NumberedLink& l : kNumberedLinks) {
      if (l.op != op) continue;
      form = l.name;
      unsigned n = bits.get(l.top, l.width);
      std::string button = l.button ? button_suffix(15) : std::string();
      return format("%s %s %u%s", l.name, l.target, n, button.c_str());
    }
    reserve(format("link operation %u", op));
    return {};
  }

  std::string menu(unsigned id) {
    const char* name = kMenus[id & 15];
    if (!name) reserve(format("menu id %u", id));
    return name ? name : "";
  }

  // Jumps and calls, by their operation code (bits 51-48).
  std::string jump(unsigned op) {
    switch (op) {
      case 1:
        form = "Exit";
        return "Exit";
      case 2:
        form = "JumpTT";
        return format("JumpTT title %u", bits.get(22, 7));
      case 3:
        form = "JumpVTS_TT";
        return format("JumpVTS_TT title %u of this title set", bits.get(22, 7));
      case 5: {
        form = "JumpVTS_PTT";
        unsigned title = bits.get(22, 7);
        return format("JumpVTS_PTT title %u chapter %u of this title set", title, bits.get(41, 10));
      }
      case 6:
        form = "JumpSS";
        return "JumpSS " + system_space(false);
      case 8: {
        form = "CallSS";
        std::string target = system_space(true);
        return format("CallSS %s, resume cell %u", target.c_str(), bits.byte(4));
      }
      default:
        reserve(format("jump operation %u", op));
        return {};
    }
  }

  // The target of JumpSS and CallSS, by its role in bits 23-22.
  std::string system_space(bool call) {
    switch (bits.get(23, 2)) {
      case 0:
        return "first play PGC";
      case 1:
        return "VMGM " + menu(bits.get(19, 4));
      case 2: {
        std::string m = menu(bits.get(19, 4));
        if (call) return "VTSM " + m;
        unsigned set = bits.byte(4);
        return format("title set %u %s, title %u of the set", set, m.c_str(), bits.byte(3));
      }
      default:
        return format("VMGM PGC %u", bits.get(46, 15));
    }
  }

  // dest op source, the set operation of groups 3 to 6.
  std::string set(unsigned op, const std::string& dest, const std::string& source,
                  bool general_source) {
    const char* symbol = kSetOperators[op];
    if (!symbol) {
      reserve(format("set operation %u", op));
      return {};
    }
    if (op == kSwap && !general_source)
      reserve("a swap with something other than a general register");
    if (op == kRandom) return format("%s = random(%s)", dest.c_str(), source.c_str());
    return format("%s %s %s", dest.c_str(), symbol, source.c_str());
  }

  // The source of a set: the 16-bit number at byte `number` when the
  // direct flag (bit 60) is set, else the register at byte `reg_byte`.
  std::string source(bool direct, int number, int reg_byte, bool& general_source) {
    if (direct) {
      general_source = false;
      return format("%u", bits.word(number));
    }
    unsigned code = bits.byte(reg_byte);
    general_source = code < 16;
    return reg(code);
  }
};

std::string special(Decoder& d) {
  std::string cond = d.compare(3, 5, 4);
  std::string action;
  switch (unsigned op = d.bits.get(51, 4)) {
    case 0:
      d.form = "No Operation";
      if (!cond.empty()) d.reserve("a comparison with nothing to do");
      return "No Operation";
    case 1:
      d.form = "Goto";
      action = format("Goto line %u", d.bits.byte(7));
      break;
    case 2:
      d.form = "Break";
      action = "Break";
      break;
    case 3: {
      d.form = "SetTmpPML";
      unsigned level = d.bits.get(11, 4);
      action = format("SetTmpPML parental level %u, Goto line %u", level, d.bits.byte(7));
      break;
    }
    default:
      d.reserve(format("operation %u of group 0", op));
      return {};
  }
  return cond.empty() ? action : cond + " " + action;
}

std::string link_or_jump(Decoder& d) {
  bool jump = d.bits.flag(60);
  // Jumps use bytes 2 to 5 for their targets, so their comparison can only
  // name two registers, in bytes 6 and 7.
  std::string cond = jump ? d.compare(6, 7, -1) : d.compare(3, 5, 4);
  unsigned op = d.bits.get(51, 4);
  std::string action;
  if (op == 0) {
    d.form = "No Operation";
    action = "No Operation";
  } else {
    action = jump ? d.jump(op) : d.link(op);
  }
  return cond.empty() ? action : cond + " " + action;
}

// Groups 2 and 3 carry a comparison or a link, never both, since both would
// read bytes 6 and 7.
std::string set_then(Decoder& d, const std::string& cond, const std::string& set) {
  unsigned op = d.bits.get(51, 4);
  if (op != 0 && !cond.empty()) d.reserve("a comparison and a link in one command");
  if (!cond.empty()) return cond + " " + set;
  if (op == 0) return set;
  const char* form = d.form;  // a message about unused bits names the set
  std::string link = d.link(op);
  d.form = form;
  return set + "; " + link;
}

std::string system_set(Decoder& d) {
  bool direct = d.bits.flag(60);
  unsigned op = d.bits.get(59, 4);
  std::string cond = d.compare(6, 7, -1);
  std::string set;
  switch (op) {
    case 1: {
      d.form = "SetSTN";
      struct Stream {
        int byte;
        std::uint8_t reg;
      };
      for (Stream s : {Stream{3, 0x81}, Stream{4, 0x82}, Stream{5, 0x83}}) {
        if (!d.bits.flag(63 - 8 * s.byte)) continue;
        unsigned v = d.bits.get(62 - 8 * s.byte, 7);
        std::string value;
        if (!direct)
          value = d.general(v);
        else if (s.reg == 0x82)
          value = format("%u (stream %u%s)", v, v & 0x3F, v & 0x40 ? ", shown" : "");
        else
          value = format("%u", v);
        set += (set.empty() ? "SetSTN " : ", ") + nav_register_text(s.reg) + " = " + value;
      }
      if (set.empty()) set = "SetSTN (no stream changed)";
      break;
    }
    case 2: {
      d.form = "SetNVTMR";
      std::string timer = direct ? format("%u", d.bits.word(2)) : d.general(d.bits.get(35, 4));
      set = format("SetNVTMR %s = %s, %s = %u", nav_register_text(0x89).c_str(), timer.c_str(),
                   nav_register_text(0x8A).c_str(), d.bits.word(4));
      break;
    }
    case 3: {
      d.form = "SetGPRMMD";
      std::string value = direct ? format("%u", d.bits.word(2)) : d.general(d.bits.get(35, 4));
      bool counter = d.bits.flag(23);
      std::string dest = d.general(d.bits.get(19, 4));
      set = format("SetGPRMMD %s = %s, %s mode", dest.c_str(), value.c_str(),
                   counter ? "counter" : "register");
      break;
    }
    case 4: {
      d.form = "SetAMXMD";
      std::string value = direct ? format("0x%04x", d.bits.word(4)) : d.general(d.bits.get(19, 4));
      set = format("SetAMXMD %s = %s", nav_register_text(0x8B).c_str(), value.c_str());
      break;
    }
    case 6: {
      d.form = "SetHL_BTNN";
      std::string value;
      if (direct) {
        unsigned v = d.bits.word(4);
        value = v % 1024 ? format("%u", v) : format("%u (button %u)", v, v / 1024);
      } else {
        value = d.general(d.bits.get(19, 4));
      }
      set = format("SetHL_BTNN %s = %s", nav_register_text(0x88).c_str(), value.c_str());
      break;
    }
    default:
      d.reserve(format("system set operation %u", op));
      return {};
  }
  return set_then(d, cond, set);
}

std::string register_set(Decoder& d) {
  bool direct = d.bits.flag(60);
  unsigned op = d.bits.get(59, 4);
  d.form = "Set";
  std::string cond = d.compare(2, 7, 6);
  if (op == 0) d.reserve("set operation 0");
  std::string dest = d.general(d.bits.byte(3));
  bool general_source = false;
  std::string src = d.source(direct, 4, 5, general_source);
  std::string set = d.set(op, dest, src, general_source);
  return set_then(d, cond, set);
}

// Groups 4 to 6 set the general register of bits 51-48 and end in a link of
// the subset; they differ in what the comparison guards.
enum class Guard : std::uint8_t { link, set_and_link, set };

std::string combined(Decoder& d, Guard guard) {
  bool direct = d.bits.flag(60);
  unsigned op = d.bits.get(59, 4);
  unsigned r = d.bits.get(51, 4);
  std::string dest = format("g%u", r);
  std::string set, cond;
  if (guard == Guard::link) {
    cond = d.compare(-1, 5, 4, dest);
  } else {
    // A direct source fills bytes 2 and 3, so the comparison moves to byte
    // 4 and can only name registers.
    cond = direct ? d.compare(4, 5, -1) : d.compare(3, 5, 4);
  }
  if (op != 0) {
    bool general_source = false;
    std::string src = d.source(direct, 2, guard == Guard::link ? 3 : 2, general_source);
    set = d.set(op, dest, src, general_source);
  }
  std::string link = d.sub_link(false);
  d.form = "a combined set and link";

  auto join = [](const std::string& a, const std::string& b) {
    return a.empty() ? b : b.empty() ? a : a + "; " + b;
  };
  auto guarded = [&cond](const std::string& body) {
    return cond.empty() ? body : cond + " " + (body.empty() ? std::string("No Operation") : body);
  };
  std::string text;
  switch (guard) {
    case Guard::link:
      text = join(set, guarded(link));
      break;
    case Guard::set_and_link:
      text =
          guarded(!cond.empty() && !set.empty() && !link.empty() ? "{ " + set + "; " + link + " }"
                                                                 : join(set, link));
      break;
    case Guard::set:
      text = join(guarded(set), link);
      break;
  }
  return text.empty() ? "No Operation" : text;
}

std::string bytes_text(NavCommand b) {
  std::string text;
  for (std::uint8_t x : b) append_format(text, text.empty() ? "%02x" : " %02x", x);
  return text;
}

}  // namespace

std::string nav_register_text(std::uint8_t code) {
  if (code < 16) return format("g%u", unsigned{code});
  if (code >= 0x80 && code < 0x98)
    return format("s%u [%s]", code - 0x80u, kSystemRegisters[code - 0x80u]);
  return {};
}

std::string describe_nav_command(NavCommand cmd) {
  Decoder d(cmd);
  std::string text;
  switch (unsigned group = d.bits.get(63, 3)) {
    case 0:
      text = special(d);
      break;
    case 1:
      text = link_or_jump(d);
      break;
    case 2:
      text = system_set(d);
      break;
    case 3:
      text = register_set(d);
      break;
    case 4:
      text = combined(d, Guard::link);
      break;
    case 5:
      text = combined(d, Guard::set_and_link);
      break;
    case 6:
      text = combined(d, Guard::set);
      break;
    default:
      d.reserve(format("command group %u", group));
      break;
  }
  if (d.fault.empty() && d.bits.stray())
    d.fault = format("bits that %s does not use are set", d.form);
  if (!d.fault.empty()) return " Reserved command (" + d.fault + "): " + bytes_text(cmd);
  return " " + text;
}

}  // namespace quillon

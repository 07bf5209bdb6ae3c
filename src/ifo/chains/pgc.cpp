#include "ifo/chains/pgc.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dvd/nav_command.h"
#include "ifo/list_file.h"
#include "ifo/values.h"
#include "platform/format.h"

namespace quillon {

namespace {

// Record layout: offsets inside the fixed part.
constexpr std::size_t kPrograms = 2;
constexpr std::size_t kCells = 3;
constexpr std::size_t kPlaybackTime = 4;
constexpr std::size_t kUserOps = 8;
constexpr std::size_t kAudioControl = 12;
constexpr std::size_t kSubpictureControl = 28;
constexpr std::size_t kNextPgc = 156;
constexpr std::size_t kPrevPgc = 158;
constexpr std::size_t kGoUpPgc = 160;
constexpr std::size_t kPlaybackMode = 162;
constexpr std::size_t kStillTime = 163;
constexpr std::size_t kPalette = 164;
constexpr std::size_t kCommandTableOffset = 228;
constexpr std::size_t kProgramMapOffset = 230;
constexpr std::size_t kCellPlaybackOffset = 232;
constexpr std::size_t kCellPositionOffset = 234;
constexpr std::size_t kCommandHeaderSize = 8;
constexpr std::size_t kCommandSize = 8;

constexpr const char* kGroupNames[3] = {"Pre", "Post", "Cell"};
constexpr const char* kGroupKeys[3] = {"pre", "post", "cell"};
constexpr const char* kGroupCountKeys[3] = {"cmdt_pre_ns", "cmdt_post_ns", "cmdt_cmds_ns"};

constexpr const char* kCutCaption = "IFO disassembler error!";

// The record at buffer[offset], bounded by the end of buffer.
Bytes record_of(Bytes buffer, std::uint32_t offset) {
  return offset <= buffer.size() ? buffer.subspan(offset) : Bytes{};
}

bool fits(Bytes rec, std::size_t off, std::size_t n) {
  return off <= rec.size() && n <= rec.size() - off;
}

std::string play_time_text(Bytes t) {
  return format("%d%d:%d%d:%d%d.%d%d", t[0] >> 4, t[0] & 15, t[1] >> 4, t[1] & 15, t[2] >> 4,
                t[2] & 15, (t[3] >> 4) & 3, t[3] & 15);
}

std::string command_text(Bytes c) {
  std::string line = hex_bytes_text(c.first(kCommandSize), false);
  line += describe_nav_command(NavCommand(c.data(), kCommandSize));
  return line;
}

// Walks the same record for the view and the disassembler and says where it is cut.
class ViewWriter {
 public:
  ViewWriter(IfoContext& c, std::uint16_t indent, Bytes rec)
      : out_(c.listing), pad_(indent, ' '), rec_(rec) {}

  void line(const std::string& text) { out_.add_line(pad_ + text); }
  // True when n bytes at off lie inside; otherwise the one line saying where the record is cut.
  bool need(std::size_t off, std::size_t n, const std::string& what) {
    if (fits(rec_, off, n)) return true;
    line(format("PGC: The record ends after %zu bytes; %s at byte %zu lies beyond it", rec_.size(),
                what.c_str(), off));
    return false;
  }

 private:
  Listing& out_;
  std::string pad_;
  Bytes rec_;
};

void view_record(ViewWriter& w, Bytes rec) {
  ByteReader r(rec);
  if (!w.need(kPrograms, 2, "the program and cell counts")) return;
  int programs = r.u8_at(kPrograms) & 0x7f;
  int cells = r.u8_at(kCells);
  w.line(format("PGC: Number of Programs: %d", programs));
  w.line(format("PGC: Number of Cells: %d", cells));
  if (!w.need(kPlaybackTime, 4, "the playback time")) return;
  w.line("PGC: Play Back Time: " + play_time_text(rec.subspan(kPlaybackTime, 4)));
  if (!w.need(kUserOps, 4, "the prohibited user operations")) return;
  w.line(format("PGC: Prohibited user operations: %08x", r.u32_at(kUserOps)));
  for (int n = 1; n <= 8; ++n) {
    std::size_t off = kAudioControl + 2 * static_cast<std::size_t>(n - 1);
    if (!w.need(off, 2, format("audio stream %d status", n))) return;
    w.line(format("PGC: Audio stream %d status: %04x", n, r.u16_at(off)));
  }
  for (int n = 1; n <= 32; ++n) {
    std::size_t off = kSubpictureControl + 4 * static_cast<std::size_t>(n - 1);
    if (!w.need(off, 4, format("sub-picture stream %d status", n))) return;
    w.line(format("PGC: Sub-Picture stream %d status: %08x", n, r.u32_at(off)));
  }
  if (!w.need(kNextPgc, 2, "the next PGC number")) return;
  w.line(format("PGC: Next PGC number: %d", r.u16_at(kNextPgc)));
  if (!w.need(kPrevPgc, 2, "the previous PGC number")) return;
  w.line(format("PGC: Previous PGC number: %d", r.u16_at(kPrevPgc)));
  if (!w.need(kGoUpPgc, 2, "the go-up PGC number")) return;
  w.line(format("PGC: Go Up PGC number: %d", r.u16_at(kGoUpPgc)));
  if (!w.need(kPlaybackMode, 2, "the playback mode and still time")) return;
  w.line(format("PGC: PG Play back mode: %x", r.u8_at(kPlaybackMode)));
  w.line(format("PGC: Still time in seconds (255 = infinite): %d", r.u8_at(kStillTime)));
  w.line("PGC: Sub-Picture palette as YCrCb:");
  for (int c = 0; c < 16; ++c) {
    std::size_t off = kPalette + 4 * static_cast<std::size_t>(c);
    if (!w.need(off, 4, format("palette colour %d", c))) return;
    w.line(format("  Color %d: %03d-%03d-%03d", c, r.u8_at(off + 1), r.u8_at(off + 2),
                  r.u8_at(off + 3)));
  }

  if (!w.need(kCommandTableOffset, 2, "the command table offset")) return;
  std::size_t cmdt = r.u16_at(kCommandTableOffset);
  w.line(format("PGC: Memory offset of PGC Command Table: %zu", cmdt));
  if (cmdt == 0) {
    w.line("    There is no PGC Command Table");
  } else {
    if (!w.need(cmdt, kCommandHeaderSize, "the command table header")) return;
    std::size_t at = cmdt + kCommandHeaderSize;
    for (int g = 0; g < 3; ++g) {
      int count = r.u16_at(cmdt + 2 * static_cast<std::size_t>(g));
      w.line(format("    There are %d %s Commands", count, kGroupNames[g]));
      for (int n = 1; n <= count; ++n, at += kCommandSize) {
        if (!w.need(at, kCommandSize, format("%s command %d", kGroupKeys[g], n))) return;
        w.line(format("      %d: ", n) + command_text(rec.subspan(at, kCommandSize)));
      }
    }
  }

  if (!w.need(kProgramMapOffset, 2, "the program map offset")) return;
  std::size_t pgmap = r.u16_at(kProgramMapOffset);
  w.line(format("PGC: Memory offset of PGC Program Map: %zu", pgmap));
  if (pgmap == 0) {
    w.line("    There is no PGC Program Map");
    if (programs != 0) w.line(format("      This is an ERROR as there are %d programs", programs));
  } else {
    for (int p = 1; p <= programs; ++p) {
      std::size_t off = pgmap + static_cast<std::size_t>(p - 1);
      if (!w.need(off, 1, format("the entry cell of program %d", p))) return;
      w.line(format("    Entry cell number for Program %d: %d", p, r.u8_at(off)));
    }
  }

  if (!w.need(kCellPlaybackOffset, 2, "the cell playback table offset")) return;
  std::size_t pbit = r.u16_at(kCellPlaybackOffset);
  w.line(format("PGC: Memory offset of Cell Playback Information Table: %zu", pbit));
  if (pbit == 0) {
    w.line("    There is no PGC Playback Information Table");
    if (cells != 0)
      w.line(format("      This is an ERROR as there are %d cells in this program.", cells));
  } else {
    for (int n = 1; n <= cells; ++n) {
      std::size_t off = pbit + PgcAssembly::kCellPlaybackSize * static_cast<std::size_t>(n - 1);
      if (!w.need(off, PgcAssembly::kCellPlaybackSize, format("the playback entry of cell %d", n)))
        return;
      w.line(format("    Cell %d category: %x %x %d %d", n, r.u8_at(off), r.u8_at(off + 1),
                    r.u8_at(off + 2), r.u8_at(off + 3)));
      w.line(format("    Cell %d Play Back Time: ", n) + play_time_text(rec.subspan(off + 4, 4)));
      w.line(format("    Cell %d entry point sector: %d", n,
                    static_cast<std::int32_t>(r.u32_at(off + 8))));
      w.line(format("    Cell %d first ILVU VOBU end sector: %d", n,
                    static_cast<std::int32_t>(r.u32_at(off + 12))));
      w.line(format("    Cell %d start sector of last VOUB: %d", n,
                    static_cast<std::int32_t>(r.u32_at(off + 16))));
      w.line(format("    Cell %d last sector of this cell: %d", n,
                    static_cast<std::int32_t>(r.u32_at(off + 20))));
    }
  }

  if (!w.need(kCellPositionOffset, 2, "the cell position table offset")) return;
  std::size_t posit = r.u16_at(kCellPositionOffset);
  w.line(format("PGC: Memory offset of Cell Position Information Table: %zu", posit));
  if (posit == 0) {
    w.line("    There is no Cell Position Information Table");
    if (cells != 0) w.line(format("      This is an ERROR as there are %d cells", cells));
  } else {
    for (int n = 1; n <= cells; ++n) {
      std::size_t off = posit + PgcAssembly::kCellPositionSize * static_cast<std::size_t>(n - 1);
      if (!w.need(off, PgcAssembly::kCellPositionSize, format("the position entry of cell %d", n)))
        return;
      w.line(format("    VOB ID number %d of this Cell %d", r.u16_at(off), r.u8_at(off + 3)));
    }
  }
}

// The disassembler's side: keys into the section, a message box where the record is cut.
class KeyWriter {
 public:
  KeyWriter(IfoContext& c, Bytes rec, std::string_view prefix, std::string_view section)
      : c_(c), rec_(rec), prefix_(prefix), section_(section) {}

  void put(const std::string& key_suffix, const std::string& value) {
    put_value(c_, section_, prefix_ + key_suffix, value);
  }
  bool need(std::size_t off, std::size_t n, const std::string& what) {
    if (fits(rec_, off, n)) return true;
    c_.shell.message_box(
        format("In [%.*s] the program chain record ends after %zu bytes; %s at "
               "byte %zu lies beyond it",
               static_cast<int>(section_.size()), section_.data(), rec_.size(), what.c_str(), off),
        kCutCaption, MessageType::ok);
    return false;
  }

 private:
  IfoContext& c_;
  Bytes rec_;
  std::string prefix_;
  std::string_view section_;
};

std::string dec(std::uint32_t v) {
  return format("%d", static_cast<std::int32_t>(v));
}

void disassemble_record(KeyWriter& w, Bytes rec) {
  ByteReader r(rec);
  if (!w.need(0, 4, "the counts")) return;
  w.put("cnt", hex_bytes_text(rec.subspan(0, 4), false));
  if (!w.need(kPlaybackTime, 4, "the playback time")) return;
  w.put("pb_tm", hex_bytes_text(rec.subspan(kPlaybackTime, 4), false));
  if (!w.need(kUserOps, 4, "the prohibited user operations")) return;
  w.put("uop_ctl", format("%08x", r.u32_at(kUserOps)));
  for (int n = 1; n <= 8; ++n) {
    std::size_t off = kAudioControl + 2 * static_cast<std::size_t>(n - 1);
    if (!w.need(off, 2, format("audio stream %d status", n))) return;
    w.put(format("ast_ctlt%02d", n), format("%04x", r.u16_at(off)));
  }
  for (int n = 1; n <= 32; ++n) {
    std::size_t off = kSubpictureControl + 4 * static_cast<std::size_t>(n - 1);
    if (!w.need(off, 4, format("sub-picture stream %d status", n))) return;
    w.put(format("spst_ctlt%02d", n), format("%08x", r.u32_at(off)));
  }
  if (!w.need(kNextPgc, 8, "the navigation control")) return;
  w.put("nv_ctl", hex_groups_text(rec.subspan(kNextPgc, 8), false));
  for (int c = 1; c <= 16; ++c) {
    std::size_t off = kPalette + 4 * static_cast<std::size_t>(c - 1);
    if (!w.need(off, 4, format("palette colour %d", c - 1))) return;
    w.put(format("sp_plt%02d", c), format("%08x", r.u32_at(off)));
  }

  if (!w.need(kCommandTableOffset, 2, "the command table offset")) return;
  std::size_t cmdt = r.u16_at(kCommandTableOffset);
  w.put("cmdt_sa", dec(static_cast<std::uint32_t>(cmdt)));
  if (cmdt != 0) {
    if (!w.need(cmdt, kCommandHeaderSize, "the command table header")) return;
    int counts[3];
    for (int g = 0; g < 3; ++g) {
      counts[g] = r.u16_at(cmdt + 2 * static_cast<std::size_t>(g));
      w.put(kGroupCountKeys[g], format("%d", counts[g]));
    }
    std::size_t at = cmdt + kCommandHeaderSize;
    for (int g = 0; g < 3; ++g) {
      for (int n = 1; n <= counts[g]; ++n, at += kCommandSize) {
        if (!w.need(at, kCommandSize, format("%s command %d", kGroupKeys[g], n))) return;
        w.put(format("%s%d", kGroupKeys[g], n),
              hex_bytes_text(rec.subspan(at, kCommandSize), false));
      }
    }
  }

  int programs = r.u8_at(kPrograms) & 0x7f;
  int cells = r.u8_at(kCells);

  if (!w.need(kProgramMapOffset, 2, "the program map offset")) return;
  std::size_t pgmap = r.u16_at(kProgramMapOffset);
  w.put("pgmap_sa", dec(static_cast<std::uint32_t>(pgmap)));
  if (pgmap != 0) {
    for (int p = 1; p <= programs; ++p) {
      std::size_t off = pgmap + static_cast<std::size_t>(p - 1);
      if (!w.need(off, 1, format("the entry cell of program %d", p))) return;
      w.put(format("pgmap_prog_entry_cell%02d", p), format("%d", r.u8_at(off)));
    }
  }

  if (!w.need(kCellPlaybackOffset, 2, "the cell playback table offset")) return;
  std::size_t pbit = r.u16_at(kCellPlaybackOffset);
  w.put("c_pbit_sa", dec(static_cast<std::uint32_t>(pbit)));
  if (pbit != 0) {
    for (int n = 1; n <= cells; ++n) {
      std::size_t off = pbit + PgcAssembly::kCellPlaybackSize * static_cast<std::size_t>(n - 1);
      if (!w.need(off, PgcAssembly::kCellPlaybackSize, format("the playback entry of cell %d", n)))
        return;
      std::string cell = format("c_pbit_cell%03d_", n);
      w.put(cell + "cat", hex_bytes_text(rec.subspan(off, 4), false));
      w.put(cell + "pbtm", hex_bytes_text(rec.subspan(off + 4, 4), false));
      w.put(cell + "fvobu_sa", dec(r.u32_at(off + 8)));
      w.put(cell + "filvu_ea", dec(r.u32_at(off + 12)));
      w.put(cell + "lvobu_sa", dec(r.u32_at(off + 16)));
      w.put(cell + "lvobu_ea", dec(r.u32_at(off + 20)));
    }
  }

  if (!w.need(kCellPositionOffset, 2, "the cell position table offset")) return;
  std::size_t posit = r.u16_at(kCellPositionOffset);
  w.put("c_posit_sa", dec(static_cast<std::uint32_t>(posit)));
  if (posit != 0) {
    for (int n = 1; n <= cells; ++n) {
      std::size_t off = posit + PgcAssembly::kCellPositionSize * static_cast<std::size_t>(n - 1);
      if (!w.need(off, PgcAssembly::kCellPositionSize, format("the position entry of cell %d", n)))
        return;
      std::string cell = format("c_posit_cell%03d_", n);
      w.put(cell + "vobid", format("%d", r.u16_at(off)));
      w.put(cell + "cellid", format("%d", r.u8_at(off + 3)));
    }
  }
}

// The assembler's lookups in one section, every key after the prefix.
class KeyReader {
 public:
  KeyReader(IfoContext& c, std::string_view section, std::string_view prefix)
      : c_(c), section_(section), prefix_(prefix) {}

  std::string key(const std::string& suffix) const { return prefix_ + suffix; }
  // Missing without a message: the end of a list counted by presence.
  std::optional<std::string> find(const std::string& suffix) const {
    return lookup_value(c_, section_, key(suffix));
  }
  // Missing with the report every field key gets.
  std::optional<std::string> read(const std::string& suffix) {
    return lookup_or_report(c_, section_, key(suffix), kPgcMissingCaption);
  }

 private:
  IfoContext& c_;
  std::string_view section_;
  std::string prefix_;
};

void store_be(std::span<std::uint8_t> b, std::size_t off, std::size_t width, std::uint32_t v) {
  for (std::size_t i = width; i-- > 0;) {
    b[off + i] = static_cast<std::uint8_t>(v);
    v >>= 8;
  }
}

}  // namespace

void view_pgc(IfoContext& c, std::uint16_t indent, Bytes buffer, std::uint32_t offset) {
  ViewWriter w(c, indent, record_of(buffer, offset));
  if (offset > buffer.size()) {
    w.line(format("PGC: The record at byte %u lies beyond the %zu bytes of data", offset,
                  buffer.size()));
    return;
  }
  view_record(w, record_of(buffer, offset));
}

void disassemble_pgc(IfoContext& c, Bytes buffer, std::uint32_t offset, std::string_view key_prefix,
                     std::string_view section) {
  if (offset > buffer.size()) {
    c.shell.message_box(
        format("In [%.*s] the program chain record at byte %u lies beyond the %zu bytes of data",
               static_cast<int>(section.size()), section.data(), offset, buffer.size()),
        kCutCaption, MessageType::ok);
    return;
  }
  KeyWriter w(c, record_of(buffer, offset), key_prefix, section);
  disassemble_record(w, record_of(buffer, offset));
}

void assemble_pgc(IfoContext& c, std::string_view section, std::string_view key_prefix) {
  PgcAssembly& a = c.ifo.pgc_assembly;
  KeyReader k(c, section, key_prefix);

  // Cell positions: the first missing VOB ID ends the list.
  a.cell_position.clear();
  for (int n = 1; a.cell_position.size() < PgcAssembly::kMaxCells; ++n) {
    std::string cell = format("c_posit_cell%03d_", n);
    auto vobid = k.find(cell + "vobid");
    if (!vobid) break;
    std::array<std::uint8_t, PgcAssembly::kCellPositionSize> rec{};
    store_be(rec, 0, 2, read_decimal_u16(*vobid));
    if (auto id = k.read(cell + "cellid")) rec[3] = read_decimal_u8(*id);
    a.cell_position.push_back(rec);
  }

  // Cell playback: the first missing category ends the list.
  a.cell_playback.clear();
  for (int n = 1; a.cell_playback.size() < PgcAssembly::kMaxCells; ++n) {
    std::string cell = format("c_pbit_cell%03d_", n);
    auto cat = k.find(cell + "cat");
    if (!cat) break;
    std::array<std::uint8_t, PgcAssembly::kCellPlaybackSize> rec{};
    read_hex_bytes(*cat, std::span(rec).subspan(0, 4));
    if (auto v = k.read(cell + "pbtm")) read_hex_bytes(*v, std::span(rec).subspan(4, 4));
    static constexpr const char* kSectors[4] = {"fvobu_sa", "filvu_ea", "lvobu_sa", "lvobu_ea"};
    for (std::size_t i = 0; i < 4; ++i)
      if (auto v = k.read(cell + kSectors[i])) store_be(rec, 8 + 4 * i, 4, read_decimal_u32(*v));
    a.cell_playback.push_back(rec);
  }

  // Program map: the first missing entry ends it; an odd count gains the pad byte.
  a.program_map.fill(0);
  a.program_map_count = 0;
  for (int n = 1; a.program_map_count < PgcAssembly::kMaxMapEntries; ++n) {
    auto v = k.find(format("pgmap_prog_entry_cell%02d", n));
    if (!v) break;
    a.program_map[a.program_map_count++] = read_decimal_u8(*v);
  }
  if (a.program_map_count % 2) ++a.program_map_count;

  // Command table. Missing counts are 0 without a message; a missing command is
  // reported and the ones behind it move up. The store holds 384 commands: the
  // counts are cut to what it holds, so the header never claims more than is there.
  a.command_count = 0;
  a.commands.fill(0);
  std::uint32_t counts[3];
  for (int g = 0; g < 3; ++g) {
    auto v = k.find(kGroupCountKeys[g]);
    counts[g] = v ? read_decimal_u16(*v) : 0;
  }
  std::uint32_t room = PgcAssembly::kMaxCommands;
  bool too_many = false;
  for (auto& n : counts) {
    if (n > room) {
      n = room;
      too_many = true;
    }
    room -= n;
  }
  if (too_many)
    c.shell.message_box(
        format("In [%.*s] more than %zu commands are listed; the commands beyond them are left out",
               static_cast<int>(section.size()), section.data(), PgcAssembly::kMaxCommands),
        std::string(kPgcErrorCaption), MessageType::ok);
  for (int g = 0; g < 3; ++g) {
    for (std::uint32_t n = 1; n <= counts[g]; ++n) {
      auto v = k.read(format("%s%u", kGroupKeys[g], n));
      if (!v) continue;
      read_hex_bytes(*v, std::span(a.commands).subspan(kCommandSize * a.command_count, 8));
      ++a.command_count;
    }
  }
  std::uint32_t listed = counts[0] + counts[1] + counts[2];
  store_be(a.command_header, 0, 2, counts[0]);
  store_be(a.command_header, 2, 2, counts[1]);
  store_be(a.command_header, 4, 2, counts[2]);
  store_be(a.command_header, 6, 2, static_cast<std::uint32_t>(kCommandSize * listed + 7));

  // The fixed part.
  a.header.fill(0);
  if (auto v = k.read("cnt")) read_hex_bytes(*v, std::span(a.header).subspan(0, 4));

  int programs = a.header[kPrograms] & 0x7f;
  if (programs != a.program_map_count && programs != a.program_map_count - 1)
    c.shell.message_box(
        "Number of Programs in cnt not equal to number of programs defined in PGMAP_PROG ",
        std::string(kPgcErrorCaption), MessageType::ok);
  if (a.header[kCells] != a.cell_playback.size())
    c.shell.message_box(
        format("In [%s] at [%.*s] the number of Cells in cnt not equal to number "
               "of cells defined in C_PBIT. Cell count = %d and C_PBIT = %d ",
               c.ifo.list_file_path.c_str(), static_cast<int>(section.size()), section.data(),
               a.header[kCells], static_cast<int>(a.cell_playback.size())),
        std::string(kPgcErrorCaption), MessageType::ok);

  std::span<std::uint8_t> h(a.header);
  if (auto v = k.read("pb_tm")) read_hex_bytes(*v, h.subspan(kPlaybackTime, 4));
  if (auto v = k.read("uop_ctl")) store_be(h, kUserOps, 4, parse_hex_number(*v));
  for (int n = 1; n <= 8; ++n)
    if (auto v = k.read(format("ast_ctlt%02d", n)))
      store_be(h, kAudioControl + 2 * static_cast<std::size_t>(n - 1), 2, parse_hex_number(*v));
  for (int n = 1; n <= 32; ++n)
    if (auto v = k.read(format("spst_ctlt%02d", n)))
      store_be(h, kSubpictureControl + 4 * static_cast<std::size_t>(n - 1), 4,
               parse_hex_number(*v));
  if (auto v = k.read("nv_ctl")) read_hex_groups(*v, h.subspan(kNextPgc, 8));
  for (int n = 1; n <= 16; ++n)
    if (auto v = k.read(format("sp_plt%02d", n)))
      store_be(h, kPalette + 4 * static_cast<std::size_t>(n - 1), 4, parse_hex_number(*v));
}

std::uint16_t layout_pgc(IfoContext& c) {
  PgcAssembly& a = c.ifo.pgc_assembly;
  std::size_t size = PgcAssembly::kFixedSize;
  std::size_t cmdt = 0, pgmap = 0, pbit = 0, posit = 0;
  if (a.command_count > 0) {
    cmdt = size;
    size += kCommandHeaderSize + kCommandSize * a.command_count;
  }
  if (a.program_map_count > 0) {
    pgmap = size;
    size += a.program_map_count;
  }
  if (!a.cell_playback.empty()) {
    pbit = size;
    size += PgcAssembly::kCellPlaybackSize * a.cell_playback.size();
  }
  if (!a.cell_position.empty()) {
    posit = size;
    size += PgcAssembly::kCellPositionSize * a.cell_position.size();
  }
  std::span<std::uint8_t> h(a.header);
  store_be(h, kCommandTableOffset, 2, static_cast<std::uint32_t>(cmdt));
  store_be(h, kProgramMapOffset, 2, static_cast<std::uint32_t>(pgmap));
  store_be(h, kCellPlaybackOffset, 2, static_cast<std::uint32_t>(pbit));
  store_be(h, kCellPositionOffset, 2, static_cast<std::uint32_t>(posit));
  return static_cast<std::uint16_t>(size);
}

void copy_pgc(IfoContext& c, std::span<std::uint8_t> destination) {
  PgcAssembly& a = c.ifo.pgc_assembly;
  std::size_t at = 0;
  auto release = [&] {
    a.cell_playback.clear();
    a.cell_position.clear();
  };
  // Copies one part when it fits into what remains; otherwise reports and stops.
  auto part = [&](Bytes bytes) {
    if (bytes.size() > destination.size() - at) {
      c.shell.message_box("Internal error, data size exceeds buffer size", "EC101",
                          MessageType::ok);
      release();
      return false;
    }
    std::copy(bytes.begin(), bytes.end(), destination.begin() + static_cast<std::ptrdiff_t>(at));
    at += bytes.size();
    return true;
  };
  if (!part(a.header)) return;
  if (a.command_count > 0) {
    if (!part(a.command_header)) return;
    if (!part(Bytes(a.commands).first(kCommandSize * a.command_count))) return;
  }
  if (!part(Bytes(a.program_map).first(a.program_map_count))) return;
  for (const auto& rec : a.cell_playback)
    if (!part(rec)) return;
  for (const auto& rec : a.cell_position)
    if (!part(rec)) return;
  release();
}

}  // namespace quillon

#include "ifo/chains/pgc.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dvd/nav_command.h"
#include "ifo/field_rows.h"
#include "ifo/list_file.h"
#include "ifo/table_bytes.h"
#include "ifo/values.h"
#include "platform/format.h"
#include "platform/short_text.h"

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

// The record at buffer[offset], bounded by the end of buffer.
Bytes record_of(Bytes buffer, std::uint32_t offset) {
  return offset <= buffer.size() ? buffer.subspan(offset) : Bytes{};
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

// How the view shows a field of the record.
enum class Shown : std::uint8_t {
  none,      // written into the list file only
  label,     // the view text alone, a heading
  decimal,   // "%d" of the number
  hex,       // "%x"
  hex4,      // "%04x"
  hex8,      // "%08x"
  time,      // the BCD playback time, "hh:mm:ss.ff"
  counts,    // two lines: the programs (low 7 bits) and the cells
  mode,      // "%x" of the first byte, then a line with the second (the still time)
  colour,    // "%03d-%03d-%03d" of bytes 1 to 3
  category,  // "%x %x %d %d" of the four bytes
  position,  // "VOB ID number %d of this Cell %d": bytes 0-1 and byte 3
};

// One field of the record, described once: where it lies and its key (the
// list file's, for the disassembler and the assembly reader), its line in
// the view, and what the view and the disassembler say lies there when the
// record is cut before it. A "%d" in view or what takes the entry number, or
// in a cell's entry the cell number.
// Which field of Pgc (pgc.h) a keyed field fills.
enum class Member : std::uint8_t {
  none,
  counts,
  playback_time,
  user_ops,
  audio_control,
  subpicture_control,
  navigation,
  palette,
  command_table,
  program_map,
  cell_playback,
  cell_position,
  program_entry,
  cell_category,
  cell_time,
  first_vobu_start,
  first_ilvu_end,
  last_vobu_start,
  last_vobu_end,
  vob_id,
  cell_id,
};

struct PgcField {
  FieldRow row;                // row.key nullptr: shown only
  const char* view = nullptr;  // the line before the value
  Shown shown = Shown::none;
  const char* what = nullptr;  // nullptr: its part was checked as a whole
  bool from_zero = false;      // entries numbered from 0 in view and what
  Member member = Member::none;
};

constexpr FieldForm kBytes = FieldForm::hex_bytes;
constexpr FieldForm kHex = FieldForm::hex_number;
constexpr FieldForm kDec = FieldForm::decimal;

// The fixed part, in the order of the view and of the keys.
constexpr PgcField kFixed[] = {
    {.row = {.offset = 0, .width = 4, .key = "cnt", .form = kBytes},
     .what = "the counts",
     .member = Member::counts},
    {.row = {.offset = kPrograms, .width = 2, .key = nullptr, .form = kDec},
     .shown = Shown::counts,
     .what = "the program and cell counts"},
    {.row = {.offset = kPlaybackTime, .width = 4, .key = "pb_tm", .form = kBytes},
     .view = "PGC: Play Back Time: ",
     .shown = Shown::time,
     .what = "the playback time",
     .member = Member::playback_time},
    {.row = {.offset = kUserOps, .width = 4, .key = "uop_ctl", .form = kHex},
     .view = "PGC: Prohibited user operations: ",
     .shown = Shown::hex8,
     .what = "the prohibited user operations",
     .member = Member::user_ops},
    {.row = {.offset = kAudioControl,
             .width = 2,
             .key = "ast_ctlt%02d",
             .form = kHex,
             .repeat = {.max = 8}},
     .view = "PGC: Audio stream %d status: ",
     .shown = Shown::hex4,
     .what = "audio stream %d status",
     .member = Member::audio_control},
    {.row = {.offset = kSubpictureControl,
             .width = 4,
             .key = "spst_ctlt%02d",
             .form = kHex,
             .repeat = {.max = 32}},
     .view = "PGC: Sub-Picture stream %d status: ",
     .shown = Shown::hex8,
     .what = "sub-picture stream %d status",
     .member = Member::subpicture_control},
    {.row = {.offset = kNextPgc, .width = 8, .key = "nv_ctl", .form = FieldForm::hex_groups},
     .what = "the navigation control",
     .member = Member::navigation},
    {.row = {.offset = kNextPgc, .width = 2, .key = nullptr, .form = kDec},
     .view = "PGC: Next PGC number: ",
     .shown = Shown::decimal,
     .what = "the next PGC number"},
    {.row = {.offset = kPrevPgc, .width = 2, .key = nullptr, .form = kDec},
     .view = "PGC: Previous PGC number: ",
     .shown = Shown::decimal,
     .what = "the previous PGC number"},
    {.row = {.offset = kGoUpPgc, .width = 2, .key = nullptr, .form = kDec},
     .view = "PGC: Go Up PGC number: ",
     .shown = Shown::decimal,
     .what = "the go-up PGC number"},
    // The playback mode and, in the byte behind it, the still time.
    {.row = {.offset = kPlaybackMode, .width = 2, .key = nullptr, .form = kDec},
     .view = "PGC: PG Play back mode: ",
     .shown = Shown::mode,
     .what = "the playback mode and still time"},
    {.row = {.offset = kPalette, .width = 0, .key = nullptr, .form = kDec},
     .view = "PGC: Sub-Picture palette as YCrCb:",
     .shown = Shown::label},
    {.row =
         {.offset = kPalette, .width = 4, .key = "sp_plt%02d", .form = kHex, .repeat = {.max = 16}},
     .view = "  Color %d: ",
     .shown = Shown::colour,
     .what = "palette colour %d",
     .from_zero = true,
     .member = Member::palette},
};

// The start offsets of the four parts behind the fixed part; written, never read back.
constexpr PgcField kCmdtSa = {.row = {.offset = kCommandTableOffset,
                                      .width = 2,
                                      .key = "cmdt_sa",
                                      .form = kDec,
                                      .assembled = false},
                              .view = "PGC: Memory offset of PGC Command Table: ",
                              .shown = Shown::decimal,
                              .what = "the command table offset",
                              .member = Member::command_table};
constexpr PgcField kPgmapSa = {.row = {.offset = kProgramMapOffset,
                                       .width = 2,
                                       .key = "pgmap_sa",
                                       .form = kDec,
                                       .assembled = false},
                               .view = "PGC: Memory offset of PGC Program Map: ",
                               .shown = Shown::decimal,
                               .what = "the program map offset",
                               .member = Member::program_map};
constexpr PgcField kPbitSa = {.row = {.offset = kCellPlaybackOffset,
                                      .width = 2,
                                      .key = "c_pbit_sa",
                                      .form = kDec,
                                      .assembled = false},
                              .view = "PGC: Memory offset of Cell Playback Information Table: ",
                              .shown = Shown::decimal,
                              .what = "the cell playback table offset",
                              .member = Member::cell_playback};
constexpr PgcField kPositSa = {.row = {.offset = kCellPositionOffset,
                                       .width = 2,
                                       .key = "c_posit_sa",
                                       .form = kDec,
                                       .assembled = false},
                               .view = "PGC: Memory offset of Cell Position Information Table: ",
                               .shown = Shown::decimal,
                               .what = "the cell position table offset",
                               .member = Member::cell_position};

// One entry of the program map, one byte per program.
constexpr PgcField kProgramEntry[] = {
    {.row = {.offset = 0,
             .width = 1,
             .key = "pgmap_prog_entry_cell%02d",
             .form = kDec,
             .repeat = {.max = 127}},
     .view = "    Entry cell number for Program %d: ",
     .shown = Shown::decimal,
     .what = "the entry cell of program %d",
     .member = Member::program_entry},
};

// One entry of the cell playback table, keys and lines numbered by the cell.
constexpr PgcField kCellPlayback[] = {
    {.row = {.offset = 0, .width = 4, .key = "c_pbit_cell%03d_cat", .form = kBytes},
     .view = "    Cell %d category: ",
     .shown = Shown::category,
     .member = Member::cell_category},
    {.row = {.offset = 4, .width = 4, .key = "c_pbit_cell%03d_pbtm", .form = kBytes},
     .view = "    Cell %d Play Back Time: ",
     .shown = Shown::time,
     .member = Member::cell_time},
    {.row = {.offset = 8, .width = 4, .key = "c_pbit_cell%03d_fvobu_sa", .form = kDec},
     .view = "    Cell %d entry point sector: ",
     .shown = Shown::decimal,
     .member = Member::first_vobu_start},
    {.row = {.offset = 12, .width = 4, .key = "c_pbit_cell%03d_filvu_ea", .form = kDec},
     .view = "    Cell %d first ILVU VOBU end sector: ",
     .shown = Shown::decimal,
     .member = Member::first_ilvu_end},
    {.row = {.offset = 16, .width = 4, .key = "c_pbit_cell%03d_lvobu_sa", .form = kDec},
     .view = "    Cell %d start sector of last VOUB: ",
     .shown = Shown::decimal,
     .member = Member::last_vobu_start},
    {.row = {.offset = 20, .width = 4, .key = "c_pbit_cell%03d_lvobu_ea", .form = kDec},
     .view = "    Cell %d last sector of this cell: ",
     .shown = Shown::decimal,
     .member = Member::last_vobu_end},
};

// One entry of the cell position table.
constexpr PgcField kCellPosition[] = {
    {.row = {.offset = 0, .width = 4, .key = nullptr, .form = kDec},
     .view = "    VOB ID number ",
     .shown = Shown::position},
    {.row = {.offset = 0, .width = 2, .key = "c_posit_cell%03d_vobid", .form = kDec},
     .member = Member::vob_id},
    {.row = {.offset = 3, .width = 1, .key = "c_posit_cell%03d_cellid", .form = kDec},
     .member = Member::cell_id},
};

// The text with its first "%d" replaced by the number.
std::string numbered(const char* text, std::size_t number) {
  std::string out(text);
  std::size_t at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(number));
  return out;
}

// The number an entry goes by in view and what: a cell's number, or its own.
std::size_t entry_number(const PgcField& f, std::size_t entry, std::size_t record) {
  if (record) return record;
  return f.from_zero ? entry - 1 : entry;
}

std::size_t entries_of(const PgcField& f, Bytes part, std::size_t count) {
  return count ? count : field_entries(f.row, part);
}

// The parts of the record behind the fixed part, as a sink hears of one that is absent.
enum class Part : std::uint8_t { commands, program_map, cell_playback, cell_position };

// What the one walk of a record hands on: the view's lines, the disassembly's keys, or the
// fields of Pgc. Each side takes the fields it has a use for; the walk checks that each
// field taken lies inside the record, so the view and the disassembly stop where their
// own fields are cut.
class PgcSink {
 public:
  virtual ~PgcSink() = default;
  virtual bool takes(const PgcField& f) const = 0;
  // Entry (from 1) of a field in part; number is what it goes by, record the cell's number.
  virtual void field(const PgcField& f, Bytes part, std::size_t entry, std::size_t number,
                     std::size_t record) = 0;
  virtual void absent(Part, std::size_t) {}
  virtual void command_counts(const std::array<std::uint16_t, 3>&) {}
  virtual void command_group(int, int) {}
  virtual void command(int group, int n, Bytes command) = 0;
  // size: the record's bytes inside the data; what lies at offset is beyond them.
  virtual void cut(std::size_t size, const std::string& what, std::size_t offset) = 0;
};

// The one walk over the record's description: the fixed part, then each part behind it.
class PgcWalk {
 public:
  PgcWalk(const Pgc& pgc, PgcSink& sink) : size_(pgc.size), rec_(pgc.bytes), sink_(sink) {}

  void run() {
    if (!fields(kFixed)) return;
    ByteReader r(rec_);
    const std::size_t programs = r.u8_at(kPrograms) & 0x7f;
    const std::size_t cells = r.u8_at(kCells);

    std::size_t cmdt = 0;
    if (!offset(kCmdtSa, cmdt)) return;
    if (cmdt == 0) {
      sink_.absent(Part::commands, 0);
    } else {
      if (!need(cmdt, kCommandHeaderSize, [] { return std::string("the command table header"); }))
        return;
      std::array<std::uint16_t, 3> counts{};
      for (std::size_t g = 0; g < 3; ++g) counts[g] = r.u16_at(cmdt + 2 * g);
      sink_.command_counts(counts);
      std::size_t at = cmdt + kCommandHeaderSize;
      for (int g = 0; g < 3; ++g) {
        const int count = counts[static_cast<std::size_t>(g)];
        sink_.command_group(g, count);
        for (int n = 1; n <= count; ++n, at += kCommandSize) {
          if (!need(at, kCommandSize, [&] { return format("%s command %d", kGroupKeys[g], n); }))
            return;
          sink_.command(g, n, r.bytes_at(at, kCommandSize));
        }
      }
    }

    std::size_t pgmap = 0;
    if (!offset(kPgmapSa, pgmap)) return;
    if (pgmap == 0)
      sink_.absent(Part::program_map, programs);
    else if (programs && !fields(kProgramEntry, pgmap, programs))
      return;

    if (!cell_table(kPbitSa, Part::cell_playback, kCellPlayback, PgcAssembly::kCellPlaybackSize,
                    "playback", cells))
      return;
    cell_table(kPositSa, Part::cell_position, kCellPosition, PgcAssembly::kCellPositionSize,
               "position", cells);
  }

 private:
  // True when n bytes at off lie inside; otherwise the sink hears where the record is cut,
  // before what() names. The name is built only then: most entries of most records fit.
  template <class What>
  bool need(std::size_t off, std::size_t n, What what) {
    if (off <= size_ && n <= size_ - off) return true;
    sink_.cut(size_, what(), off);
    return false;
  }

  // The taken fields of the part at base: count entries of each repeated one
  // (0: the row's own), numbered by record when it is not 0.
  bool fields(std::span<const PgcField> part, std::size_t base = 0, std::size_t count = 0,
              std::size_t record = 0) {
    Bytes bytes = rec_.subspan(std::min(base, rec_.size()));
    for (const PgcField& f : part) {
      if (!sink_.takes(f)) continue;
      const std::size_t n = entries_of(f, bytes, count);
      for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t number = entry_number(f, i, record);
        if (f.what && !need(base + field_offset(f.row, i), f.row.width,
                            [&] { return numbered(f.what, number); }))
          return false;
        sink_.field(f, bytes, i, number, record);
      }
    }
    return true;
  }

  // The offset field of a part, and whether the part is there.
  bool offset(const PgcField& f, std::size_t& at) {
    if (!fields({&f, 1})) return false;
    at = ByteReader(rec_).number_at(f.row.offset, f.row.width);
    return true;
  }

  // A table of one entry per cell: each entry checked whole, then its fields.
  bool cell_table(const PgcField& sa, Part part, std::span<const PgcField> entry,
                  std::size_t entry_size, const char* what, std::size_t cells) {
    std::size_t at = 0;
    if (!offset(sa, at)) return false;
    if (at == 0) {
      sink_.absent(part, cells);
      return true;
    }
    for (std::size_t n = 1; n <= cells; ++n) {
      const std::size_t off = at + entry_size * (n - 1);
      if (!need(off, entry_size, [&] { return format("the %s entry of cell %zu", what, n); }))
        return false;
      fields(entry, off, 0, n);
    }
    return true;
  }

  std::size_t size_;
  Bytes rec_;
  PgcSink& sink_;
};

// The view's side: lines after the indent, one line where the record is cut.
class ViewLines final : public PgcSink {
 public:
  ViewLines(IfoContext& c, std::uint16_t indent) : out_(c.listing), pad_(indent, ' ') {}

  void line(const std::string& text) { out_.add_line(pad_ + text); }

  bool takes(const PgcField& f) const override { return f.shown != Shown::none; }
  void field(const PgcField& f, Bytes bytes, std::size_t entry, std::size_t number,
             std::size_t) override {
    ByteReader r(bytes);
    const std::size_t at = field_offset(f.row, entry);
    const std::uint32_t v = r.number_at(at, f.row.width);
    Bytes b = r.bytes_at(at, f.row.width);
    std::string text = f.view ? numbered(f.view, number) : std::string();
    switch (f.shown) {
      case Shown::none:
        return;
      case Shown::label:
        break;
      case Shown::decimal:
        text += format("%d", static_cast<std::int32_t>(v));
        break;
      case Shown::hex:
        text += format("%x", v);
        break;
      case Shown::hex4:
        text += format("%04x", v);
        break;
      case Shown::hex8:
        text += format("%08x", v);
        break;
      case Shown::time:
        text += play_time_text(b);
        break;
      case Shown::counts:
        line(format("PGC: Number of Programs: %d", b[0] & 0x7f));
        line(format("PGC: Number of Cells: %d", b[1]));
        return;
      case Shown::mode:
        line(text + format("%x", b[0]));
        line(format("PGC: Still time in seconds (255 = infinite): %d", b[1]));
        return;
      case Shown::colour:
        text += format("%03d-%03d-%03d", b[1], b[2], b[3]);
        break;
      case Shown::category:
        text += format("%x %x %d %d", b[0], b[1], b[2], b[3]);
        break;
      case Shown::position:
        text += format("%d of this Cell %d", b[0] << 8 | b[1], b[3]);
        break;
    }
    line(text);
  }
  void absent(Part part, std::size_t count) override {
    switch (part) {
      case Part::commands:
        line("    There is no PGC Command Table");
        return;
      case Part::program_map:
        line("    There is no PGC Program Map");
        if (count) line(format("      This is an ERROR as there are %zu programs", count));
        return;
      case Part::cell_playback:
        line("    There is no PGC Playback Information Table");
        if (count)
          line(format("      This is an ERROR as there are %zu cells in this program.", count));
        return;
      case Part::cell_position:
        line("    There is no Cell Position Information Table");
        if (count) line(format("      This is an ERROR as there are %zu cells", count));
        return;
    }
  }
  void command_group(int group, int count) override {
    line(format("    There are %d %s Commands", count, kGroupNames[group]));
  }
  void command(int, int n, Bytes command) override {
    line(format("      %d: ", n) + command_text(command));
  }
  void cut(std::size_t size, const std::string& what, std::size_t offset) override {
    line(format("PGC: The record ends after %zu bytes; %s at byte %zu lies beyond it", size,
                what.c_str(), offset));
  }

 private:
  Listing& out_;
  std::string pad_;
};

// The disassembler's side: keys into the section, a message box where the record is cut.
class ListKeys final : public PgcSink {
 public:
  ListKeys(IfoContext& c, std::string_view prefix, std::string_view section)
      : prefix_(prefix), section_(section), out_(c, section) {}

  bool takes(const PgcField& f) const override { return f.row.key != nullptr; }
  void field(const PgcField& f, Bytes bytes, std::size_t entry, std::size_t,
             std::size_t record) override {
    const FieldSection sec{.name = section_,
                           .missing_caption = kPgcMissingCaption,
                           .key_prefix = prefix_,
                           .record = static_cast<int>(record)};
    key_.cut(0);
    add_field_key(key_, sec, f.row, f.row.repeat.max ? entry : 0);
    out_.put(key_, field_value_text(bytes, f.row, entry));
  }
  void command_counts(const std::array<std::uint16_t, 3>& counts) override {
    for (std::size_t g = 0; g < 3; ++g) {
      ShortText value;
      put(key(kGroupCountKeys[g]), value.decimal(counts[g]));
    }
  }
  void command(int group, int n, Bytes command) override {
    put(key(kGroupKeys[group]).decimal(n), hex_bytes_text(command, false));
  }
  // The record's cut is said by report_pgc.
  void cut(std::size_t, const std::string&, std::size_t) override {}

 private:
  // The prefix and the suffix, in the one buffer every key of the record is built in.
  ShortText& key(std::string_view suffix) {
    key_.cut(0);
    return key_.add(prefix_).add(suffix);
  }
  void put(std::string_view key, std::string_view value) { out_.put(key, value); }

  std::string prefix_;
  std::string_view section_;
  SectionWriter out_;
  ShortText key_;
};

// The reader's side: the keyed fields into Pgc, as the disassembly writes them.
class PgcFields final : public PgcSink {
 public:
  explicit PgcFields(Pgc& p) : p_(p) {}

  bool takes(const PgcField& f) const override { return f.row.key != nullptr; }
  void field(const PgcField& f, Bytes bytes, std::size_t entry, std::size_t, std::size_t) override {
    ByteReader r(bytes);
    const std::size_t at = field_offset(f.row, entry);
    const std::uint32_t v = r.number_at(at, f.row.width);
    const std::size_t i = entry - 1;
    switch (f.member) {
      case Member::none:
        return;
      case Member::counts:
        p_.has_counts = true;
        p_.programs = r.u8_at(kPrograms) & 0x7f;
        p_.cells = r.u8_at(kCells);
        return;
      case Member::playback_time:
        p_.playback_time = v;
        return;
      case Member::user_ops:
        p_.prohibited_user_ops = v;
        return;
      case Member::audio_control:
        if (i < p_.audio_control.size()) p_.audio_control[i] = static_cast<std::uint16_t>(v);
        return;
      case Member::subpicture_control:
        if (i < p_.subpicture_control.size()) p_.subpicture_control[i] = v;
        return;
      case Member::navigation:
        p_.next_pgc = r.u16_at(kNextPgc);
        p_.previous_pgc = r.u16_at(kPrevPgc);
        p_.go_up_pgc = r.u16_at(kGoUpPgc);
        p_.playback_mode = r.u8_at(kPlaybackMode);
        p_.still_time = r.u8_at(kPlaybackMode + 1);
        return;
      case Member::palette:
        if (i < p_.palette.size()) p_.palette[i] = v;
        return;
      case Member::command_table:
        p_.command_table_at = static_cast<std::uint16_t>(v);
        return;
      case Member::program_map:
        p_.program_map_at = static_cast<std::uint16_t>(v);
        return;
      case Member::cell_playback:
        p_.cell_playback_at = static_cast<std::uint16_t>(v);
        return;
      case Member::cell_position:
        p_.cell_position_at = static_cast<std::uint16_t>(v);
        return;
      case Member::program_entry:
        p_.program_map.push_back(static_cast<std::uint8_t>(v));
        return;
      case Member::cell_category:
        p_.cell_playback.emplace_back().category = v;
        return;
      case Member::cell_time:
        p_.cell_playback.back().playback_time = v;
        return;
      case Member::first_vobu_start:
        p_.cell_playback.back().first_vobu_start = v;
        return;
      case Member::first_ilvu_end:
        p_.cell_playback.back().first_ilvu_end = v;
        return;
      case Member::last_vobu_start:
        p_.cell_playback.back().last_vobu_start = v;
        return;
      case Member::last_vobu_end:
        p_.cell_playback.back().last_vobu_end = v;
        return;
      case Member::vob_id:
        p_.cell_position.emplace_back().vob_id = static_cast<std::uint16_t>(v);
        return;
      case Member::cell_id:
        p_.cell_position.back().cell_id = static_cast<std::uint8_t>(v);
        return;
    }
  }
  void command(int group, int, Bytes command) override {
    PgcCommand& out = p_.commands[static_cast<std::size_t>(group)].emplace_back();
    std::copy(command.begin(), command.end(), out.begin());
  }
  void cut(std::size_t, const std::string& what, std::size_t offset) override {
    p_.cut = PgcCut{what, offset};
  }

 private:
  Pgc& p_;
};

}  // namespace

std::size_t pgc_extent(Bytes buffer, std::uint32_t offset) {
  Bytes rec = record_of(buffer, offset);
  ByteReader r(rec);
  const std::size_t programs = r.u8_at(kPrograms) & 0x7f;
  const std::size_t cells = r.u8_at(kCells);
  std::size_t end = PgcAssembly::kFixedSize;
  if (std::size_t cmdt = r.u16_at(kCommandTableOffset)) {
    std::size_t commands = std::size_t{r.u16_at(cmdt)} + r.u16_at(cmdt + 2) + r.u16_at(cmdt + 4);
    end = std::max(end, cmdt + kCommandHeaderSize + kCommandSize * commands);
  }
  if (std::size_t pgmap = r.u16_at(kProgramMapOffset)) end = std::max(end, pgmap + programs);
  if (std::size_t pbit = r.u16_at(kCellPlaybackOffset))
    end = std::max(end, pbit + PgcAssembly::kCellPlaybackSize * cells);
  if (std::size_t posit = r.u16_at(kCellPositionOffset))
    end = std::max(end, posit + PgcAssembly::kCellPositionSize * cells);
  return std::min(end, rec.size());
}

Pgc read_pgc(Bytes buffer, std::uint32_t offset) {
  Pgc p;
  p.offset = offset;
  if (offset > buffer.size()) {
    p.outside = true;
    p.size = buffer.size();
    return p;
  }
  Bytes rec = buffer.subspan(offset);
  p.size = rec.size();
  Bytes walked = rec.first(pgc_extent(buffer, offset));
  p.bytes.assign(walked.begin(), walked.end());
  PgcFields fields(p);
  PgcWalk(p, fields).run();
  return p;
}

void view_pgc(IfoContext& c, std::uint16_t indent, const Pgc& pgc) {
  ViewLines lines(c, indent);
  if (pgc.outside) {
    lines.line(format("PGC: The record at byte %u lies beyond the %zu bytes of data", pgc.offset,
                      pgc.size));
    return;
  }
  PgcWalk(pgc, lines).run();
}

void view_pgc(IfoContext& c, std::uint16_t indent, Bytes buffer, std::uint32_t offset) {
  view_pgc(c, indent, read_pgc(buffer, offset));
}

void write_pgc_keys(IfoContext& c, const Pgc& pgc, std::string_view key_prefix,
                    std::string_view section) {
  if (pgc.outside) return;
  ListKeys keys(c, key_prefix, section);
  PgcWalk(pgc, keys).run();
}

void report_pgc(IfoContext& c, const Pgc& pgc, std::string_view section) {
  const int n = static_cast<int>(section.size());
  if (pgc.outside)
    report_cut_table(
        c, format("In [%.*s] the program chain record at byte %u lies beyond the %zu bytes of data",
                  n, section.data(), pgc.offset, pgc.size));
  else if (pgc.cut)
    report_cut_table(c,
                     format("In [%.*s] the program chain record ends after %zu bytes; %s at "
                            "byte %zu lies beyond it",
                            n, section.data(), pgc.size, pgc.cut->what.c_str(), pgc.cut->offset));
}

void disassemble_pgc(IfoContext& c, const Pgc& pgc, std::string_view key_prefix,
                     std::string_view section) {
  write_pgc_keys(c, pgc, key_prefix, section);
  report_pgc(c, pgc, section);
}

void disassemble_pgc(IfoContext& c, Bytes buffer, std::uint32_t offset, std::string_view key_prefix,
                     std::string_view section) {
  disassemble_pgc(c, read_pgc(buffer, offset), key_prefix, section);
}

namespace {

// The assembler's lookups in one section, every key after the prefix.
class KeyReader {
 public:
  KeyReader(IfoContext& c, std::string_view section, std::string_view prefix)
      : c_(c), section_(section), prefix_(prefix) {}

  // The prefix and the suffix, built in one buffer: valid until the next key.
  std::string_view key(std::string_view suffix) const {
    key_.cut(0);
    return key_.add(prefix_).add(suffix);
  }
  // Missing without a message: the end of a list counted by presence.
  std::optional<std::string> find(std::string_view suffix) const {
    return lookup_value(c_, section_, key(suffix));
  }
  // The key of a field (record: a cell's number), as the disassembler wrote it.
  std::string key_of(const PgcField& f, std::size_t entry, std::size_t record) const {
    return field_key(section(record), f.row, entry);
  }
  // Missing with the report every field key gets. The view lasts until the list file changes.
  std::optional<std::string_view> read(std::string_view suffix) {
    return lookup_view_or_report(c_, section_, key(suffix), kPgcMissingCaption);
  }
  // Reads the keyed fields of the part into it, each missing one reported.
  void fields(std::span<const PgcField> part, std::span<std::uint8_t> into,
              std::size_t record = 0) {
    for (const PgcField& f : part)
      if (f.row.key && f.row.assembled) rows_.push_back(f.row);
    assemble_fields(c_, section(record), rows_, into);
    rows_.clear();
  }

 private:
  FieldSection section(std::size_t record) const {
    return {.name = section_,
            .missing_caption = kPgcMissingCaption,
            .key_prefix = prefix_,
            .record = static_cast<int>(record)};
  }

  IfoContext& c_;
  std::string_view section_;
  std::string prefix_;
  std::vector<FieldRow> rows_;
  mutable ShortText key_;
};

// Where a list counted by its keys ended at entry next: full (the record
// holds no more) with a key for next is a cut list, said with its limit; else
// keys numbered beyond the gap are reported.
void list_ended(IfoContext& c, std::string_view section, const std::string& head, const char* tail,
                std::size_t next, const std::string& next_key, bool full, const char* what) {
  if (!full) {
    report_keys_after_gap(c, section, head, tail, next - 1, next_key);
    return;
  }
  if (!lookup_value(c, section, next_key)) return;
  c.shell.message_box(
      format("In [%.*s] more than %zu %s are listed; the record holds %zu, the "
             "ones beyond are left out",
             static_cast<int>(section.size()), section.data(), next - 1, what, next - 1),
      std::string(kPgcErrorCaption), MessageType::ok);
}

// Copies the fields a writer built into the record's bytes from at on.
void copy_fields(const ByteWriter& fields, std::span<std::uint8_t> into, std::size_t at) {
  std::copy(fields.data().begin(), fields.data().end(),
            into.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

void assemble_pgc(IfoContext& c, std::string_view section, std::string_view key_prefix) {
  PgcAssembly& a = c.ifo.pgc_assembly;
  KeyReader k(c, section, key_prefix);

  // The lists are counted by their keys: the first missing one ends a list,
  // and keys of the list beyond that gap are reported rather than dropped.
  const std::string prefix(key_prefix);
  // Cell positions: the first missing VOB ID ends the list.
  a.cell_position.clear();
  std::size_t n = 1;
  for (; a.cell_position.size() < PgcAssembly::kMaxCells; ++n) {
    if (!lookup_view(c, section, k.key_of(kCellPosition[1], 0, n))) break;
    std::array<std::uint8_t, PgcAssembly::kCellPositionSize> rec{};
    k.fields(kCellPosition, rec, n);
    a.cell_position.push_back(rec);
  }
  list_ended(c, section, prefix + "c_posit_cell", "_vobid", n, k.key_of(kCellPosition[1], 0, n),
             a.cell_position.size() == PgcAssembly::kMaxCells, "cell positions");

  // Cell playback: the first missing category ends the list.
  a.cell_playback.clear();
  for (n = 1; a.cell_playback.size() < PgcAssembly::kMaxCells; ++n) {
    if (!lookup_view(c, section, k.key_of(kCellPlayback[0], 0, n))) break;
    std::array<std::uint8_t, PgcAssembly::kCellPlaybackSize> rec{};
    k.fields(kCellPlayback, rec, n);
    a.cell_playback.push_back(rec);
  }
  list_ended(c, section, prefix + "c_pbit_cell", "_cat", n, k.key_of(kCellPlayback[0], 0, n),
             a.cell_playback.size() == PgcAssembly::kMaxCells, "cell playback entries");

  // Program map: the first missing entry ends it; an odd count gains the pad byte.
  // Each entry is the number of the program's first cell, 1 to 255.
  a.program_map.fill(0);
  a.program_map_count = 0;
  for (n = 1; a.program_map_count < PgcAssembly::kMaxMapEntries; ++n) {
    const std::string key = k.key_of(kProgramEntry[0], n, 0);
    auto v = lookup_view(c, section, key);
    if (!v) break;
    auto cell = read_checked_decimal(c, section, key, *v, 1);
    a.program_map[a.program_map_count++] = cell ? static_cast<std::uint8_t>(*cell) : 0;
  }
  list_ended(c, section, prefix + "pgmap_prog_entry_cell", "", n, k.key_of(kProgramEntry[0], n, 0),
             a.program_map_count == PgcAssembly::kMaxMapEntries, "program map entries");
  const int mapped = a.program_map_count;
  if (a.program_map_count % 2) ++a.program_map_count;
  // Command table. Missing counts are 0 without a message; a missing command is
  // reported and the ones behind it move up. The store holds 384 commands: the
  // counts are cut to what it holds, so the header never claims more than is there.
  a.command_count = 0;
  a.commands.fill(0);
  std::uint32_t counts[3];
  // The offset is computed, never read back, except that the disassembly of a
  // record with a table gives it: a table of no commands is kept that way.
  auto cmdt_sa = k.find(kCmdtSa.row.key);
  a.command_table = cmdt_sa && read_decimal(*cmdt_sa) != 0;
  for (int g = 0; g < 3; ++g) {
    auto v = k.find(kGroupCountKeys[g]);
    auto count = v ? read_checked_decimal(c, section, k.key(kGroupCountKeys[g]), *v, 2) : 0;
    counts[g] = count ? static_cast<std::uint32_t>(*count) : 0;
  }
  std::uint32_t room = PgcAssembly::kMaxCommands;
  bool too_many = false;
  for (auto& count : counts) {
    if (count > room) {
      count = room;
      too_many = true;
    }
    room -= count;
  }
  if (too_many)
    c.shell.message_box(
        format("In [%.*s] more than %zu commands are listed; the commands beyond them are left out",
               static_cast<int>(section.size()), section.data(), PgcAssembly::kMaxCommands),
        std::string(kPgcErrorCaption), MessageType::ok);
  // The header counts the commands written: a count above the commands
  // present would make the next group's commands (and the bytes behind the
  // table) read as this group's.
  for (int g = 0; g < 3; ++g) {
    std::uint32_t read = 0;
    for (std::uint32_t i = 1; i <= counts[g]; ++i) {
      ShortText suffix(kGroupKeys[g]);
      suffix.decimal(i);
      auto v = k.read(suffix);
      if (!v || !check_value(c, section, k.key(suffix), *v, FieldForm::hex_bytes, kCommandSize))
        continue;
      read_hex_bytes(*v, std::span(a.commands).subspan(kCommandSize * a.command_count, 8));
      ++a.command_count;
      ++read;
    }
    counts[g] = read;
  }
  std::uint32_t listed = counts[0] + counts[1] + counts[2];
  ByteWriter header;
  for (std::uint32_t count : counts) header.u16(static_cast<std::uint16_t>(count));
  header.u16(static_cast<std::uint16_t>(kCommandSize * listed + 7));
  copy_fields(header, a.command_header, 0);

  // The fixed part: the counts first, checked against the lists read, then the rest.
  a.header.fill(0);
  k.fields(std::span(kFixed).first(1), a.header);

  int programs = a.header[kPrograms] & 0x7f;
  if (programs != a.program_map_count && programs != a.program_map_count - 1)
    c.shell.message_box(
        "Number of Programs in cnt not equal to number of programs defined in PGMAP_PROG " +
            format("(in %s: cnt gives %d, the map lists %d)", section_place(section).c_str(),
                   programs, mapped),
        std::string(kPgcErrorCaption), MessageType::ok);
  if (a.header[kCells] != a.cell_playback.size())
    c.shell.message_box(
        format("In [%s] at [%.*s] the number of Cells in cnt not equal to number "
               "of cells defined in C_PBIT. Cell count = %d and C_PBIT = %d ",
               c.ifo.list_file_path.c_str(), static_cast<int>(section.size()), section.data(),
               a.header[kCells], static_cast<int>(a.cell_playback.size())),
        std::string(kPgcErrorCaption), MessageType::ok);

  k.fields(std::span(kFixed).subspan(1), a.header);
}

std::uint16_t layout_pgc(IfoContext& c) {
  PgcAssembly& a = c.ifo.pgc_assembly;
  std::size_t size = PgcAssembly::kFixedSize;
  std::size_t cmdt = 0, pgmap = 0, pbit = 0, posit = 0;
  if (a.command_count > 0 || a.command_table) {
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
  ByteWriter offsets;
  for (std::size_t at : {cmdt, pgmap, pbit, posit}) offsets.u16(static_cast<std::uint16_t>(at));
  copy_fields(offsets, a.header, kCommandTableOffset);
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
  if (a.command_count > 0 || a.command_table) {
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

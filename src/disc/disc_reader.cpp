#include "disc/disc_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "disc/disc_check.h"
#include "disc/disc_files.h"
#include "dvd/attributes.h"
#include "dvd/nav_command.h"
#include "ifo/chains/c_adt.h"
#include "ifo/chains/chain_list.h"
#include "ifo/chains/pgc.h"
#include "ifo/chains/pgci_ut.h"
#include "ifo/chains/tmapt.h"
#include "ifo/chains/vobu_admap.h"
#include "ifo/chains/vts_pgcit.h"
#include "ifo/ifo_context.h"
#include "ifo/ifo_drivers.h"
#include "ifo/ptl_mait.h"
#include "ifo/registry.h"
#include "ifo/table_reads.h"
#include "ifo/tt_srpt.h"
#include "ifo/txtdt_mg.h"
#include "ifo/values.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vts_atrt.h"
#include "ifo/vts_ptt_srpt.h"
#include "ifo/vtsi_mat.h"
#include "platform/format.h"
#include "session/session.h"
#include "stream/sector.h"

namespace quillon {

namespace {

// A shell that answers every question No and keeps every message as a problem line,
// "NAME: CAPTION: TEXT", made in one piece: a hostile IFO says thousands.
class CollectingShell : public Shell {
 public:
  CollectingShell(std::vector<std::string>& out, const std::string& name)
      : out_(out), name_(name) {}
  Answer message_box(const std::string& text, const std::string& caption, MessageType) override {
    std::string& line = out_.emplace_back();
    line.reserve(name_.size() + caption.size() + text.size() + 4);
    line.append(name_).append(": ").append(caption).append(": ").append(text);
    return Answer::no;
  }
  bool open_file_dialog(FileDialogRecord&) override { return false; }
  bool save_file_dialog(FileDialogRecord&) override { return false; }
  bool choose(const std::string&, const std::vector<std::string>&, std::vector<bool>&) override {
    return false;
  }
  bool ask_number(const std::string&, const std::string&, long long&, long long,
                  long long) override {
    return false;
  }

 private:
  std::vector<std::string>& out_;
  const std::string& name_;
};

// The first n bytes of a file, as far as it holds them.
std::vector<std::uint8_t> file_start(const DiscFile& file, std::size_t n) {
  std::vector<std::uint8_t> b(n);
  long long got = file.bytes().read_at(0, b);
  b.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return b;
}

// A table read with reader from its start sector; an absent one (sector 0) as a table of nothing.
template <class Table>
Table table_at(const DiscFile& file, std::uint32_t start_sector,
               Table (*reader)(const ByteSource&, std::uint32_t)) {
  return start_sector != 0 ? reader(file.bytes(), start_sector) : Table{};
}

// The same table as the report step read it (the same bytes), when that step ran.
template <class Table>
Table table_at(const DiscFile& file, std::uint32_t start_sector,
               Table (*reader)(const ByteSource&, std::uint32_t), std::optional<Table>& read) {
  if (start_sector != 0 && read) return std::move(*read);
  return table_at(file, start_sector, reader);
}

// The tables of the video manager's IFO, each read once.
struct VmgTables {
  std::vector<std::uint8_t> start;  // the management table with its first-play chain
  VmgiMat mat;
  Pgc first_play;
  TtSrpt titles;
  PgciUt menus;
  PtlMait parental;
  VtsAtrt attributes;
  TxtdtMg text;
  CAdt cells;
  VobuAdmap vobus;
};

VmgTables read_vmg_tables(const DiscFile& file, TableReads& reads) {
  VmgTables t;
  t.start = file_start(file, vmgi::kBufferSize);
  t.mat = read_vmgi_mat(t.start);
  if (t.mat.first_play_sa != 0 && t.start.size() > vmgi::kFirstPlay)
    t.first_play = read_pgc(Bytes(t.start).subspan(vmgi::kFirstPlay), 0);
  t.titles = table_at<TtSrpt>(file, t.mat.tt_srpt_sa, read_tt_srpt);
  const std::size_t menus = domain_index(Domain::vmgm);
  t.menus = table_at<PgciUt>(file, t.mat.menu_pgci_ut_sa, read_pgci_ut, reads.pgci_ut[menus]);
  t.parental = table_at<PtlMait>(file, t.mat.ptl_mait_sa, read_ptl_mait);
  t.attributes = table_at<VtsAtrt>(file, t.mat.vts_atrt_sa, read_vts_atrt);
  t.text = table_at<TxtdtMg>(file, t.mat.txtdt_mg_sa, read_txtdt_mg);
  t.cells = table_at<CAdt>(file, t.mat.menu_c_adt_sa, read_c_adt, reads.c_adt[menus]);
  t.vobus =
      table_at<VobuAdmap>(file, t.mat.menu_vobu_admap_sa, read_vobu_admap, reads.vobu_admap[menus]);
  return t;
}

// The tables of a title set's IFO, each read once.
struct VtsTables {
  std::vector<std::uint8_t> start;  // the management table's sector
  VtsiMat mat;
  VtsPttSrpt parts;
  VtsPgcit chains;
  PgciUt menus;
  VtsTmapt time_maps;
  CAdt menu_cells;
  VobuAdmap menu_vobus;
  CAdt cells;
  VobuAdmap vobus;
};

VtsTables read_vts_tables(const DiscFile& file, TableReads& reads) {
  VtsTables t;
  t.start = file_start(file, vtsi::kSectorBytes);
  t.mat = read_vtsi_mat(t.start);
  const std::size_t menus = domain_index(Domain::vtsm), titles = domain_index(Domain::vts);
  t.parts = table_at<VtsPttSrpt>(file, t.mat.ptt_srpt_sa, read_vts_ptt_srpt, reads.vts_ptt_srpt);
  t.chains = table_at<VtsPgcit>(file, t.mat.pgcit_sa, read_vts_pgcit, reads.vts_pgcit);
  t.menus = table_at<PgciUt>(file, t.mat.menu_pgci_ut_sa, read_pgci_ut, reads.pgci_ut[menus]);
  t.time_maps = table_at<VtsTmapt>(file, t.mat.tmapt_sa, read_vts_tmapt, reads.vts_tmapt);
  t.menu_cells = table_at<CAdt>(file, t.mat.menu_c_adt_sa, read_c_adt, reads.c_adt[menus]);
  t.menu_vobus =
      table_at<VobuAdmap>(file, t.mat.menu_vobu_admap_sa, read_vobu_admap, reads.vobu_admap[menus]);
  t.cells = table_at<CAdt>(file, t.mat.c_adt_sa, read_c_adt, reads.c_adt[titles]);
  t.vobus =
      table_at<VobuAdmap>(file, t.mat.vobu_admap_sa, read_vobu_admap, reads.vobu_admap[titles]);
  return t;
}

// The names the tables of an IFO go by where a backup differs, in the file's order, each
// named when some part of it differs (a table of two parts has a name for each).
using Differences = std::vector<std::pair<const char*, bool>>;

// The management table's bytes before the tables behind it.
bool same_bytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                std::size_t n) {
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(n, a.size())),
                    b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(n, b.size())));
}

bool same_units(const PgciUt& a, const PgciUt& b) {
  return a.refs == b.refs && a.units == b.units;
}
bool same_unit_table(const PgciUt& a, const PgciUt& b) {
  return a.header_inside == b.header_inside && a.count == b.count &&
         a.end_address == b.end_address && a.pointers == b.pointers;
}

Differences differences(const VmgTables& a, const VmgTables& b) {
  return {{"VMGI_MAT", !same_bytes(a.start, b.start, vmgi::kFirstPlay)},
          {"FP_PGCI", !(a.first_play == b.first_play)},
          {"VMG_PTT_SRPT", !(a.titles == b.titles)},
          {"VMGM_PGCI_UT", !same_unit_table(a.menus, b.menus)},
          {"VMGM_LU", !same_units(a.menus, b.menus)},
          {"PTL_MAIT", !(a.parental == b.parental)},
          {"VTS_ATRT", !(a.attributes == b.attributes)},
          {"TXTDT_MG", !(a.text == b.text)},
          {"VMGM_C_ADT", !(a.cells == b.cells)},
          // The menu VOBU map has always gone by the title set's name here.
          {"VTS_VOBU_ADMAP", !(a.vobus == b.vobus)}};
}

Differences differences(const VtsTables& a, const VtsTables& b) {
  const VtsTmapt& ta = a.time_maps;
  const VtsTmapt& tb = b.time_maps;
  return {{"VTSI_MAT", !same_bytes(a.start, b.start, vtsi::kSectorBytes)},
          {"VTS_PTT_SRPT", !(a.parts == b.parts)},
          {"VTS_PGCIT", !(a.chains == b.chains)},
          {"VTSM_PGCI_UT", !same_unit_table(a.menus, b.menus)},
          {"VTSM_LU", !same_units(a.menus, b.menus)},
          {"VTS_TMAPT", ta.header_inside != tb.header_inside || ta.count != tb.count ||
                            ta.end_address != tb.end_address},
          {"VTS_TMAPTI", !(ta.maps == tb.maps && ta.stop == tb.stop)},
          {"VTSM_C_ADT", !(a.menu_cells == b.menu_cells)},
          {"VTSM_VOBU_ADMAP", !(a.menu_vobus == b.menu_vobus)},
          {"VTS_C_ADT", !(a.cells == b.cells)},
          {"VTS_VOBU_ADMAP", !(a.vobus == b.vobus)}};
}

// One IFO file or its backup, read: the file, what its disassembly would report, and its tables.
template <class Tables>
struct IfoRead {
  std::unique_ptr<DiscFile> file;
  std::vector<std::string> problems;
  Tables tables;
  bool from_backup = false;
};

// True when the tables could be read: the file opens, is a DVD-Video IFO, and of the kind
// asked for. Its problems are what its disassembly reports, each after its name.
template <class Tables>
bool read_file(const DiscFiles& files, const std::string& name, IfoSide kind, IfoRead<Tables>& out,
               Tables (*read_tables)(const DiscFile&, TableReads&)) {
  auto file = files.open(name);
  if (!file) {
    out.problems.push_back(name + " is missing or can not be opened");
    return false;
  }
  CollectingShell shell(out.problems, name);
  Listing listing;
  IfoState state;
  TableReads reads;
  IfoContext c{shell, listing, file->bytes(), state, &reads};
  // Until the tables are reported, what the shell was told is not said: only why the
  // file is not read.
  if (show_ifo_contents(c) != 1) {
    out.problems.clear();
    out.problems.push_back(name + " is not a DVD-Video IFO file");
    return false;
  }
  const std::optional<std::string> first = listing.text(0);
  const IfoTable* mat = first ? table_of_line(*first) : nullptr;
  if (!mat || mat->side != kind) {
    out.problems.clear();
    out.problems.push_back(name + (kind == IfoSide::vmg
                                       ? " is a title set IFO, not the video manager's"
                                       : " is the video manager's IFO, not a title set's"));
    return false;
  }
  // What the disassembly would say about the tables: where one is cut or overlaps. The
  // tables its steps read are the model's too, so none is read twice.
  report_tables(c);
  out.tables = read_tables(*file, reads);
  out.file = std::move(file);
  return true;
}

// The IFO, or its backup when the IFO cannot be read; false when neither can. A backup
// that is missing or says something else than the IFO is a problem too: a player turns
// to it when the IFO can not be read.
template <class Tables>
bool read_ifo(const DiscFiles& files, const std::string& stem, IfoSide kind,
              Tables (*read_tables)(const DiscFile&, TableReads&), IfoRead<Tables>& out,
              std::vector<std::string>& problems) {
  IfoRead<Tables> ifo, bup;
  bool ifo_read = read_file(files, stem + ".IFO", kind, ifo, read_tables);
  bool bup_read = read_file(files, stem + ".BUP", kind, bup, read_tables);
  if (ifo_read && ifo.problems.empty()) {
    if (!bup_read || !bup.problems.empty()) {
      for (auto& p : bup.problems) problems.push_back(std::move(p));
    } else {
      std::string list;
      for (const auto& [table, differs] : differences(ifo.tables, bup.tables))
        if (differs) list += (list.empty() ? "" : ", ") + std::string(table);
      if (!list.empty()) problems.push_back(stem + ".BUP differs from " + stem + ".IFO in " + list);
    }
    out = std::move(ifo);
    return true;
  }
  if (bup_read && bup.problems.empty()) {
    for (auto& p : ifo.problems) problems.push_back(std::move(p));
    problems.push_back(stem + ".BUP used instead of " + stem + ".IFO");
    out = std::move(bup);
    out.from_backup = true;
    return true;
  }
  // Neither is whole: the IFO as far as it goes, if it could be read at all.
  for (auto& p : ifo.problems) problems.push_back(std::move(p));
  problems.push_back(
      stem + ".BUP was tried too: " +
      (bup.problems.empty() ? std::string("it reads no better") : bup.problems.front()));
  if (ifo_read) {
    out = std::move(ifo);
    return true;
  }
  if (bup_read) {
    out = std::move(bup);
    out.from_backup = true;
    return true;
  }
  return false;
}

// What a disc can hold: 99 titles (on the disc, and in one title set), 999
// chapters in a title. A table that counts more is read that far: a hostile
// count would otherwise build tens of thousands of titles or chapters.
constexpr std::size_t kMaxTitles = 99;
constexpr std::size_t kMaxChapters = 999;

// A 32-bit size or sector as the file's value read signed, as the list file
// has always given it.
long long signed_field(std::uint32_t v) {
  return static_cast<std::int32_t>(v);
}

// "pre 1: 7100000000010000 Set GPRM..." in one piece: a chain has up to 255 commands.
std::string command_line(const char* group, int n, const PgcCommand& b) {
  const std::string text = describe_nav_command(NavCommand(b.data(), b.size()));
  const std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  const std::string_view trimmed = first == std::string::npos
                                       ? std::string_view()
                                       : std::string_view(text).substr(first, last - first + 1);
  std::string line = format("%s %d: ", group, n);
  line.reserve(line.size() + 2 * b.size() + 1 + trimmed.size());
  constexpr char kDigits[] = "0123456789abcdef";
  for (std::uint8_t x : b) line.append({kDigits[x >> 4], kDigits[x & 15]});
  return line.append(" ").append(trimmed);
}

// The chain's commands, pre, post and cell, each as its group, number, bytes and text.
std::vector<std::string> command_lines(const Pgc& p) {
  const char* groups[] = {"pre", "post", "cell"};
  std::vector<std::string> lines;
  for (std::size_t g = 0; g < 3; ++g)
    for (std::size_t n = 0; n < p.commands[g].size(); ++n)
      lines.push_back(command_line(groups[g], static_cast<int>(n + 1), p.commands[g][n]));
  return lines;
}

std::uint64_t cell_ms(const PgcCellPlayback& c) {
  return decode_playback_time(c.playback_time).ms;
}

const char* menu_type_name(std::uint32_t category) {
  switch ((category >> 24) & 0xF) {
    case 2:
      return "title";
    case 3:
      return "root";
    case 4:
      return "subpicture";
    case 5:
      return "audio";
    case 6:
      return "angle";
    case 7:
      return "chapter";
    default:
      return "";
  }
}

// Cell index (from 0) of the chain: its playback entry, and its position entry when the
// chain has one for it.
DiscCell disc_cell(const Pgc& p, std::size_t index, int number, int pgc) {
  const PgcCellPlayback& pc = p.cell_playback[index];
  const PgcCellPosition pos =
      index < p.cell_position.size() ? p.cell_position[index] : PgcCellPosition{};
  DiscCell cell;
  cell.number = number;
  cell.pgc = pgc;
  cell.length_ms = cell_ms(pc);
  cell.first_sector = pc.first_vobu_start;
  cell.last_vobu_sector = pc.last_vobu_start;
  cell.last_sector = pc.last_vobu_end;
  cell.vob_id = pos.vob_id;
  cell.cell_id = pos.cell_id;
  cell.seamless = (pc.category >> 24) & 0x08;
  cell.interleaved = (pc.category >> 24) & 0x04;
  cell.block_mode = static_cast<int>((pc.category >> 30) & 3);
  cell.block_type = static_cast<int>((pc.category >> 28) & 3);
  cell.stc_discontinuity = (pc.category >> 24) & 0x02;
  // An angle block's first cell is angle 1; number_angles counts on from it.
  if (((pc.category >> 28) & 3) == 1) cell.angle = ((pc.category >> 30) & 3) == 1 ? 1 : -1;
  return cell;
}

void number_angles(std::vector<DiscCell>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (cells[i].angle < 0)
      cells[i].angle = i > 0 && cells[i - 1].angle > 0 ? cells[i - 1].angle + 1 : 1;
}

DiscChain disc_chain(const Pgc& p, int language_unit, int pgc) {
  auto r = std::make_shared<DiscChainRecord>();
  r->playback_time = p.playback_time;
  r->program_cells.assign(p.program_map.begin(), p.program_map.end());
  r->cells.reserve(p.cell_playback.size());
  r->cell_times.reserve(p.cell_playback.size());
  for (std::size_t n = 0; n < p.cell_playback.size(); ++n) {
    r->cells.push_back(disc_cell(p, n, static_cast<int>(n + 1), pgc));
    r->cell_times.push_back(p.cell_playback[n].playback_time);
  }
  r->audio_control = p.audio_control;
  r->subpicture_control = p.subpicture_control;
  DiscChain c;
  c.language_unit = language_unit;
  c.number = pgc;
  c.record = std::move(r);
  return c;
}

// The model's chains of one chain list, each record read once: the chains whose
// pointers name one record share what was read from it.
class ChainsOfList {
 public:
  ChainsOfList(const ChainList& list, std::vector<DiscChain>& out)
      : list_(list), out_(out), made_(list.chains.size(), kNone) {}
  // The chain of search pointer sp, which chain_of found.
  void add(const PgciSearchPointer& sp, int language_unit, int pgc) {
    std::size_t& made = made_[sp.chain];
    if (made == kNone) {
      made = out_.size();
      out_.push_back(disc_chain(list_.chains[sp.chain], language_unit, pgc));
      return;
    }
    share(out_[made].record, language_unit, pgc);
  }
  // The chain of a pointer that names no chain the model takes: all such share one
  // empty record.
  void add_none(int language_unit, int pgc) {
    if (!none_) none_ = disc_chain(Pgc{}, 0, 0).record;
    share(none_, language_unit, pgc);
  }

 private:
  void share(std::shared_ptr<const DiscChainRecord> record, int language_unit, int pgc) {
    DiscChain& c = out_.emplace_back();
    c.language_unit = language_unit;
    c.number = pgc;
    c.record = std::move(record);
  }

  static constexpr std::size_t kNone = ~std::size_t{0};
  const ChainList& list_;
  std::vector<DiscChain>& out_;
  std::vector<std::size_t> made_;  // per record, where its first chain is in out_
  std::shared_ptr<const DiscChainRecord> none_;
};

// The cell address table at the start sector (0: none), its entries in file order.
void read_cell_addresses(const CAdt& table, DiscDomain& d) {
  if (!table.header_inside) return;
  d.has_cell_addresses = true;
  for (const CellAddress& e : table.cells)
    d.cell_addresses.push_back({.vob_id = e.vob_id,
                                .cell_id = e.cell_id,
                                .first_sector = e.first_sector,
                                .last_sector = e.last_sector});
}

void read_vobu_map(const VobuAdmap& map, DiscDomain& d) {
  if (!map.header_inside) return;
  d.has_vobu_map = true;
  d.vobu_map = map.sectors;
}

// The menu domain's files: one VOB, sized by the management table when it gives a size.
DiscDomain menu_domain(const DiscFiles& files, const std::string& name, const std::string& vob,
                       long long sectors) {
  DiscDomain d;
  d.name = name;
  if (files.open(vob))
    d.vob_files.push_back(vob);
  else if (sectors > 0)
    d.missing_vob = vob;
  if (sectors > 0) d.ifo_sectors = static_cast<std::uint64_t>(sectors);
  return d;
}

// A chain as the disc model takes it: one that lies outside the data or is cut before its
// counts stands for no chain. Pointers that name one record are each that chain.
const Pgc* chain_of(const ChainList& list, const PgciSearchPointer& sp) {
  const Pgc& p = list.chains[sp.chain];
  return p.outside || !p.has_counts ? nullptr : &p;
}

// The menus of the unit table at the start sector (0: none).
void read_menus(const PgciUt& ut, const std::string& domain, DiscDomain& space, DiscModel& m) {
  if (!ut.header_inside) return;
  DiscMenus menus;
  menus.domain = domain;
  std::size_t count = 0;
  for (const LanguageUnitRef& ref : ut.refs)
    if (ref.read == UnitRead::own) count += ut.units[ref.unit].chains.pointers.size();
  menus.menus.reserve(count);
  space.chains.reserve(space.chains.size() + count);
  // A unit named by an earlier pointer, or one that is not read, has no menus of its own.
  for (std::size_t i = 1; i <= ut.refs.size(); ++i) {
    const LanguageUnitRef& ref = ut.refs[i - 1];
    if (ref.read != UnitRead::own) continue;
    const std::string lang = language_code(code_value(ut.pointers[i - 1].code));
    const ChainList& lu = ut.units[ref.unit].chains;
    ChainsOfList chains(lu, space.chains);
    for (std::size_t j = 1; j <= lu.pointers.size(); ++j) {
      const PgciSearchPointer& sp = lu.pointers[j - 1];
      const Pgc* pgc = chain_of(lu, sp);
      DiscMenu& menu = menus.menus.emplace_back();
      menu.language_unit = static_cast<int>(i);
      menu.language = lang;
      menu.pgc = static_cast<int>(j);
      menu.entry = (sp.category & 0x80000000u) != 0;
      menu.entry_type = menu.entry ? menu_type_name(sp.category) : "";
      menu.length_ms = pgc ? decode_playback_time(pgc->playback_time).ms : 0;
      // One chain per menu, in the same order: the checker counts each menu's buttons.
      if (pgc)
        chains.add(sp, static_cast<int>(i), static_cast<int>(j));
      else
        chains.add_none(static_cast<int>(i), static_cast<int>(j));
    }
  }
  m.menus.push_back(std::move(menus));
}

// A domain's streams: as many as the table counts and has room for, an entry
// the file does not hold decoded as unknown.
void read_attributes(const DomainAttributes& a, std::size_t audio_room, std::size_t subp_room,
                     DiscDomain& space) {
  space.video = decode_video_attributes(a.video);
  for (std::size_t n = 0; n < std::min<std::size_t>(a.audio_count, audio_room); ++n)
    space.audio.push_back(
        decode_audio_attributes(n < a.audio.size() ? Bytes(a.audio[n]) : Bytes{}));
  for (std::size_t n = 0; n < std::min<std::size_t>(a.subpicture_count, subp_room); ++n)
    space.subpictures.push_back(
        decode_subpicture_attributes(n < a.subpictures.size() ? Bytes(a.subpictures[n]) : Bytes{}));
}

void read_title_set(const DiscFiles& folder, int vtsn, DiscModel& m) {
  std::string stem = format("VTS_%02d_0", vtsn);
  IfoRead<VtsTables> ifo;
  if (!read_ifo(folder, stem, IfoSide::vts, read_vts_tables, ifo, m.problems)) return;
  const VtsTables& tables = ifo.tables;
  const VtsiMat& mat = tables.mat;
  std::string where = format("VTS %d", vtsn);
  m.layouts.push_back({stem, where + " menu", where + " title", mat.vtsi_ea, mat.vts_ea,
                       mat.menu_vobs_sa, mat.title_vobs_sa, ifo.from_backup});

  // The sizes and sectors as the file's 32-bit values read signed.
  long long vts_ea = signed_field(mat.vts_ea), vtsi_ea = signed_field(mat.vtsi_ea);
  long long menu_sa = signed_field(mat.menu_vobs_sa), title_sa = signed_field(mat.title_vobs_sa);
  DiscDomain menu = menu_domain(folder, where + " menu", stem + ".VOB",
                                menu_sa != 0 && title_sa > menu_sa ? title_sa - menu_sa : 0);
  DiscDomain titles;
  titles.name = where + " title";
  titles.titles = true;
  for (int part = 1; part <= 9; ++part) {
    std::string name = format("VTS_%02d_%d.VOB", vtsn, part);
    if (!folder.open(name)) break;
    titles.vob_files.push_back(name);
  }
  long long title_sectors = vts_ea + 1 - (vtsi_ea + 1) - title_sa;
  if (title_sectors > 0) titles.ifo_sectors = static_cast<std::uint64_t>(title_sectors);
  if (titles.vob_files.empty() && title_sectors > 0)
    titles.missing_vob = format("VTS_%02d_1.VOB", vtsn);
  read_attributes(mat.menu, domain_attr::kMenuStreams, domain_attr::kMenuStreams, menu);
  read_attributes(mat.titles, domain_attr::kTitleAudio, domain_attr::kTitleSubp, titles);
  const VideoAttributes& video = titles.video;
  const std::vector<AudioAttributes>& audio = titles.audio;
  const std::vector<SubpictureAttributes>& subs = titles.subpictures;

  // Title units: where each chapter of each title of the set begins.
  std::vector<std::vector<std::pair<int, int>>> units;
  const VtsPttSrpt& ptt = tables.parts;
  if (ptt.units.size() > kMaxTitles)
    m.problems.push_back(
        format("VTS %d: %zu title units, more than the %zu titles a title set "
               "can have; the first %zu are read",
               vtsn, ptt.units.size(), kMaxTitles, kMaxTitles));
  for (std::size_t k = 0; k < ptt.units.size() && k < kMaxTitles; ++k) {
    const std::vector<PartOfTitle>& parts = ptt.units[k].parts;
    if (parts.size() > kMaxChapters)
      m.problems.push_back(
          format("VTS %d title unit %zu: %zu chapters, more than the %zu a "
                 "title can have; the first %zu are read",
                 vtsn, k + 1, parts.size(), kMaxChapters, kMaxChapters));
    auto& entries = units.emplace_back();
    for (std::size_t e = 0; e < parts.size() && e < kMaxChapters; ++e)
      entries.emplace_back(parts[e].pgcn, parts[e].pgn);
  }

  // Without a video manager the title set's own titles are the disc's, in order.
  if (!m.vmg_read)
    for (std::size_t k = 0; k < units.size(); ++k) {
      DiscTitle t;
      t.number = static_cast<int>(m.titles.size() + 1);
      t.title_set = vtsn;
      t.title_in_set = static_cast<int>(k + 1);
      m.titles.push_back(t);
    }

  // The title chains up to the first the model can not take.
  const VtsPgcit& pgcit = tables.chains;
  std::vector<const Pgc*> pgcs;
  ChainsOfList chains(pgcit.list, titles.chains);
  for (const PgciSearchPointer& sp : pgcit.list.pointers) {
    const Pgc* p = chain_of(pgcit.list, sp);
    if (!p) break;
    pgcs.push_back(p);
    chains.add(sp, 0, static_cast<int>(pgcs.size()));
  }

  for (DiscTitle& t : m.titles) {
    if (t.title_set != vtsn) continue;
    if (t.title_in_set < 1 || static_cast<std::size_t>(t.title_in_set) > units.size()) {
      m.problems.push_back(format("Title %d: title %d of VTS %d has no part-of-title entries",
                                  t.number, t.title_in_set, vtsn));
      continue;
    }
    const auto& entries = units[static_cast<std::size_t>(t.title_in_set - 1)];
    if (entries.empty()) continue;
    t.pgc = entries.front().first;
    // A title set without a program chain table says nothing about its
    // chains: there is nothing to check the title against.
    if (!pgcit.header_inside) continue;
    auto chain = [&](int n) -> const Pgc* {
      if (n < 1 || static_cast<std::size_t>(n) > pgcs.size()) return nullptr;
      return pgcs[static_cast<std::size_t>(n - 1)];
    };
    // A title is the chains its chapters name, each once, in the order named
    // (episodic discs give each chapter a chain of its own).
    for (const auto& [pgcn, pgn] : entries) {
      if (std::find(t.pgcs.begin(), t.pgcs.end(), pgcn) != t.pgcs.end()) continue;
      if (!chain(pgcn)) {
        m.problems.push_back(
            format("Title %d: program chain %d is not in VTS %d", t.number, pgcn, vtsn));
        continue;
      }
      t.pgcs.push_back(pgcn);
    }
    if (t.pgcs.empty()) continue;
    const Pgc& p = *chain(t.pgcs.front());
    PlaybackTime pt = decode_playback_time(p.playback_time);
    t.fps = pt.fps;
    for (int pgcn : t.pgcs) {
      const Pgc& each = *chain(pgcn);
      t.length_ms += decode_playback_time(each.playback_time).ms;
      for (std::size_t k = 0; k < each.cell_playback.size(); ++k)
        t.cells.push_back(disc_cell(each, k, static_cast<int>(t.cells.size() + 1), pgcn));
      number_angles(t.cells);
    }
    auto start_cell = [&](const Pgc& in, int program) -> int {
      return program >= 1 && static_cast<std::size_t>(program) <= in.program_map.size()
                 ? in.program_map[static_cast<std::size_t>(program - 1)]
                 : 0;
    };
    std::uint64_t start = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      DiscChapter ch;
      ch.number = static_cast<int>(k + 1);
      ch.pgc = entries[k].first;
      ch.program = entries[k].second;
      const Pgc* in = chain(ch.pgc);
      if (in) {
        ch.start_cell = start_cell(*in, ch.program);
        // A chapter runs to the next chapter's start cell in the same chain,
        // or to the end of its chain.
        int end_cell = static_cast<int>(in->cell_playback.size()) + 1;
        if (k + 1 < entries.size() && entries[k + 1].first == ch.pgc) {
          int next = start_cell(*in, entries[k + 1].second);
          if (next > ch.start_cell) end_cell = next;
        }
        for (int c = ch.start_cell;
             c >= 1 && c < end_cell && static_cast<std::size_t>(c) <= in->cell_playback.size(); ++c)
          ch.length_ms += cell_ms(in->cell_playback[static_cast<std::size_t>(c - 1)]);
      }
      ch.start_ms = start;
      start += ch.length_ms;
      t.chapters.push_back(ch);
    }
    for (std::size_t n = 0; n < audio.size(); ++n) {
      DiscAudio a;
      a.number = static_cast<int>(n + 1);
      a.attributes = audio[n];
      AudioControl ctl = decode_audio_control(p.audio_control[n < 8 ? n : 7]);
      a.available = n < 8 && ctl.available;
      if (a.available) a.stream_id = audio_stream_base(audio[n].format) + ctl.stream;
      t.audio.push_back(a);
    }
    for (std::size_t n = 0; n < subs.size() && n < 32; ++n) {
      DiscSubpicture sp;
      sp.number = static_cast<int>(n + 1);
      sp.attributes = subs[n];
      SubpictureControl ctl = decode_subpicture_control(p.subpicture_control[n]);
      sp.available = ctl.available;
      if (sp.available && !video.wide) {
        sp.stream_ids["4:3"] = 0x20 + ctl.four_three;
      } else if (sp.available) {
        sp.stream_ids["wide"] = 0x20 + ctl.wide;
        if (video.letterbox) sp.stream_ids["letterbox"] = 0x20 + ctl.letterbox;
        if (video.pan_scan) sp.stream_ids["pan_scan"] = 0x20 + ctl.pan_scan;
      }
      t.subpictures.push_back(sp);
    }
    t.video = video;
    t.palette.assign(p.palette.begin(), p.palette.end());
  }

  // One time map per chain: the map's entries as far as they were read, without their flags.
  const VtsTmapt& tmapt = tables.time_maps;
  for (std::size_t i = 0; i < pgcs.size(); ++i) {
    std::vector<std::uint32_t> entries;
    if (i < tmapt.maps.size())
      for (std::uint32_t e : tmapt.maps[i].entries) entries.push_back(e & 0x7fffffffu);
    titles.time_maps.push_back(std::move(entries));
  }
  read_cell_addresses(tables.cells, titles);
  read_vobu_map(tables.vobus, titles);
  read_cell_addresses(tables.menu_cells, menu);
  read_vobu_map(tables.menu_vobus, menu);
  read_menus(tables.menus, where, menu, m);
  m.domains.push_back(std::move(menu));
  m.domains.push_back(std::move(titles));
}

// A partial copy (only title set IFOs), or a video manager whose IFO and backup
// can not be read: the title sets found are read on their own, as far as they go.
void read_title_sets_alone(const DiscFiles& files, DiscModel& m) {
  std::string found;
  for (int vtsn = 1; vtsn <= 99; ++vtsn) {
    std::string stem = format("VTS_%02d_0", vtsn);
    if (!files.open(stem + ".IFO") && !files.open(stem + ".BUP")) continue;
    read_title_set(files, vtsn, m);
    found += format("%s%d", found.empty() ? "" : ", ", vtsn);
    ++m.title_sets;
  }
  // The title table would say how many angles; the cells say it too.
  for (DiscTitle& t : m.titles) {
    t.angles = 1;
    for (const DiscCell& c : t.cells) t.angles = std::max(t.angles, c.angle);
  }
  m.problems.push_back(
      found.empty() ? std::string("No video manager and no title set IFO found")
                    : format("No video manager: title set(s) %s read on their own, their %zu "
                             "title(s) numbered in title set order; first play, the VMG menus "
                             "and playback types are unknown",
                             found.c_str(), m.titles.size()));
}

}  // namespace

std::optional<DiscModel> read_disc(const std::string& path, std::string& error, Shell* shell) {
  auto disc = find_disc(path, error);
  if (!disc) return std::nullopt;
  DiscModel m = read_disc(*disc, shell);
  error = disc->damage();
  return m;
}

DiscModel read_disc(const DiscFiles& files, Shell* shell) {
  DiscModel m = read_disc_ifos(files);
  check_disc(files, m, shell);
  return m;
}

std::optional<DiscModel> read_disc_ifos(const std::string& path, std::string& error) {
  auto disc = find_disc(path, error);
  if (!disc) return std::nullopt;
  DiscModel m = read_disc_ifos(*disc);
  error = disc->damage();
  return m;
}

DiscModel read_disc_ifos(const DiscFiles& files) {
  DiscModel m;
  m.folder = files.where();
  IfoRead<VmgTables> vmg;
  if (!read_ifo(files, "VIDEO_TS", IfoSide::vmg, read_vmg_tables, vmg, m.problems)) {
    read_title_sets_alone(files, m);
    return m;
  }
  m.vmg_read = true;

  const VmgTables& tables = vmg.tables;
  const VmgiMat& mat = tables.mat;
  m.layouts.push_back(
      {"VIDEO_TS", "VMG menu", "", mat.vmgi_ea, mat.vmg_ea, mat.menu_vobs_sa, 0, vmg.from_backup});
  m.provider = text_to_zero(mat.provider);
  m.vmg_category = mat.category;
  for (int r = 0; r < 8; ++r)
    if (((m.vmg_category >> 16) & (1u << r)) == 0) m.regions.push_back(r + 1);
  m.title_sets = mat.title_sets;
  m.first_play = command_lines(tables.first_play);

  // The sizes and sectors as the file's 32-bit values read signed.
  long long vmg_ea = signed_field(mat.vmg_ea), vmgi_ea = signed_field(mat.vmgi_ea);
  long long vobs_sa = signed_field(mat.menu_vobs_sa);
  DiscDomain menu = menu_domain(files, "VMG menu", "VIDEO_TS.VOB",
                                vobs_sa != 0 ? vmg_ea + 1 - (vmgi_ea + 1) - vobs_sa : 0);
  read_attributes(mat.menu, domain_attr::kMenuStreams, domain_attr::kMenuStreams, menu);

  const TtSrpt& tt = tables.titles;
  const long long declared = tt.titles;
  for (long long n = 1; n <= declared; ++n) {
    // Only the titles the table holds: its count may say far more.
    if (static_cast<std::size_t>(n) > tt.entries.size()) {
      m.problems.push_back(
          format("VMG_PTT_SRPT: %lld titles declared, the table holds %lld", declared, n - 1));
      break;
    }
    if (static_cast<std::size_t>(n) > kMaxTitles) {
      m.problems.push_back(
          format("VMG_PTT_SRPT: %lld titles declared, more than the %zu a disc "
                 "can have; the first %zu are read",
                 declared, kMaxTitles, kMaxTitles));
      break;
    }
    const TitleSearchEntry& e = tt.entries[static_cast<std::size_t>(n - 1)];
    DiscTitle t;
    t.number = static_cast<int>(n);
    t.playback_type = e.playback_type;
    t.angles = e.angles;
    t.title_set = e.title_set;
    t.title_in_set = e.title_in_set;
    if (t.title_set < 1 || t.title_set > m.title_sets || t.title_set > 99)
      m.problems.push_back(format("Title %d: title set %d does not exist (the disc has %d)",
                                  t.number, t.title_set, m.title_sets));
    m.titles.push_back(t);
  }
  read_menus(tables.menus, "VMG", menu, m);
  read_cell_addresses(tables.cells, menu);
  read_vobu_map(tables.vobus, menu);
  m.domains.push_back(std::move(menu));
  for (int vtsn = 1; vtsn <= m.title_sets && vtsn <= 99; ++vtsn) read_title_set(files, vtsn, m);
  return m;
}

}  // namespace quillon

#include "ifo/vtsi_mat.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstring>

#include "ifo/list_file.h"
#include "ifo/placement.h"
#include "ifo/table_bytes.h"
#include "ifo/values.h"
#include "ifo/vob_files.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace quillon {

namespace {

using namespace vtsi;

constexpr FieldForm dec = FieldForm::decimal;
constexpr FieldForm hex = FieldForm::hex_bytes;

constexpr FieldRow kFields[] = {
    // Read first by the assembly itself, since a missing one stops it.
    {.offset = kId, .width = 12, .key = "vts_id", .form = FieldForm::text, .assembled = false},
    {.offset = kVtsEa, .width = 4, .key = "vts_ea", .form = dec, .assembled = false},
    {.offset = kVtsiEa, .width = 4, .key = "vtsi_ea", .form = dec, .assembled = false},
    {.offset = kVersion, .width = 1, .key = "vern", .form = FieldForm::version},
    {.offset = kCategory, .width = 4, .key = "vts_cat", .form = FieldForm::hex_number},
    {.offset = kMatEa, .width = 4, .key = "vtsi_mat_ea", .form = dec, .assembled = false},
    {.offset = kMenuVobsSa, .width = 4, .key = "vtsm_vobs_sa", .form = dec, .assembled = false},
    {.offset = kTitleVobsSa, .width = 4, .key = "vtstt_vobs_sa", .form = dec, .assembled = false},
    {.offset = kPttSrptSa, .width = 4, .key = "vts_ptt_srpt_sa", .form = dec, .assembled = false},
    {.offset = kPgcitSa, .width = 4, .key = "vts_pgcit_sa", .form = dec, .assembled = false},
    {.offset = kMenuPgciUtSa,
     .width = 4,
     .key = "vtsm_pgci_ut_sa",
     .form = dec,
     .assembled = false},
    {.offset = kTmaptSa, .width = 4, .key = "vts_tmapt_sa", .form = dec, .assembled = false},
    {.offset = kMenuCAdtSa, .width = 4, .key = "vtsm_c_adt_sa", .form = dec, .assembled = false},
    {.offset = kMenuVobuAdmapSa,
     .width = 4,
     .key = "vtsm_vobu_admap_sa",
     .form = dec,
     .assembled = false},
    {.offset = kCAdtSa, .width = 4, .key = "vts_c_adt_sa", .form = dec, .assembled = false},
    {.offset = kVobuAdmapSa,
     .width = 4,
     .key = "vts_vobu_admap_sa",
     .form = dec,
     .assembled = false},
    // Written as a byte string, read back as one number of the field's width.
    {.offset = kMenuVideo,
     .width = 2,
     .key = "vtsm_v_atr",
     .form = hex,
     .read_as = FieldForm::hex_number},
    {.offset = kMenuAudioCount, .width = 1, .key = "vtsm_ast_ns", .form = dec},
    {.offset = kMenuAudio, .width = 8, .key = "vtsm_ast_atr", .form = hex},
    {.offset = kMenuSubpCount, .width = 1, .key = "vtsm_spst_ns", .form = dec},
    {.offset = kMenuSubp, .width = 6, .key = "vtsm_spst_atr", .form = hex},
    {.offset = kVideo, .width = 2, .key = "vts_v_atr", .form = hex},
    {.offset = kAudioCount, .width = 1, .key = "vts_ast_ns", .form = dec},
    // A count above the table's entries is kept, but only the entries that exist are
    // shown, written and read, so a hostile count never reaches past the sector.
    {.offset = kAudio,
     .width = kAudioEntry,
     .key = "vts_ast_atrt%02d",
     .form = hex,
     .repeat = {.max = kAudioEntries, .count_at = kAudioCount, .count_width = 1}},
    {.offset = kSubpCount, .width = 1, .key = "vts_spst_ns", .form = dec},
    {.offset = kSubp,
     .width = kSubpEntry,
     .key = "vts_spst_atrt%02d",
     .form = hex,
     .repeat = {.max = kSubpEntries, .count_at = kSubpCount, .count_width = 1}},
    {.offset = kMultichannel,
     .width = kMultichannelEntry,
     .key = "vts_mu_ast_atrt%02d",
     .form = hex,
     .repeat = {.max = kMultichannelEntries}},
};

const FieldSection kFieldSection{.name = kSection, .missing_caption = kCaption};

Bytes buf(const IfoContext& c) {
  return c.ifo.vtsi_mat;
}

// The rows' values from the struct: each row's offset names its member.
class MatFields final : public FieldSource {
 public:
  explicit MatFields(const VtsiMat& m) : m_(m) {}
  std::size_t held() const override { return m_.held; }
  FieldValue value(const FieldRow& row, std::size_t entry) const override {
    switch (row.offset) {
      case kId:
        return FieldValue::text(m_.id);
      case kVtsEa:
        return FieldValue::of(m_.vts_ea);
      case kVtsiEa:
        return FieldValue::of(m_.vtsi_ea);
      case kVersion:
        return FieldValue::of(m_.version);
      case kCategory:
        return FieldValue::of(m_.category);
      case kMatEa:
        return FieldValue::of(m_.mat_ea);
      case kMenuVobsSa:
        return FieldValue::of(m_.menu_vobs_sa);
      case kTitleVobsSa:
        return FieldValue::of(m_.title_vobs_sa);
      case kPttSrptSa:
        return FieldValue::of(m_.ptt_srpt_sa);
      case kPgcitSa:
        return FieldValue::of(m_.pgcit_sa);
      case kMenuPgciUtSa:
        return FieldValue::of(m_.menu_pgci_ut_sa);
      case kTmaptSa:
        return FieldValue::of(m_.tmapt_sa);
      case kMenuCAdtSa:
        return FieldValue::of(m_.menu_c_adt_sa);
      case kMenuVobuAdmapSa:
        return FieldValue::of(m_.menu_vobu_admap_sa);
      case kCAdtSa:
        return FieldValue::of(m_.c_adt_sa);
      case kVobuAdmapSa:
        return FieldValue::of(m_.vobu_admap_sa);
      case kMultichannel:
        if (entry < 1 || entry > m_.multichannel.size()) return FieldValue::of(Bytes{});
        return FieldValue::of(Bytes(m_.multichannel[entry - 1].bytes));
      default:
        break;
    }
    std::optional<FieldValue> v;
    if (row.offset >= kVideo)
      v = domain_field_value(row.offset - kVideo, m_.titles, entry);
    else if (row.offset >= kMenuVideo)
      v = menu_field_value(row.offset - kMenuVideo, m_.menu, m_.menu_entries);
    return v.value_or(FieldValue{});
  }

 private:
  const VtsiMat& m_;
};

// The bytes of the table shown that the file held.
Bytes held_bytes(const IfoContext& c) {
  return buf(c).first(std::min(c.ifo.mat_read, buf(c).size()));
}
// The table of the file shown, as far as the file held it.
VtsiMat mat_of(const IfoContext& c) {
  return read_vtsi_mat(held_bytes(c));
}
// One sector field of it, as mat_of gives it: a line that shows one field does not
// decode the whole table.
std::uint32_t mat_sector(const IfoContext& c, std::size_t off) {
  return ByteReader(held_bytes(c)).u32_at(off);
}

bool add_hex_line(MatView& v, IfoContext& c, const char* label, std::size_t off, Bytes field) {
  if (!v.in(off, field.size())) return false;
  c.listing.add_line(label + hex_bytes_text(field, false));
  return true;
}

// A 16-bit field's two bytes, as the hex lines show them.
std::array<std::uint8_t, 2> be16_bytes(std::uint16_t v) {
  return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

bool add_sa_line(MatView& v, IfoContext& c, const char* table, std::size_t off,
                 std::uint32_t sector) {
  if (!v.in(off, 4)) return false;
  c.listing.add_linef("Start sector address of %s: %d", table, signed32(sector));
  return true;
}

// A video object file: opened to be measured, with the two size warnings.
// False when the assembly is to stop.
bool measure_vob(IfoContext& c, const std::string& path, std::uint64_t max_size,
                 std::uint64_t& length) {
  // Only a regular file is opened: a FIFO would wait for a writer.
  File f = is_regular_file(path) ? File::open_read(path) : File();
  if (!f.is_open()) {
    c.shell.message_box(format("Can not open %s", path.c_str()), "File system error!",
                        MessageType::ok);
    return false;
  }
  length = f.length();
  if (length > max_size &&
      c.shell.message_box(format("Warning! Menu file %s exceeds maximum size allowed in DVD-Video "
                                 "standards.",
                                 path.c_str()),
                          "Would you like to continue?", MessageType::yes_no) != Answer::yes)
    return false;
  if (length % kSectorSize != 0 &&
      c.shell.message_box(format("Warning! Menu file %s is not divisble by 2048, a requirement of "
                                 "DVD-Video standards.",
                                 path.c_str()),
                          "Would you like to continue?", MessageType::yes_no) != Answer::yes)
    return false;
  return true;
}

}  // namespace

std::span<const FieldRow> vtsi_mat_fields() {
  return kFields;
}

VtsiMat read_vtsi_mat(Bytes bytes) {
  ByteReader r(bytes);
  VtsiMat m;
  m.held = bytes.size();
  m.id = padded_field_text(r.bytes_at(kId, 12));
  m.vts_ea = r.u32_at(kVtsEa);
  m.vtsi_ea = r.u32_at(kVtsiEa);
  m.version = r.u8_at(kVersion);
  m.category = r.u32_at(kCategory);
  m.mat_ea = r.u32_at(kMatEa);
  m.menu_vobs_sa = r.u32_at(kMenuVobsSa);
  m.title_vobs_sa = r.u32_at(kTitleVobsSa);
  m.ptt_srpt_sa = r.u32_at(kPttSrptSa);
  m.pgcit_sa = r.u32_at(kPgcitSa);
  m.menu_pgci_ut_sa = r.u32_at(kMenuPgciUtSa);
  m.tmapt_sa = r.u32_at(kTmaptSa);
  m.menu_c_adt_sa = r.u32_at(kMenuCAdtSa);
  m.menu_vobu_admap_sa = r.u32_at(kMenuVobuAdmapSa);
  m.c_adt_sa = r.u32_at(kCAdtSa);
  m.vobu_admap_sa = r.u32_at(kVobuAdmapSa);
  m.menu =
      read_domain_attributes(r, kMenuVideo, domain_attr::kMenuStreams, domain_attr::kMenuStreams);
  m.menu_entries = read_menu_entries(r, kMenuVideo);
  m.titles = read_domain_attributes(r, kVideo, kAudioEntries, kSubpEntries);
  for (std::size_t n = 0; n < kMultichannelEntries; ++n) {
    Bytes e = r.bytes_at(kMultichannel + n * kMultichannelEntry, kMultichannelEntry);
    if (e.empty()) break;
    m.multichannel.push_back(read_multichannel_audio(e));
  }
  return m;
}

MultichannelAudio read_multichannel_audio(Bytes entry) {
  MultichannelAudio a;
  const ByteReader r(entry);
  std::copy_n(entry.begin(), std::min(entry.size(), a.bytes.size()), a.bytes.begin());
  auto bit = [&](std::size_t byte, unsigned n) { return (r.u8_at(byte) >> n & 1) != 0; };
  a.ch0_guide_melody = bit(0, 0);
  a.ch1_guide_melody = bit(1, 0);
  a.ch2_guide_vocal_1 = bit(2, 3);
  a.ch2_guide_vocal_2 = bit(2, 2);
  a.ch2_guide_melody_1 = bit(2, 1);
  a.ch2_guide_melody_2 = bit(2, 0);
  a.ch3_guide_vocal_1 = bit(3, 3);
  a.ch3_guide_vocal_2 = bit(3, 2);
  a.ch3_guide_melody_a = bit(3, 1);
  a.ch3_sound_effect_a = bit(3, 0);
  a.ch4_guide_vocal_1 = bit(4, 3);
  a.ch4_guide_vocal_2 = bit(4, 2);
  a.ch4_guide_melody_b = bit(4, 1);
  a.ch4_sound_effect_b = bit(4, 0);
  return a;
}

bool load_vtsi_mat(IfoContext& c) {
  c.ifo.vtsi_mat.fill(0);
  long long n = c.input.read_at(0, c.ifo.vtsi_mat);
  c.ifo.mat_read = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (n < 12) return false;
  return std::memcmp(c.ifo.vtsi_mat.data(), kIdText, 12) == 0;
}

void view_vtsi_mat_header(IfoContext& c, const IfoTable& t) {
  c.listing.add_line(t.title_line);
  view_vtsm_vob_line(c);
  view_vts_vob_line(c);
}

void view_vtsm_vob_line(IfoContext& c) {
  std::int32_t sa = signed32(mat_sector(c, kMenuVobsSa));
  if (sa == 0)
    c.listing.add_line("** VTSM_VOB: There is no VTS Menu VOB");
  else
    c.listing.add_linef("VTSM_VOB: VTS Menu VOB starts at sector address: %d", sa);
}

void view_vts_vob_line(IfoContext& c) {
  std::int32_t sa = signed32(mat_sector(c, kTitleVobsSa));
  if (sa == 0)
    c.listing.add_line("** VTS_VOB: There is no VTS VOB");
  else
    c.listing.add_linef("VTS_VOB: VTS VOB starts at sector address: %d", sa);
}

void view_vtsi_mat(IfoContext& c, const IfoTable&) {
  Listing& l = c.listing;
  const VtsiMat m = mat_of(c);
  // The menus' stream entries are shown whole even for a count of 0.
  const MenuEntries& menu = m.menu_entries;
  l.clear();
  MatView v(c, "VTSI_MAT");
  if (!v.in(kId, 12)) return;
  l.add_linef("VTS Identifier: %s", shown_text(m.id).c_str());
  if (!v.in(kVtsEa, 4)) return;
  l.add_linef("End address of VTS: %d", signed32(m.vts_ea));
  if (!v.in(kVtsiEa, 4)) return;
  l.add_linef("End address of VTSI: %d", signed32(m.vtsi_ea));
  if (!v.in(kVersion, 1)) return;
  l.add_linef("Specification version number: %d.%d", m.version >> 4, m.version & 15);
  if (!v.in(kCategory, 4)) return;
  l.add_linef("VTS Category: %08x", m.category);
  if (!v.in(kMatEa, 4)) return;
  l.add_linef("End byte address of VTSI_MAT: %d", signed32(m.mat_ea));
  if (!add_sa_line(v, c, "VTSM_VOBS", kMenuVobsSa, m.menu_vobs_sa)) return;
  if (!add_sa_line(v, c, "VTSTT_VOBS", kTitleVobsSa, m.title_vobs_sa)) return;
  if (!add_sa_line(v, c, "VTS_PTT_SRPT", kPttSrptSa, m.ptt_srpt_sa)) return;
  if (!add_sa_line(v, c, "VTS_PGCIT", kPgcitSa, m.pgcit_sa)) return;
  if (!add_sa_line(v, c, "VTSM_PGCI_UT", kMenuPgciUtSa, m.menu_pgci_ut_sa)) return;
  if (!add_sa_line(v, c, "VTS_TMAPT", kTmaptSa, m.tmapt_sa)) return;
  if (!add_sa_line(v, c, "VTSM_C_ADT", kMenuCAdtSa, m.menu_c_adt_sa)) return;
  if (!add_sa_line(v, c, "VTSM_VOBU_ADMAP", kMenuVobuAdmapSa, m.menu_vobu_admap_sa)) return;
  if (!add_sa_line(v, c, "VTS_C_ADT", kCAdtSa, m.c_adt_sa)) return;
  if (!add_sa_line(v, c, "VTS_VOBU_ADMAP", kVobuAdmapSa, m.vobu_admap_sa)) return;
  if (!add_hex_line(v, c, "Video attributes of VTSM_VOBS: ", kMenuVideo, be16_bytes(m.menu.video)))
    return;
  if (!v.in(kMenuAudioCount, 1)) return;
  l.add_linef("Number of audio streams in VTSM_VOBS: %d", m.menu.audio_count);
  if (!add_hex_line(v, c, "VTSM Audio attributes: ", kMenuAudio, menu.audio)) return;
  if (!v.in(kMenuSubpCount, 1)) return;
  l.add_linef("Number of VTSM subpicture streams: %d", m.menu.subpicture_count);
  if (!add_hex_line(v, c, "VTSM subpicture attributes: ", kMenuSubp, menu.subpicture)) return;
  if (!add_hex_line(v, c, "Video attributes of VTSTT_VOBS: ", kVideo, be16_bytes(m.titles.video)))
    return;

  if (!v.in(kAudioCount, 1)) return;
  const int audio = m.titles.audio_count;
  l.add_linef("Number of audio streams in VTSTT_VOBS: %d", audio);
  for (std::size_t n = 1; n <= m.titles.audio.size(); ++n)
    l.add_line(format("  Audio %zu attributes: ", n) +
               hex_bytes_text(m.titles.audio[n - 1], false));
  if (m.titles.audio.size() < std::min<std::size_t>(m.titles.audio_count, kAudioEntries))
    return (void)v.in(kAudio + m.titles.audio.size() * kAudioEntry, kAudioEntry);
  if (audio > kAudioEntries)
    l.add_linef("  VTSI_MAT has attributes for %d audio streams only", kAudioEntries);

  if (!v.in(kSubpCount, 1)) return;
  const int subp = m.titles.subpicture_count;
  l.add_linef("Number of subpicture streams in VTSTT_VOBS: %d", subp);
  for (std::size_t n = 1; n <= m.titles.subpictures.size(); ++n)
    l.add_line(format("  Subpicture stream %zu attributes: ", n) +
               hex_bytes_text(m.titles.subpictures[n - 1], false));
  if (m.titles.subpictures.size() < std::min<std::size_t>(m.titles.subpicture_count, kSubpEntries))
    return (void)v.in(kSubp + m.titles.subpictures.size() * kSubpEntry, kSubpEntry);
  if (subp > kSubpEntries)
    l.add_linef("  VTSI_MAT has attributes for %d subpicture streams only", kSubpEntries);
}

void disassemble_vtsi_mat(IfoContext& c, const IfoTable&) {
  const VtsiMat m = mat_of(c);
  start_list_file(c, c.ifo.list_file_path);
  disassemble_mat_fields(c, kFieldSection, kFields, MatFields(m));
  // The bytes no field holds that are not 0 (with the counts of the table).
  disassemble_reserved_bytes(c, kFieldSection, reserved_bytes(kFields, held_bytes(c)));
}

void report_vtsi_mat(IfoContext& c, const IfoTable&) {
  report_mat_fields(c, kFieldSection, kFields, MatFields(mat_of(c)));
}

int title_set_number(const std::string& object_path) {
  std::string name = path_file_name(object_path);
  if (name.size() <= 4) return 0;
  return static_cast<int>(parse_decimal(std::string_view(name).substr(4, 2)));
}

bool assemble_vts_ifo(IfoContext& c, ByteWriter& out, const std::string& object_path) {
  auto& mat = c.ifo.vtsi_mat;
  c.ifo.mat_read = mat.size();  // the views that follow show what was assembled
  int n = title_set_number(object_path);

  mat.fill(0);
  auto id = lookup_value(c, kSection, "vts_id");
  if (!id) {
    c.shell.message_box("VTS ID is missing", "IFO assembler error!", MessageType::ok);
    return false;
  }
  const std::string id_bytes = read_text_value(*id);
  if (id_bytes.compare(0, 12, kIdText) != 0)
    c.shell.message_box("Illegal VTS_ID field", "Syntax error!", MessageType::ok);
  read_field_string(id_bytes, std::span(mat).subspan(kId, 12));

  assemble_fields(c, kFieldSection, kFields, mat);
  assemble_reserved_bytes(c, kFieldSection, kFields, mat);

  // The tables follow the one-sector management table.
  std::uint32_t ifo_tables_sectors = 0;
  std::vector<PlacedTable> placed = place_tables(c, IfoSide::vts, 1, ifo_tables_sectors);
  store_start_sectors(mat, placed);
  const std::uint32_t S = ifo_tables_sectors;
  SpanWriter(mat).put_u32(kVtsiEa, S);
  SpanWriter(mat).put_u32(kMatEa, 2047);
  std::uint32_t P = S + 1;

  const std::string dir = vob_directory(c.ifo.assembly.vob_dir, object_path);
  // A name that is there but no readable regular file (a directory, a FIFO,
  // a dangling link) stops the assembly as a file that cannot be opened.
  if (auto menu = find_entry_nocase(dir, format("vts_%02d_0.vob", n))) {
    SpanWriter(mat).put_u32(kMenuVobsSa, P);
    std::uint64_t length = 0;
    if (!measure_vob(c, *menu, kMaxMenuVob, length)) return false;
    P += sectors_for(length);
  }
  SpanWriter(mat).put_u32(kTitleVobsSa, P);

  std::uint64_t title_total = 0;
  for (int i = 1; i <= 9; ++i) {
    auto title = find_entry_nocase(dir, format("vts_%02d_%d.vob", n, i));
    if (!title) break;
    std::uint64_t length = 0;
    if (!measure_vob(c, *title, kMaxTitleVob, length)) return false;
    title_total += std::uint64_t{sectors_for(length)} * kSectorSize;
  }
  // Cells in the list file lie in title VOB sectors. Without any title VOB
  // beside it the title set would end right after the menus, and every cell
  // would point past its end.
  if (title_total == 0 && !c.ifo.c_adt[domain_index(Domain::vts)].entries.empty()) {
    c.shell.message_box(
        format("The list file's cells lie in title VOBs, but no %s is in %s; %s",
               vob_name_as_disc(object_path, format("VTS_%02d_1.VOB", n)).c_str(), dir.c_str(),
               c.ifo.assembly.vob_dir_can_be_named
                   ? "assemble where the VOBs are, or name their folder"
                   : "assemble into the folder where the VOBs are"),
        "File system error!", MessageType::ok);
    return false;
  }
  if (title_total > kMaxTitleSet) {
    c.shell.message_box(format("The Video Title Set for %s exceeds the maximum size allowed in "
                               "DVD-Video standards.",
                               object_path.c_str()),
                        "Standards violation error!", MessageType::ok);
    return false;
  }
  P += static_cast<std::uint32_t>(title_total / kSectorSize);
  // The title set ends with the backup copy of the IFO, S + 1 sectors after P.
  SpanWriter(mat).put_u32(kVtsEa, S + P);

  write_vtsi_mat(c, out);
  return write_placed_tables(c, out, placed);
}

void write_vtsi_mat(IfoContext& c, ByteWriter& out) {
  out.bytes(c.ifo.vtsi_mat);
}

}  // namespace quillon

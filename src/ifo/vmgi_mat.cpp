#include "ifo/vmgi_mat.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ifo/chains/pgc.h"
#include "ifo/list_file.h"
#include "ifo/placement.h"
#include "ifo/table_bytes.h"
#include "ifo/table_writer.h"
#include "ifo/values.h"
#include "ifo/vob_files.h"
#include "platform/format.h"

namespace quillon {

namespace {

using namespace vmgi;

constexpr FieldForm dec = FieldForm::decimal;
constexpr FieldForm hex = FieldForm::hex_bytes_x;

constexpr FieldRow kFields[] = {
    // Read first by the assembly itself, since a missing one stops it.
    {.offset = kId, .width = 12, .key = "vmg_id", .form = FieldForm::text, .assembled = false},
    {.offset = kVmgEa, .width = 4, .key = "vmg_ea", .form = dec, .assembled = false},
    {.offset = kVmgiEa, .width = 4, .key = "vmgi_ea", .form = dec, .assembled = false},
    {.offset = kVersion, .width = 1, .key = "vern", .form = FieldForm::version},
    {.offset = kCategory, .width = 4, .key = "vmg_cat", .form = FieldForm::hex_number_x},
    {.offset = kVolumeSet, .width = 8, .key = "vlms_id", .form = FieldForm::hex_groups_x},
    {.offset = kTitleSets, .width = 2, .key = "vmg_ns", .form = dec},
    {.offset = kProvider, .width = kProviderLength, .key = "pvr_id", .form = FieldForm::text},
    {.offset = kPosCode, .width = 8, .key = "pos_cd", .form = hex},
    {.offset = kMatEa, .width = 4, .key = "vmgi_mat_ea", .form = dec, .assembled = false},
    {.offset = kFirstPlaySa, .width = 4, .key = "fp_pgci_sa", .form = dec, .assembled = false},
    {.offset = kMenuVobsSa, .width = 4, .key = "vmgm_vobs_sa", .form = dec, .assembled = false},
    {.offset = kTtSrptSa, .width = 4, .key = "tt_srpt_sa", .form = dec, .assembled = false},
    {.offset = kMenuPgciUtSa,
     .width = 4,
     .key = "vmgm_pgci_ut_sa",
     .form = dec,
     .assembled = false},
    {.offset = kPtlMaitSa, .width = 4, .key = "ptl_mait_sa", .form = dec, .assembled = false},
    {.offset = kVtsAtrtSa, .width = 4, .key = "vts_atrt_sa", .form = dec, .assembled = false},
    {.offset = kTxtdtMgSa, .width = 4, .key = "txtdt_mg_sa", .form = dec, .assembled = false},
    {.offset = kMenuCAdtSa, .width = 4, .key = "vmgm_c_adt_sa", .form = dec, .assembled = false},
    {.offset = kMenuVobuAdmapSa,
     .width = 4,
     .key = "vmgm_vobu_admap_sa",
     .form = dec,
     .assembled = false},
    {.offset = kMenuVideo, .width = 2, .key = "vmgm_v_atr", .form = hex},
    {.offset = kMenuAudioCount, .width = 1, .key = "vmgm_ast_ns", .form = dec},
    {.offset = kMenuAudio, .width = 8, .key = "vmgm_ast_atr", .form = hex},
    {.offset = kMenuSubpCount, .width = 1, .key = "vmgm_spst_ns", .form = dec},
    {.offset = kMenuSubp, .width = 6, .key = "vmgm_spst_atr", .form = hex},
};

const FieldSection kFieldSection{.name = kSection, .missing_caption = kCaption};

Bytes buf(const IfoContext& c) {
  return c.ifo.vmgi_mat;
}

// The rows' values from the struct: each row's offset names its member.
class MatFields final : public FieldSource {
 public:
  explicit MatFields(const VmgiMat& m) : m_(m) {
    SpanWriter w(volume_set_);
    w.put_u16(0, m.volumes);
    w.put_u16(2, m.this_volume);
    w.put_u8(4, m.disc_side);
    std::copy(m.volume_set_rest.begin(), m.volume_set_rest.end(), volume_set_.begin() + 5);
  }
  std::size_t held() const override { return m_.held; }
  FieldValue value(const FieldRow& row, std::size_t) const override {
    switch (row.offset) {
      case kId:
        return FieldValue::text(m_.id);
      case kVmgEa:
        return FieldValue::of(m_.vmg_ea);
      case kVmgiEa:
        return FieldValue::of(m_.vmgi_ea);
      case kVersion:
        return FieldValue::of(m_.version);
      case kCategory:
        return FieldValue::of(m_.category);
      case kVolumeSet:
        return FieldValue::of(Bytes(volume_set_));
      case kTitleSets:
        return FieldValue::of(m_.title_sets);
      case kProvider:
        return FieldValue::text(m_.provider);
      case kPosCode:
        return FieldValue::of(Bytes(m_.pos_code));
      case kMatEa:
        return FieldValue::of(m_.mat_ea);
      case kFirstPlaySa:
        return FieldValue::of(m_.first_play_sa);
      case kMenuVobsSa:
        return FieldValue::of(m_.menu_vobs_sa);
      case kTtSrptSa:
        return FieldValue::of(m_.tt_srpt_sa);
      case kMenuPgciUtSa:
        return FieldValue::of(m_.menu_pgci_ut_sa);
      case kPtlMaitSa:
        return FieldValue::of(m_.ptl_mait_sa);
      case kVtsAtrtSa:
        return FieldValue::of(m_.vts_atrt_sa);
      case kTxtdtMgSa:
        return FieldValue::of(m_.txtdt_mg_sa);
      case kMenuCAdtSa:
        return FieldValue::of(m_.menu_c_adt_sa);
      case kMenuVobuAdmapSa:
        return FieldValue::of(m_.menu_vobu_admap_sa);
      default:
        break;
    }
    if (row.offset >= kMenuVideo)
      if (auto v = menu_field_value(row.offset - kMenuVideo, m_.menu, m_.menu_entries)) return *v;
    return {};
  }

 private:
  const VmgiMat& m_;
  std::array<std::uint8_t, 8> volume_set_{};
};

// The bytes of the management part (0-1023) no field holds that are not 0: found only
// by the view and the disassembly that show them, not by every reading of the table.
std::vector<ReservedByte> reserved_of(Bytes held) {
  return reserved_bytes(kFields, held.first(std::min<std::size_t>(held.size(), kFirstPlay)));
}

// A byte of the menus' attributes as the view's one-byte stream lines show it:
// the view walks on from an entry into the bytes after it.
std::uint8_t menu_attribute_byte(const VmgiMat& m, std::span<const ReservedByte> reserved,
                                 std::size_t off) {
  const MenuEntries& e = m.menu_entries;
  if (off >= kMenuAudio && off - kMenuAudio < e.audio.size()) return e.audio[off - kMenuAudio];
  if (off == kMenuSubpCount) return m.menu.subpicture_count;
  if (off >= kMenuSubp && off - kMenuSubp < e.subpicture.size())
    return e.subpicture[off - kMenuSubp];
  return reserved_byte_at(reserved, off);
}
// The bytes of the table shown that the file held.
Bytes held_bytes(const IfoContext& c) {
  return buf(c).first(std::min(c.ifo.mat_read, buf(c).size()));
}
// The table of the file shown, as far as the file held it.
VmgiMat mat_of(const IfoContext& c) {
  return read_vmgi_mat(held_bytes(c));
}
// One sector field of it, as mat_of gives it: a line that shows one field does not
// decode the whole table.
std::uint32_t mat_sector(const IfoContext& c, std::size_t off) {
  return ByteReader(held_bytes(c)).u32_at(off);
}

bool add_sa_line(MatView& v, IfoContext& c, const char* table, std::size_t off,
                 std::uint32_t sector) {
  if (!v.in(off, 4)) return false;
  c.listing.add_linef("Start sector address of %s: %d", table, signed32(sector));
  return true;
}

// The menu VOB beside the object file: its name with the last three characters "vob".
std::uint32_t menu_vob_sectors(const std::string& vob_dir, const std::string& object_path,
                               bool& exists) {
  std::string base = object_path.size() >= 3 ? object_path.substr(0, object_path.size() - 3) : "";
  exists = false;
  auto path = find_file_nocase(vob_directory(vob_dir, object_path), path_file_name(base + "vob"));
  if (!path) return 0;
  std::error_code ec;
  std::uintmax_t length = std::filesystem::file_size(*path, ec);
  if (ec) return 0;
  exists = true;
  return sectors_for(length);
}

}  // namespace

std::span<const FieldRow> vmgi_mat_fields() {
  return kFields;
}

VmgiMat read_vmgi_mat(Bytes bytes) {
  ByteReader r(bytes);
  VmgiMat m;
  m.held = bytes.size();
  m.id = padded_field_text(r.bytes_at(kId, 12));
  m.vmg_ea = r.u32_at(kVmgEa);
  m.vmgi_ea = r.u32_at(kVmgiEa);
  m.version = r.u8_at(kVersion);
  m.category = r.u32_at(kCategory);
  m.volumes = r.u16_at(kVolumes);
  m.this_volume = r.u16_at(kThisVolume);
  m.disc_side = r.u8_at(kDiscSide);
  if (Bytes rest = r.bytes_at(kDiscSide + 1, m.volume_set_rest.size()); !rest.empty())
    std::copy(rest.begin(), rest.end(), m.volume_set_rest.begin());
  m.title_sets = r.u16_at(kTitleSets);
  m.provider = padded_field_text(r.bytes_at(kProvider, kProviderLength));
  if (Bytes pos = r.bytes_at(kPosCode, m.pos_code.size()); !pos.empty())
    std::copy(pos.begin(), pos.end(), m.pos_code.begin());
  m.mat_ea = r.u32_at(kMatEa);
  m.first_play_sa = r.u32_at(kFirstPlaySa);
  m.menu_vobs_sa = r.u32_at(kMenuVobsSa);
  m.tt_srpt_sa = r.u32_at(kTtSrptSa);
  m.menu_pgci_ut_sa = r.u32_at(kMenuPgciUtSa);
  m.ptl_mait_sa = r.u32_at(kPtlMaitSa);
  m.vts_atrt_sa = r.u32_at(kVtsAtrtSa);
  m.txtdt_mg_sa = r.u32_at(kTxtdtMgSa);
  m.menu_c_adt_sa = r.u32_at(kMenuCAdtSa);
  m.menu_vobu_admap_sa = r.u32_at(kMenuVobuAdmapSa);
  m.menu =
      read_domain_attributes(r, kMenuVideo, domain_attr::kMenuStreams, domain_attr::kMenuStreams);
  m.menu_entries = read_menu_entries(r, kMenuVideo);
  return m;
}

bool load_vmgi_mat(IfoContext& c) {
  c.ifo.vmgi_mat.fill(0);
  long long n = c.input.read_at(0, c.ifo.vmgi_mat);
  c.ifo.mat_read = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (n < 12) return false;
  return std::memcmp(c.ifo.vmgi_mat.data(), kIdText, 12) == 0;
}

void view_vmgi_mat_header(IfoContext& c, const IfoTable& t) {
  c.listing.add_line(t.title_line);
  view_vmgm_vob_line(c);
}

void view_vmgm_vob_line(IfoContext& c) {
  std::int32_t sa = signed32(mat_sector(c, kMenuVobsSa));
  if (sa == 0)
    c.listing.add_line("** VMGM_VOB: There is no VMG Menu VOB");
  else
    c.listing.add_linef("VMGM_VOB: VMG Menu VOB starts at sector address: %d", sa);
}

void view_vmgi_mat(IfoContext& c, const IfoTable&) {
  Listing& l = c.listing;
  const VmgiMat m = mat_of(c);
  const std::vector<ReservedByte> reserved = reserved_of(held_bytes(c));
  // The stream lists show one byte per stream counted, as this view has
  // always shown them: a count of 255 still stays inside the management part.
  l.clear();
  MatView v(c, "VMGI_MAT");
  if (!v.in(kId, 12)) return;
  l.add_linef("VMG Identifier: %s", shown_text(m.id).c_str());
  if (!v.in(kVmgEa, 4)) return;
  l.add_linef("End address of VMG: %d", signed32(m.vmg_ea));
  if (!v.in(kVmgiEa, 4)) return;
  l.add_linef("End address of VMGI: %d", signed32(m.vmgi_ea));
  if (!v.in(kVersion, 1)) return;
  l.add_linef("Specification version number: %d.%d", m.version >> 4, m.version & 15);
  if (!v.in(kCategory, 4)) return;
  l.add_linef("VMG Category: %x", m.category);
  if (!v.in(kVolumeSet, 8)) return;
  l.add_linef("VMG Number of Vols: %d This Vol: %d Disk side ID: %d", m.volumes, m.this_volume,
              m.disc_side & 3);
  if (!v.in(kTitleSets, 2)) return;
  l.add_linef("VMG Number of Title Sets: %d", m.title_sets);
  if (!v.in(kProvider, kProviderLength)) return;
  if (text_to_zero(m.provider).empty())
    l.add_line("VMG No Provider ID available:");
  else
    l.add_linef("VMG Provider ID: %s", shown_text(text_to_zero(m.provider)).c_str());
  if (!v.in(kPosCode, 8)) return;
  std::string pos = "VMG POS Code: ";
  for (std::uint8_t x : m.pos_code) append_format(pos, "%x", x);
  l.add_line(pos);
  if (!v.in(kMatEa, 4)) return;
  l.add_linef("End byte address of VMGI_MAT: %d", signed32(m.mat_ea));
  if (!v.in(kFirstPlaySa, 4)) return;
  l.add_linef("Start byte address of First Play PGC FP_PGC: %d", signed32(m.first_play_sa));
  if (!add_sa_line(v, c, "VMGM_VOBS", kMenuVobsSa, m.menu_vobs_sa)) return;
  if (!add_sa_line(v, c, "VMG_PTT_SRPT", kTtSrptSa, m.tt_srpt_sa)) return;
  if (!add_sa_line(v, c, "VMGM_PGCI_UT", kMenuPgciUtSa, m.menu_pgci_ut_sa)) return;
  if (!add_sa_line(v, c, "VMG_PTL_MAIT", kPtlMaitSa, m.ptl_mait_sa)) return;
  if (!add_sa_line(v, c, "VMG_VTS_ATRT", kVtsAtrtSa, m.vts_atrt_sa)) return;
  if (!add_sa_line(v, c, "VMG_TXTDT_MG", kTxtdtMgSa, m.txtdt_mg_sa)) return;
  if (!add_sa_line(v, c, "VMGM_C_ADT", kMenuCAdtSa, m.menu_c_adt_sa)) return;
  if (!add_sa_line(v, c, "VMGM_VOBU_ADMAP", kMenuVobuAdmapSa, m.menu_vobu_admap_sa)) return;
  if (!v.in(kMenuVideo, 2)) return;
  l.add_linef("Video attributes of VMGM_VOBS: %04x", m.menu.video);
  if (!v.in(kMenuAudioCount, 1)) return;
  l.add_linef("Number of audio streams in VMGM_VOBS: %d", m.menu.audio_count);
  for (std::size_t n = 1; n <= m.menu.audio_count; ++n) {
    if (!v.in(kMenuAudio + n - 1, 1)) return;
    l.add_linef("  Audio %zu attributes: %x", n,
                menu_attribute_byte(m, reserved, kMenuAudio + n - 1));
  }
  if (!v.in(kMenuSubpCount, 1)) return;
  l.add_linef("VMGM Number of subpicture streams: %d", m.menu.subpicture_count);
  for (std::size_t n = 1; n <= m.menu.subpicture_count; ++n) {
    if (!v.in(kMenuSubp + n - 1, 1)) return;
    l.add_linef("  Subpicture stream %zu attributes: %x", n,
                menu_attribute_byte(m, reserved, kMenuSubp + n - 1));
  }
  if (m.first_play_sa != 0) {
    l.add_line("VMG First Play PGC:");
    // The chain as far as the file holds it; the chain's view says where it is cut.
    Bytes b = buf(c);
    const std::size_t read = std::max<std::size_t>(c.ifo.mat_read, kFirstPlay);
    view_pgc(c, 2, b.subspan(kFirstPlay, std::min(read, b.size()) - kFirstPlay), 0);
    const std::size_t chain_end = std::min<std::size_t>(std::size_t{m.mat_ea} + 1, b.size());
    if (c.ifo.mat_read < chain_end) c.ifo.table_cut = true;
  } else {
    l.add_line("VMG has no First Play PGC");
  }
}

void disassemble_vmgi_mat(IfoContext& c, const IfoTable&) {
  const VmgiMat m = mat_of(c);
  start_list_file(c, c.ifo.list_file_path);
  disassemble_mat_fields(c, kFieldSection, kFields, MatFields(m));
  // The management part only: the first-play chain behind it has its own section.
  disassemble_reserved_bytes(c, kFieldSection, reserved_of(held_bytes(c)));
  if (m.first_play_sa != 0 && c.ifo.mat_read > kFirstPlay) {
    // The chain as far as the file holds it; its disassembler says where it is cut.
    Bytes fp = buf(c).subspan(kFirstPlay, std::min(c.ifo.mat_read, buf(c).size()) - kFirstPlay);
    disassemble_pgc(c, fp, 0, kFirstPlayPrefix, kFirstPlaySection);
  }
}

void report_vmgi_mat(IfoContext& c, const IfoTable&) {
  const VmgiMat m = mat_of(c);
  report_mat_fields(c, kFieldSection, kFields, MatFields(m));
  if (m.first_play_sa != 0 && c.ifo.mat_read > kFirstPlay) {
    Bytes fp = buf(c).subspan(kFirstPlay, std::min(c.ifo.mat_read, buf(c).size()) - kFirstPlay);
    report_pgc(c, read_pgc(fp, 0), kFirstPlaySection);
  }
}

bool assemble_vmg_ifo(IfoContext& c, ByteWriter& out, const std::string& object_path) {
  auto& mat = c.ifo.vmgi_mat;
  c.ifo.mat_read = mat.size();  // the views that follow show what was assembled
  mat.fill(0);
  auto id = lookup_value(c, kSection, "vmg_id");
  if (!id) {
    c.shell.message_box("VMG ID is missing", "IFO assembler error!", MessageType::ok);
    return false;
  }
  const std::string id_bytes = read_text_value(*id);
  if (id_bytes.compare(0, 12, kIdText) != 0)
    c.shell.message_box("Illegal VIDEO_TS field", "Syntax error!", MessageType::ok);
  read_field_string(id_bytes, std::span(mat).subspan(kId, 12));

  assemble_fields(c, kFieldSection, kFields, mat);
  assemble_reserved_bytes(c, kFieldSection, kFields, std::span(mat).first(kFirstPlay));

  std::uint32_t end_byte = 1023;
  if (lookup_value(c, kFirstPlaySection, "pgc_cnt")) {
    SpanWriter(mat).put_u32(kFirstPlaySa, kFirstPlay);
    assemble_pgc(c, kFirstPlaySection, kFirstPlayPrefix);
    std::uint16_t size = layout_pgc(c);
    if (size > kFirstPlayRoom) {
      c.shell.message_box("First Play PGC size exceeds maximum size allowed",
                          "Source code format error!", MessageType::ok);
      return false;
    }
    copy_pgc(c, std::span(mat).subspan(kFirstPlay, size));
    end_byte = 1023 + size;
  }
  SpanWriter(mat).put_u32(kMatEa, end_byte);
  const std::uint32_t M = sectors_for(std::uint64_t{end_byte} + 1);

  std::uint32_t table_sectors = 0;
  std::vector<PlacedTable> placed = place_tables(c, IfoSide::vmg, M, table_sectors);
  store_start_sectors(mat, placed);
  const std::uint32_t T = M + table_sectors;
  SpanWriter(mat).put_u32(kVmgiEa, T - 1);
  bool menu_exists = false;
  std::uint32_t menu = menu_vob_sectors(c.ifo.assembly.vob_dir, object_path, menu_exists);
  SpanWriter(mat).put_u32(kMenuVobsSa, menu_exists ? T : 0);
  // The video manager: the IFO, its backup of the same size, and the menu VOBs.
  SpanWriter(mat).put_u32(kVmgEa, 2 * T + menu - 1);

  write_vmgi_mat(c, out);
  return write_placed_tables(c, out, placed);
}

void write_vmgi_mat(IfoContext& c, ByteWriter& out) {
  std::uint32_t end_byte = ByteReader(c.ifo.vmgi_mat).u32_at(kMatEa);
  std::size_t n = end_byte < kBufferSize ? end_byte + 1 : kBufferSize;
  write_table(out, Bytes(c.ifo.vmgi_mat).first(n));
}

}  // namespace quillon

#include "ifo/vmgi_mat.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "ifo/chains/pgc.h"
#include "ifo/ifo_tables.h"
#include "ifo/list_file.h"
#include "ifo/table_writer.h"
#include "ifo/values.h"
#include "ifo/vob_files.h"
#include "platform/format.h"

namespace quillon {

namespace {

using namespace vmgi;

constexpr FieldForm dec = FieldForm::decimal;
constexpr FieldForm hex = FieldForm::hex_bytes_x;

constexpr MatField kFields[] = {
    // Read first by the assembly itself, since a missing one stops it.
    computed_field({kId, 12, "vmg_id", FieldForm::text}),
    computed_field({kVmgEa, 4, "vmg_ea", dec}),
    computed_field({kVmgiEa, 4, "vmgi_ea", dec}),
    {{kVersion, 1, "vern", FieldForm::version}},
    {{kCategory, 4, "vmg_cat", FieldForm::hex_number_x}},
    {{kVolumeSet, 8, "vlms_id", FieldForm::hex_groups_x}},
    {{kTitleSets, 2, "vmg_ns", dec}},
    {{kProvider, kProviderLength, "pvr_id", FieldForm::text}},
    {{kPosCode, 8, "pos_cd", hex}},
    computed_field({kMatEa, 4, "vmgi_mat_ea", dec}),
    computed_field({kFirstPlaySa, 4, "fp_pgci_sa", dec}),
    computed_field({kMenuVobsSa, 4, "vmgm_vobs_sa", dec}),
    computed_field({kTtSrptSa, 4, "tt_srpt_sa", dec}),
    computed_field({kMenuPgciUtSa, 4, "vmgm_pgci_ut_sa", dec}),
    computed_field({kPtlMaitSa, 4, "ptl_mait_sa", dec}),
    computed_field({kVtsAtrtSa, 4, "vts_atrt_sa", dec}),
    computed_field({kTxtdtMgSa, 4, "txtdt_mg_sa", dec}),
    computed_field({kMenuCAdtSa, 4, "vmgm_c_adt_sa", dec}),
    computed_field({kMenuVobuAdmapSa, 4, "vmgm_vobu_admap_sa", dec}),
    {{kMenuVideo, 2, "vmgm_v_atr", hex}},
    {{kMenuAudioCount, 1, "vmgm_ast_ns", dec}},
    {{kMenuAudio, 8, "vmgm_ast_atr", hex}},
    {{kMenuSubpCount, 1, "vmgm_spst_ns", dec}},
    {{kMenuSubp, 6, "vmgm_spst_atr", hex}},
};

Bytes buf(const Session& s) {
  return s.ifo.vmgi_mat;
}
std::int32_t num(const Session& s, std::size_t off) {
  return static_cast<std::int32_t>(get_be32(buf(s), off));
}
std::uint8_t byte(const Session& s, std::size_t off) {
  return s.ifo.vmgi_mat[off];
}

void add_sa_line(Session& s, const char* table, std::size_t off) {
  s.app.listing.add_linef("Start sector address of %s: %d", table, num(s, off));
}

// The menu VOB beside the object file: its name with the last three characters "vob".
std::uint32_t menu_vob_sectors(const std::string& object_path, bool& exists) {
  std::string base = object_path.size() >= 3 ? object_path.substr(0, object_path.size() - 3) : "";
  exists = false;
  auto path = find_file_nocase(object_directory(object_path), path_file_name(base + "vob"));
  if (!path) return 0;
  std::error_code ec;
  std::uintmax_t length = std::filesystem::file_size(*path, ec);
  if (ec) return 0;
  exists = true;
  return sectors_for(length);
}

}  // namespace

std::span<const MatField> vmgi_mat_fields() {
  return kFields;
}

bool read_vmgi_mat(Session& s) {
  s.ifo.vmgi_mat.fill(0);
  long long n = s.app.file.handle.read_at(0, s.ifo.vmgi_mat);
  if (n < 12) return false;
  return std::memcmp(s.ifo.vmgi_mat.data(), kIdText, 12) == 0;
}

void view_vmgi_mat_header(Session& s) {
  s.app.listing.add_line("VMGI_MAT IFO File: Video Manager Information Management Table");
  view_vmgm_vob_line(s);
}

void view_vmgm_vob_line(Session& s) {
  std::int32_t sa = num(s, kMenuVobsSa);
  if (sa == 0)
    s.app.listing.add_line("** VMGM_VOB: There is no VMG Menu VOB");
  else
    s.app.listing.add_linef("VMGM_VOB: VMG Menu VOB starts at sector address: %d", sa);
}

void view_vmgi_mat(Session& s) {
  Listing& l = s.app.listing;
  Bytes b = buf(s);
  l.clear();
  l.add_linef("VMG Identifier: %s", field_string_text(b.subspan(kId, 12)).c_str());
  l.add_linef("End address of VMG: %d", num(s, kVmgEa));
  l.add_linef("End address of VMGI: %d", num(s, kVmgiEa));
  l.add_linef("Specification version number: %d.%d", byte(s, kVersion) >> 4,
              byte(s, kVersion) & 15);
  l.add_linef("VMG Category: %x", get_be32(b, kCategory));
  l.add_linef("VMG Number of Vols: %d This Vol: %d Disk side ID: %d", get_be16(b, kVolumes),
              get_be16(b, kThisVolume), byte(s, kDiscSide) & 3);
  l.add_linef("VMG Number of Title Sets: %d", get_be16(b, kTitleSets));
  if (byte(s, kProvider) == 0)
    l.add_line("VMG No Provider ID available:");
  else
    l.add_linef("VMG Provider ID: %s",
                field_string_text(b.subspan(kProvider, kProviderLength)).c_str());
  std::string pos = "VMG POS Code: ";
  for (std::size_t i = 0; i < 8; ++i) append_format(pos, "%x", byte(s, kPosCode + i));
  l.add_line(pos);
  l.add_linef("End byte address of VMGI_MAT: %d", num(s, kMatEa));
  l.add_linef("Start byte address of First Play PGC FP_PGC: %d", num(s, kFirstPlaySa));
  add_sa_line(s, "VMGM_VOBS", kMenuVobsSa);
  add_sa_line(s, "VMG_PTT_SRPT", kTtSrptSa);
  add_sa_line(s, "VMGM_PGCI_UT", kMenuPgciUtSa);
  add_sa_line(s, "VMG_PTL_MAIT", kPtlMaitSa);
  add_sa_line(s, "VMG_VTS_ATRT", kVtsAtrtSa);
  add_sa_line(s, "VMG_TXTDT_MG", kTxtdtMgSa);
  add_sa_line(s, "VMGM_C_ADT", kMenuCAdtSa);
  add_sa_line(s, "VMGM_VOBU_ADMAP", kMenuVobuAdmapSa);
  l.add_linef("Video attributes of VMGM_VOBS: %02x%02x", byte(s, kMenuVideo),
              byte(s, kMenuVideo + 1));
  // One byte per stream, as this view has always shown them; a count of 255
  // still stays inside the management table.
  int audio = byte(s, kMenuAudioCount);
  l.add_linef("Number of audio streams in VMGM_VOBS: %d", audio);
  for (int n = 1; n <= audio; ++n)
    l.add_linef("  Audio %d attributes: %x", n,
                byte(s, kMenuAudio + static_cast<std::size_t>(n - 1)));
  int subp = byte(s, kMenuSubpCount);
  l.add_linef("VMGM Number of subpicture streams: %d", subp);
  for (int n = 1; n <= subp; ++n)
    l.add_linef("  Subpicture stream %d attributes: %x", n,
                byte(s, kMenuSubp + static_cast<std::size_t>(n - 1)));
  if (get_be32(b, kFirstPlaySa) != 0) {
    l.add_line("VMG First Play PGC:");
    view_pgc(s, 2, b.subspan(kFirstPlay), 0);
  } else {
    l.add_line("VMG has no First Play PGC");
  }
}

void disassemble_vmgi_mat(Session& s) {
  start_list_file(s, s.ifo.list_file_path);
  disassemble_mat_fields(s, kSection, kFields, buf(s));
  if (get_be32(buf(s), kFirstPlaySa) != 0)
    disassemble_pgc(s, buf(s).subspan(kFirstPlay), 0, kFirstPlayPrefix, kFirstPlaySection);
}

std::uint32_t get_tt_srpt_sa(const Session& s) {
  return get_be32(buf(s), kTtSrptSa);
}
std::uint32_t get_vmgm_pgci_ut_sa(const Session& s) {
  return get_be32(buf(s), kMenuPgciUtSa);
}
std::uint32_t get_ptl_mait_sa(const Session& s) {
  return get_be32(buf(s), kPtlMaitSa);
}
std::uint32_t get_vts_atrt_sa(const Session& s) {
  return get_be32(buf(s), kVtsAtrtSa);
}
std::uint32_t get_txtdt_mg_sa(const Session& s) {
  return get_be32(buf(s), kTxtdtMgSa);
}
std::uint32_t get_vmgm_c_adt_sa(const Session& s) {
  return get_be32(buf(s), kMenuCAdtSa);
}
std::uint32_t get_vmgm_vobu_admap_sa(const Session& s) {
  return get_be32(buf(s), kMenuVobuAdmapSa);
}

bool assemble_vmg_ifo(Session& s, File& out, const std::string& object_path) {
  auto& mat = s.ifo.vmgi_mat;
  mat.fill(0);
  auto id = lookup_value(s, kSection, "vmg_id");
  if (!id) {
    s.shell.message_box("VMG ID is missing", "IFO assembler error!", MessageType::ok);
    return false;
  }
  if (id->compare(0, 12, kIdText) != 0)
    s.shell.message_box("Illegal VIDEO_TS field", "Syntax error!", MessageType::ok);
  read_field_string(*id, std::span(mat).subspan(kId, 12));

  assemble_mat_fields(s, kSection, kFields, mat, kCaption);

  std::uint32_t end_byte = 1023;
  if (lookup_value(s, kFirstPlaySection, "pgc_cnt")) {
    put_be32(mat, kFirstPlaySa, kFirstPlay);
    assemble_pgc(s, kFirstPlaySection, kFirstPlayPrefix);
    std::uint16_t size = layout_pgc(s);
    if (size > kFirstPlayRoom) {
      s.shell.message_box("First Play PGC size exceeds maximum size allowed",
                          "Source code format error!", MessageType::ok);
      return false;
    }
    copy_pgc(s, std::span(mat).subspan(kFirstPlay, size));
    end_byte = 1023 + size;
  }
  put_be32(mat, kMatEa, end_byte);
  const std::uint32_t M = sectors_for(std::uint64_t{end_byte} + 1);

  std::uint32_t table_sectors = 0;
  std::vector<PlacedTable> placed = place_tables(s, IfoSide::vmg, M, table_sectors);
  store_start_sectors(mat, placed);
  const std::uint32_t T = M + table_sectors;
  put_be32(mat, kVmgiEa, T - 1);
  bool menu_exists = false;
  std::uint32_t menu = menu_vob_sectors(object_path, menu_exists);
  put_be32(mat, kMenuVobsSa, menu_exists ? T : 0);
  // The video manager: the IFO, its backup of the same size, and the menu VOBs.
  put_be32(mat, kVmgEa, 2 * T + menu - 1);

  if (!write_vmgi_mat(s, out)) {
    s.shell.message_box(format("Can not write %s", object_path.c_str()), "File system error!",
                        MessageType::ok);
    return false;
  }
  return write_placed_tables(s, out, placed, object_path);
}

bool write_vmgi_mat(Session& s, File& out) {
  std::uint32_t end_byte = get_be32(s.ifo.vmgi_mat, kMatEa);
  std::size_t n = end_byte < kBufferSize ? end_byte + 1 : kBufferSize;
  return write_table(out, Bytes(s.ifo.vmgi_mat).first(n));
}

}  // namespace quillon

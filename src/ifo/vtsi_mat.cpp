#include "ifo/vtsi_mat.h"

#include <cinttypes>
#include <cstring>

#include "ifo/ifo_tables.h"
#include "ifo/list_file.h"
#include "ifo/values.h"
#include "ifo/vob_files.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace quillon {

namespace {

using namespace vtsi;

constexpr FieldForm dec = FieldForm::decimal;
constexpr FieldForm hex = FieldForm::hex_bytes;

constexpr MatField kFields[] = {
    // Read first by the assembly itself, since a missing one stops it.
    computed_field({kId, 12, "vts_id", FieldForm::text}),
    computed_field({kVtsEa, 4, "vts_ea", dec}),
    computed_field({kVtsiEa, 4, "vtsi_ea", dec}),
    {{kVersion, 1, "vern", FieldForm::version}},
    {{kCategory, 4, "vts_cat", FieldForm::hex_number}},
    computed_field({kMatEa, 4, "vtsi_mat_ea", dec}),
    computed_field({kMenuVobsSa, 4, "vtsm_vobs_sa", dec}),
    computed_field({kTitleVobsSa, 4, "vtstt_vobs_sa", dec}),
    computed_field({kPttSrptSa, 4, "vts_ptt_srpt_sa", dec}),
    computed_field({kPgcitSa, 4, "vts_pgcit_sa", dec}),
    computed_field({kMenuPgciUtSa, 4, "vtsm_pgci_ut_sa", dec}),
    computed_field({kTmaptSa, 4, "vts_tmapt_sa", dec}),
    computed_field({kMenuCAdtSa, 4, "vtsm_c_adt_sa", dec}),
    computed_field({kMenuVobuAdmapSa, 4, "vtsm_vobu_admap_sa", dec}),
    computed_field({kCAdtSa, 4, "vts_c_adt_sa", dec}),
    computed_field({kVobuAdmapSa, 4, "vts_vobu_admap_sa", dec}),
    // Written as a byte string, read back as one number of the field's width.
    read_field_as({kMenuVideo, 2, "vtsm_v_atr", hex}, FieldForm::hex_number),
    {{kMenuAudioCount, 1, "vtsm_ast_ns", dec}},
    {{kMenuAudio, 8, "vtsm_ast_atr", hex}},
    {{kMenuSubpCount, 1, "vtsm_spst_ns", dec}},
    {{kMenuSubp, 6, "vtsm_spst_atr", hex}},
    {{kVideo, 2, "vts_v_atr", hex}},
    {{kAudioCount, 1, "vts_ast_ns", dec}},
    // A count above the table's entries is kept, but only the entries that exist are
    // shown, written and read, so a hostile count never reaches past the sector.
    repeated_field({kAudio, kAudioEntry, "vts_ast_atrt", hex}, kAudioEntries, kAudioCount),
    {{kSubpCount, 1, "vts_spst_ns", dec}},
    repeated_field({kSubp, kSubpEntry, "vts_spst_atrt", hex}, kSubpEntries, kSubpCount),
    repeated_field({kMultichannel, kMultichannelEntry, "vts_mu_ast_atrt", hex},
                   kMultichannelEntries, 0),
};

Bytes buf(const Session& s) {
  return s.ifo.vtsi_mat;
}
std::int32_t num(const Session& s, std::size_t off) {
  return static_cast<std::int32_t>(get_be32(buf(s), off));
}
std::uint8_t byte(const Session& s, std::size_t off) {
  return s.ifo.vtsi_mat[off];
}

void add_hex_line(Session& s, const char* label, std::size_t off, std::size_t n) {
  s.app.listing.add_line(label + hex_bytes_text(buf(s).subspan(off, n), false));
}

void add_sa_line(Session& s, const char* table, std::size_t off) {
  s.app.listing.add_linef("Start sector address of %s: %d", table, num(s, off));
}

// A video object file: opened to be measured, with the two size warnings.
// False when the assembly is to stop.
bool measure_vob(Session& s, const std::string& path, std::uint64_t max_size,
                 std::uint64_t& length) {
  File f = File::open_read(path);
  if (!f.is_open()) {
    s.shell.message_box(format("Can not open %s", path.c_str()), "File system error!",
                        MessageType::ok);
    return false;
  }
  length = f.length();
  if (length > max_size &&
      s.shell.message_box(format("Warning! Menu file %s exceeds maximum size allowed in DVD-Video "
                                 "standards.",
                                 path.c_str()),
                          "Would you like to continue?", MessageType::yes_no) != Answer::yes)
    return false;
  if (length % kSectorSize != 0 &&
      s.shell.message_box(format("Warning! Menu file %s is not divisble by 2048, a requirement of "
                                 "DVD-Video standards.",
                                 path.c_str()),
                          "Would you like to continue?", MessageType::yes_no) != Answer::yes)
    return false;
  return true;
}

}  // namespace

std::span<const MatField> vtsi_mat_fields() {
  return kFields;
}

bool read_vtsi_mat(Session& s) {
  s.ifo.vtsi_mat.fill(0);
  long long n = s.app.file.handle.read_at(0, s.ifo.vtsi_mat);
  if (n < 12) return false;
  return std::memcmp(s.ifo.vtsi_mat.data(), kIdText, 12) == 0;
}

void view_vtsi_mat_header(Session& s) {
  s.app.listing.add_line("VTSI_MAT IFO File: Video Title Set Information Management Table");
  view_vtsm_vob_line(s);
  view_vts_vob_line(s);
}

void view_vtsm_vob_line(Session& s) {
  std::int32_t sa = num(s, kMenuVobsSa);
  if (sa == 0)
    s.app.listing.add_line("** VTSM_VOB: There is no VTS Menu VOB");
  else
    s.app.listing.add_linef("VTSM_VOB: VTS Menu VOB starts at sector address: %d", sa);
}

void view_vts_vob_line(Session& s) {
  std::int32_t sa = num(s, kTitleVobsSa);
  if (sa == 0)
    s.app.listing.add_line("** VTS_VOB: There is no VTS VOB");
  else
    s.app.listing.add_linef("VTS_VOB: VTS VOB starts at sector address: %d", sa);
}

void view_vtsi_mat(Session& s) {
  Listing& l = s.app.listing;
  l.clear();
  l.add_linef("VTS Identifier: %s", field_string_text(buf(s).subspan(kId, 12)).c_str());
  l.add_linef("End address of VTS: %d", num(s, kVtsEa));
  l.add_linef("End address of VTSI: %d", num(s, kVtsiEa));
  l.add_linef("Specification version number: %d.%d", byte(s, kVersion) >> 4,
              byte(s, kVersion) & 15);
  l.add_linef("VTS Category: %08x", get_be32(buf(s), kCategory));
  l.add_linef("End byte address of VTSI_MAT: %d", num(s, kMatEa));
  add_sa_line(s, "VTSM_VOBS", kMenuVobsSa);
  add_sa_line(s, "VTSTT_VOBS", kTitleVobsSa);
  add_sa_line(s, "VTS_PTT_SRPT", kPttSrptSa);
  add_sa_line(s, "VTS_PGCIT", kPgcitSa);
  add_sa_line(s, "VTSM_PGCI_UT", kMenuPgciUtSa);
  add_sa_line(s, "VTS_TMAPT", kTmaptSa);
  add_sa_line(s, "VTSM_C_ADT", kMenuCAdtSa);
  add_sa_line(s, "VTSM_VOBU_ADMAP", kMenuVobuAdmapSa);
  add_sa_line(s, "VTS_C_ADT", kCAdtSa);
  add_sa_line(s, "VTS_VOBU_ADMAP", kVobuAdmapSa);
  add_hex_line(s, "Video attributes of VTSM_VOBS: ", kMenuVideo, 2);
  l.add_linef("Number of audio streams in VTSM_VOBS: %d", byte(s, kMenuAudioCount));
  add_hex_line(s, "VTSM Audio attributes: ", kMenuAudio, 8);
  l.add_linef("Number of VTSM subpicture streams: %d", byte(s, kMenuSubpCount));
  add_hex_line(s, "VTSM subpicture attributes: ", kMenuSubp, 6);
  add_hex_line(s, "Video attributes of VTSTT_VOBS: ", kVideo, 2);

  int audio = byte(s, kAudioCount);
  l.add_linef("Number of audio streams in VTSTT_VOBS: %d", audio);
  for (int n = 1; n <= audio && n <= kAudioEntries; ++n)
    add_hex_line(s, format("  Audio %d attributes: ", n).c_str(),
                 kAudio + static_cast<std::size_t>(n - 1) * kAudioEntry, kAudioEntry);
  if (audio > kAudioEntries)
    l.add_linef("  VTSI_MAT has attributes for %d audio streams only", kAudioEntries);

  int subp = byte(s, kSubpCount);
  l.add_linef("Number of subpicture streams in VTSTT_VOBS: %d", subp);
  for (int n = 1; n <= subp && n <= kSubpEntries; ++n)
    add_hex_line(s, format("  Subpicture stream %d attributes: ", n).c_str(),
                 kSubp + static_cast<std::size_t>(n - 1) * kSubpEntry, kSubpEntry);
  if (subp > kSubpEntries)
    l.add_linef("  VTSI_MAT has attributes for %d subpicture streams only", kSubpEntries);
}

void disassemble_vtsi_mat(Session& s) {
  start_list_file(s, s.ifo.list_file_path);
  disassemble_mat_fields(s, kSection, kFields, buf(s));
}

std::uint32_t get_vts_ptt_srpt_sa(const Session& s) {
  return get_be32(buf(s), kPttSrptSa);
}
std::uint32_t get_vts_pgcit_sa(const Session& s) {
  return get_be32(buf(s), kPgcitSa);
}
std::uint32_t get_vtsm_pgci_ut_sa(const Session& s) {
  return get_be32(buf(s), kMenuPgciUtSa);
}
std::uint32_t get_vts_tmapt_sa(const Session& s) {
  return get_be32(buf(s), kTmaptSa);
}
std::uint32_t get_vtsm_c_adt_sa(const Session& s) {
  return get_be32(buf(s), kMenuCAdtSa);
}
std::uint32_t get_vtsm_vobu_admap_sa(const Session& s) {
  return get_be32(buf(s), kMenuVobuAdmapSa);
}
std::uint32_t get_vts_c_adt_sa(const Session& s) {
  return get_be32(buf(s), kCAdtSa);
}
std::uint32_t get_vts_vobu_admap_sa(const Session& s) {
  return get_be32(buf(s), kVobuAdmapSa);
}

int title_set_number(const std::string& object_path) {
  std::string name = path_file_name(object_path);
  if (name.size() <= 4) return 0;
  return static_cast<int>(parse_decimal(std::string_view(name).substr(4, 2)));
}

bool assemble_vts_ifo(Session& s, File& out, const std::string& object_path) {
  auto& mat = s.ifo.vtsi_mat;
  int n = title_set_number(object_path);

  mat.fill(0);
  auto id = lookup_value(s, kSection, "vts_id");
  if (!id) {
    s.shell.message_box("VTS ID is missing", "IFO assembler error!", MessageType::ok);
    return false;
  }
  if (id->compare(0, 12, kIdText) != 0)
    s.shell.message_box("Illegal VTS_ID field", "Syntax error!", MessageType::ok);
  read_field_string(*id, std::span(mat).subspan(kId, 12));

  assemble_mat_fields(s, kSection, kFields, mat, kCaption);

  // The tables follow the one-sector management table.
  std::uint32_t ifo_tables_sectors = 0;
  std::vector<PlacedTable> placed = place_tables(s, IfoSide::vts, 1, ifo_tables_sectors);
  store_start_sectors(mat, placed);
  const std::uint32_t S = ifo_tables_sectors;
  put_be32(mat, kVtsiEa, S);
  put_be32(mat, kMatEa, 2047);
  std::uint32_t P = S + 1;

  const std::string dir = object_directory(object_path);
  if (auto menu = find_file_nocase(dir, format("vts_%02d_0.vob", n))) {
    put_be32(mat, kMenuVobsSa, P);
    std::uint64_t length = 0;
    if (!measure_vob(s, *menu, kMaxMenuVob, length)) return false;
    P += sectors_for(length);
  }
  put_be32(mat, kTitleVobsSa, P);

  std::uint64_t title_total = 0;
  for (int i = 1; i <= 9; ++i) {
    auto title = find_file_nocase(dir, format("vts_%02d_%d.vob", n, i));
    if (!title) break;
    std::uint64_t length = 0;
    if (!measure_vob(s, *title, kMaxTitleVob, length)) return false;
    title_total += std::uint64_t{sectors_for(length)} * kSectorSize;
  }
  if (title_total > kMaxTitleSet) {
    s.shell.message_box(format("The Video Title Set for %s exceeds the maximum size allowed in "
                               "DVD-Video standards.",
                               object_path.c_str()),
                        "Standards violation error!", MessageType::ok);
    return false;
  }
  P += static_cast<std::uint32_t>(title_total / kSectorSize);
  // The title set ends with the backup copy of the IFO, S + 1 sectors after P.
  put_be32(mat, kVtsEa, S + P);

  if (!write_vtsi_mat(s, out)) {
    s.shell.message_box(format("Can not write %s", object_path.c_str()), "File system error!",
                        MessageType::ok);
    return false;
  }
  return write_placed_tables(s, out, placed, object_path);
}

bool write_vtsi_mat(Session& s, File& out) {
  return out.write(Bytes(s.ifo.vtsi_mat));
}

}  // namespace quillon

#pragma once
// VMGI_MAT, the video manager's management table at the start of VIDEO_TS.IFO,
// with the first-play program chain behind it: its buffer, the contents-page
// lines, the Details view, the sections "vmgi_mat" and "fp_pgci" of the list
// file, the start sectors the other video manager tables are found by, and the
// assembly of a whole VIDEO_TS.IFO.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ifo/domain_attributes.h"
#include "ifo/field_rows.h"
#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// Field offsets in the VMGI_MAT buffer.
namespace vmgi {
inline constexpr std::uint16_t kId = 0;
inline constexpr std::uint16_t kVmgEa = 12;
inline constexpr std::uint16_t kVmgiEa = 28;
inline constexpr std::uint16_t kVersion = 33;
inline constexpr std::uint16_t kCategory = 34;
inline constexpr std::uint16_t kVolumeSet = 38;
inline constexpr std::uint16_t kVolumes = 38;
inline constexpr std::uint16_t kThisVolume = 40;
inline constexpr std::uint16_t kDiscSide = 42;
inline constexpr std::uint16_t kTitleSets = 62;
inline constexpr std::uint16_t kProvider = 64;
inline constexpr std::uint16_t kProviderLength = 32;
inline constexpr std::uint16_t kPosCode = 96;
inline constexpr std::uint16_t kMatEa = 128;
inline constexpr std::uint16_t kFirstPlaySa = 132;
inline constexpr std::uint16_t kMenuVobsSa = 192;
inline constexpr std::uint16_t kTtSrptSa = 196;
inline constexpr std::uint16_t kMenuPgciUtSa = 200;
inline constexpr std::uint16_t kPtlMaitSa = 204;
inline constexpr std::uint16_t kVtsAtrtSa = 208;
inline constexpr std::uint16_t kTxtdtMgSa = 212;
inline constexpr std::uint16_t kMenuCAdtSa = 216;
inline constexpr std::uint16_t kMenuVobuAdmapSa = 220;
inline constexpr std::uint16_t kMenuVideo = 256;
inline constexpr std::uint16_t kMenuAudioCount = 259;
inline constexpr std::uint16_t kMenuAudio = 260;
inline constexpr std::uint16_t kMenuSubpCount = 341;
inline constexpr std::uint16_t kMenuSubp = 342;
// The first-play chain always lies here, whatever its start field says.
inline constexpr std::uint16_t kFirstPlay = 1024;
inline constexpr std::uint16_t kFirstPlayRoom = 1268;
inline constexpr std::uint16_t kBufferSize = 2292;

inline constexpr const char* kIdText = "DVDVIDEO-VMG";
inline constexpr const char* kSection = "vmgi_mat";
inline constexpr const char* kFirstPlaySection = "fp_pgci";
inline constexpr const char* kFirstPlayPrefix = "pgc_";
inline constexpr const char* kCaption = "Statement missing in vmgi_mat";
}  // namespace vmgi

// The fields in the order of the section "vmgi_mat".
std::span<const FieldRow> vmgi_mat_fields();

// The management table as the file holds it. Start sectors and sizes are the
// file's 32-bit values; "%d" shows them signed.
struct VmgiMat {
  // How many of its bytes the file held; a field beyond them reads as 0.
  std::size_t held = 0;
  std::string id;
  std::uint32_t vmg_ea = 0;   // last sector of the video manager
  std::uint32_t vmgi_ea = 0;  // last sector of its information (the IFO)
  std::uint8_t version = 0;
  std::uint32_t category = 0;  // bits 16-23: the regions it may not play in
  std::uint16_t volumes = 0;
  std::uint16_t this_volume = 0;
  std::uint8_t disc_side = 0;
  // The three bytes after the side, reserved, which the list file's volume set carries.
  std::array<std::uint8_t, 3> volume_set_rest{};
  std::uint16_t title_sets = 0;
  std::string provider;
  std::array<std::uint8_t, 8> pos_code{};
  std::uint32_t mat_ea = 0;         // last byte of the table with its first-play chain
  std::uint32_t first_play_sa = 0;  // byte address of the first-play chain
  std::uint32_t menu_vobs_sa = 0;
  std::uint32_t tt_srpt_sa = 0;
  std::uint32_t menu_pgci_ut_sa = 0;
  std::uint32_t ptl_mait_sa = 0;
  std::uint32_t vts_atrt_sa = 0;
  std::uint32_t txtdt_mg_sa = 0;
  std::uint32_t menu_c_adt_sa = 0;
  std::uint32_t menu_vobu_admap_sa = 0;
  DomainAttributes menu;
  MenuEntries menu_entries;

  bool holds(std::size_t off, std::size_t n) const { return off <= held && n <= held - off; }
};

// The table from the bytes of the file's start the file held (at most 2292).
VmgiMat read_vmgi_mat(Bytes bytes);

// Clears the buffer and reads the input's first 2292 bytes into it; true
// when it is a video manager IFO.
bool load_vmgi_mat(IfoContext& c);
// The contents-page lines of the management table: its title line and the menu VOB line.
void view_vmgi_mat_header(IfoContext& c, const IfoTable& t);
void view_vmgm_vob_line(IfoContext& c);
void view_vmgi_mat(IfoContext& c, const IfoTable& t);
// Starts the list file afresh with "vmgi_mat" and, when there is a first-play chain, "fp_pgci".
void disassemble_vmgi_mat(IfoContext& c, const IfoTable& t);
// What the disassembly says of the table and its first-play chain, no key written.
void report_vmgi_mat(IfoContext& c, const IfoTable& t);

// The whole VIDEO_TS.IFO from the list file in memory, whose table readers
// have run, appended to out front to back; the menu VOB is looked for beside
// object_path. False when the assembly stopped (after its message).
bool assemble_vmg_ifo(IfoContext& c, ByteWriter& out, const std::string& object_path);
void write_vmgi_mat(IfoContext& c, ByteWriter& out);

}  // namespace quillon

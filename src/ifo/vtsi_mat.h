#pragma once
// VTSI_MAT, the first sector of a title set IFO (VTS_nn_0.IFO): its buffer,
// the contents-page lines, the Details view, the section "vtsi_mat" of the
// list file, the start sectors the other title set tables are found by, and
// the assembly of a whole title set IFO.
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

// Field offsets in the VTSI_MAT sector.
namespace vtsi {
inline constexpr std::uint16_t kId = 0;
inline constexpr std::uint16_t kVtsEa = 12;
inline constexpr std::uint16_t kVtsiEa = 28;
inline constexpr std::uint16_t kVersion = 33;
inline constexpr std::uint16_t kCategory = 34;
inline constexpr std::uint16_t kMatEa = 128;
inline constexpr std::uint16_t kMenuVobsSa = 192;
inline constexpr std::uint16_t kTitleVobsSa = 196;
inline constexpr std::uint16_t kPttSrptSa = 200;
inline constexpr std::uint16_t kPgcitSa = 204;
inline constexpr std::uint16_t kMenuPgciUtSa = 208;
inline constexpr std::uint16_t kTmaptSa = 212;
inline constexpr std::uint16_t kMenuCAdtSa = 216;
inline constexpr std::uint16_t kMenuVobuAdmapSa = 220;
inline constexpr std::uint16_t kCAdtSa = 224;
inline constexpr std::uint16_t kVobuAdmapSa = 228;
inline constexpr std::uint16_t kMenuVideo = 256;
inline constexpr std::uint16_t kMenuAudioCount = 259;
inline constexpr std::uint16_t kMenuAudio = 260;
inline constexpr std::uint16_t kMenuSubpCount = 341;
inline constexpr std::uint16_t kMenuSubp = 342;
inline constexpr std::uint16_t kVideo = 512;
inline constexpr std::uint16_t kAudioCount = 515;
inline constexpr std::uint16_t kAudio = 516;
inline constexpr std::uint16_t kAudioEntry = 8;
inline constexpr std::uint8_t kAudioEntries = 8;
inline constexpr std::uint16_t kSubpCount = 597;
inline constexpr std::uint16_t kSubp = 598;
inline constexpr std::uint16_t kSubpEntry = 6;
inline constexpr std::uint8_t kSubpEntries = 32;
inline constexpr std::uint16_t kMultichannel = 792;
inline constexpr std::uint16_t kMultichannelEntry = 24;
inline constexpr std::uint8_t kMultichannelEntries = 8;
// The table is the first sector of the file.
inline constexpr std::uint16_t kSectorBytes = 2048;

inline constexpr const char* kIdText = "DVDVIDEO-VTS";
inline constexpr const char* kSection = "vtsi_mat";
inline constexpr const char* kCaption = "Statement missing in vtsi_mat";

// The largest menu VOB file and the largest title VOB file, and the whole title set's VOBs.
inline constexpr std::uint64_t kMaxMenuVob = 1073739776;
inline constexpr std::uint64_t kMaxTitleVob = 1073709056;
inline constexpr std::uint64_t kMaxTitleSet = 8000000000ULL;
}  // namespace vtsi

// The fields in the order of the section "vtsi_mat".
std::span<const FieldRow> vtsi_mat_fields();

// One of the 8 multichannel audio entries, one per title audio stream: for a
// karaoke stream, what its channels 0 to 4 carry besides the accompaniment.
// The list file carries the entry's 24 bytes as they are; the flags are read
// from its first five (bit 0 of bytes 0 and 1; bits 3 to 0 of bytes 2 to 4).
struct MultichannelAudio {
  std::array<std::uint8_t, vtsi::kMultichannelEntry> bytes{};
  bool ch0_guide_melody = false;
  bool ch1_guide_melody = false;
  bool ch2_guide_vocal_1 = false;
  bool ch2_guide_vocal_2 = false;
  bool ch2_guide_melody_1 = false;
  bool ch2_guide_melody_2 = false;
  bool ch3_guide_vocal_1 = false;
  bool ch3_guide_vocal_2 = false;
  bool ch3_guide_melody_a = false;
  bool ch3_sound_effect_a = false;
  bool ch4_guide_vocal_1 = false;
  bool ch4_guide_vocal_2 = false;
  bool ch4_guide_melody_b = false;
  bool ch4_sound_effect_b = false;

  bool operator==(const MultichannelAudio&) const = default;
};
MultichannelAudio read_multichannel_audio(Bytes entry);

// The management table as the file holds it; sectors as for VmgiMat.
struct VtsiMat {
  // How many of its bytes the file held; a field beyond them reads as 0.
  std::size_t held = 0;
  std::string id;
  std::uint32_t vts_ea = 0;   // last sector of the title set
  std::uint32_t vtsi_ea = 0;  // last sector of its information (the IFO)
  std::uint8_t version = 0;
  std::uint32_t category = 0;
  std::uint32_t mat_ea = 0;
  std::uint32_t menu_vobs_sa = 0;
  std::uint32_t title_vobs_sa = 0;
  std::uint32_t ptt_srpt_sa = 0;
  std::uint32_t pgcit_sa = 0;
  std::uint32_t menu_pgci_ut_sa = 0;
  std::uint32_t tmapt_sa = 0;
  std::uint32_t menu_c_adt_sa = 0;
  std::uint32_t menu_vobu_admap_sa = 0;
  std::uint32_t c_adt_sa = 0;
  std::uint32_t vobu_admap_sa = 0;
  DomainAttributes menu;
  MenuEntries menu_entries;
  DomainAttributes titles;
  // The entries the bytes hold, at most 8: a cut table holds fewer.
  std::vector<MultichannelAudio> multichannel;

  bool holds(std::size_t off, std::size_t n) const { return off <= held && n <= held - off; }
};

// The table from the bytes of the file's first sector the file held.
VtsiMat read_vtsi_mat(Bytes bytes);

// Clears the buffer and reads the input's first sector into it; true when it
// is a title set IFO.
bool load_vtsi_mat(IfoContext& c);
// The contents-page lines of the management table: its title line and the two VOB lines.
void view_vtsi_mat_header(IfoContext& c, const IfoTable& t);
void view_vtsm_vob_line(IfoContext& c);
void view_vts_vob_line(IfoContext& c);
void view_vtsi_mat(IfoContext& c, const IfoTable& t);
// Starts the list file afresh with the section "vtsi_mat".
void disassemble_vtsi_mat(IfoContext& c, const IfoTable& t);
// What the disassembly says of the table, no key written.
void report_vtsi_mat(IfoContext& c, const IfoTable& t);

// The title set number an object file's name carries: its 5th and 6th
// characters read as a decimal (VTS_01_0.IFO gives 1, out.IFO 0).
int title_set_number(const std::string& object_path);

// The whole title set IFO from the list file in memory, whose table readers
// have run, appended to out front to back; the video object files are
// measured beside object_path. False when the assembly stopped (after its
// message); out then holds nothing worth keeping.
bool assemble_vts_ifo(IfoContext& c, ByteWriter& out, const std::string& object_path);
void write_vtsi_mat(IfoContext& c, ByteWriter& out);

}  // namespace quillon

#pragma once
// What a whole disc holds, as read from its IFO files (through the tables'
// disassembly) and checked against its VOB files.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dvd/attributes.h"

namespace quillon {

struct DiscCell {
  int number = 0;
  int pgc = 0;  // the chain it belongs to (a title may run through several)
  std::uint64_t length_ms = 0;
  std::uint32_t first_sector = 0;  // first VOBU, relative to the VOB space of its domain
  std::uint32_t last_vobu_sector = 0;
  std::uint32_t last_sector = 0;
  int vob_id = 0;
  int cell_id = 0;
  bool seamless = false;
  bool interleaved = false;
  int block_mode = 0;              // 0 not in a block, 1 its first cell, 2 a middle one, 3 its last
  int block_type = 0;              // 1: an angle block
  bool stc_discontinuity = false;  // the time stamps start again in this cell
  int angle = 0;                   // its angle within an angle block; 0 outside one
};

struct DiscChapter {
  int number = 0;
  int pgc = 0;
  int program = 0;
  int start_cell = 0;
  std::uint64_t length_ms = 0;
  std::uint64_t start_ms = 0;
};

struct DiscAudio {
  int number = 0;
  // As it appears in the VOB packs; none when the chain marks the stream unavailable.
  std::optional<int> stream_id;
  bool available = false;
  AudioAttributes attributes;
};

struct DiscSubpicture {
  int number = 0;
  bool available = false;
  // Stream ids (0x20 + n) for the display modes the video attributes name;
  // empty when the chain marks the stream unavailable.
  std::map<std::string, int> stream_ids;
  SubpictureAttributes attributes;
};

struct DiscTitle {
  int number = 0;
  int title_set = 0;
  int title_in_set = 0;
  int angles = 0;
  int playback_type = 0;
  int pgc = 0;            // the chain of its first chapter; 0 when there is none
  std::vector<int> pgcs;  // every chain its chapters lie in, in the order they are named
  std::uint64_t length_ms = 0;
  double fps = 0;
  std::vector<DiscChapter> chapters;
  std::vector<DiscCell> cells;
  std::vector<DiscAudio> audio;
  std::vector<DiscSubpicture> subpictures;
  std::vector<std::uint32_t> palette;  // 16 entries 0x00YYCrCb
  VideoAttributes video;               // of its title set
};

struct DiscMenu {
  int language_unit = 0;
  std::string language;
  int pgc = 0;
  bool entry = false;
  std::string entry_type;  // "root", "title", "audio", ... or empty
  std::uint64_t length_ms = 0;
  // The most any navigation pack of the menu's cells offers, where the menu VOB is present.
  std::optional<int> buttons;
};

struct DiscMenus {
  std::string domain;  // "VMG" or "VTS n"
  std::vector<DiscMenu> menus;
};

// What a chain's record gives the checker. The chains whose search pointers name one
// record share it (a hostile table names one record of 255 cells from thousands of
// pointers); its cells give the first of those chains as their pgc.
struct DiscChainRecord {
  std::uint32_t playback_time = 0;  // BCD, as in the IFO
  std::vector<int> program_cells;   // the entry cell of each program
  std::vector<DiscCell> cells;
  std::vector<std::uint32_t> cell_times;  // BCD, one per cell
  std::array<std::uint16_t, 8> audio_control{};
  std::array<std::uint32_t, 32> subpicture_control{};
};

// What the checker holds a domain's VOB files against: the tables of one VOB
// space (the VMG's menus, a title set's menus, a title set's titles).
struct DiscChain {
  int language_unit = 0;                          // a menu's language unit; 0 for a title chain
  int number = 0;                                 // PGC n of the unit or the title set
  std::shared_ptr<const DiscChainRecord> record;  // set for every chain the reader makes

  std::uint32_t playback_time() const { return record->playback_time; }
  const std::vector<int>& program_cells() const { return record->program_cells; }
  const std::vector<DiscCell>& cells() const { return record->cells; }
  const std::vector<std::uint32_t>& cell_times() const { return record->cell_times; }
  const std::array<std::uint16_t, 8>& audio_control() const { return record->audio_control; }
  const std::array<std::uint32_t, 32>& subpicture_control() const {
    return record->subpicture_control;
  }
};

struct DiscCellAddress {
  int vob_id = 0;
  int cell_id = 0;
  std::uint32_t first_sector = 0;
  std::uint32_t last_sector = 0;
};

struct DiscDomain {
  std::string name;  // "VMG menu", "VTS 1 menu", "VTS 1 title"
  bool titles = false;
  std::vector<std::string> vob_files;        // the files of its sector space, in order
  std::string missing_vob;                   // the first file the IFO needs that is not there
  std::optional<std::uint64_t> ifo_sectors;  // what the management table gives the files
  std::vector<DiscChain> chains;
  bool has_cell_addresses = false;
  std::vector<DiscCellAddress> cell_addresses;
  bool has_vobu_map = false;
  std::vector<std::uint32_t> vobu_map;
  std::vector<std::vector<std::uint32_t>> time_maps;  // one per chain, title domains only
  VideoAttributes video;
  std::vector<AudioAttributes> audio;
  std::vector<SubpictureAttributes> subpictures;
};

// Where the management table of the video manager or a title set places its
// files in one run of sectors: IFO, menu VOB, title VOBs (title sets), BUP.
struct DiscLayout {
  std::string stem;            // "VIDEO_TS" or "VTS_01_0"
  std::string menu_domain;     // the names of the domains it places, as in DiscDomain
  std::string title_domain;    // empty for the video manager
  std::uint32_t info_ea = 0;   // vmgi_ea / vtsi_ea: the IFO's last sector
  std::uint32_t end = 0;       // vmg_ea / vts_ea: the BUP's last sector
  std::uint32_t menu_sa = 0;   // vmgm_vobs_sa / vtsm_vobs_sa: 0 without menus
  std::uint32_t title_sa = 0;  // vtstt_vobs_sa
  bool from_backup = false;    // read from the BUP, which stands in for a damaged IFO
};

struct DiscModel {
  std::string folder;  // the VIDEO_TS folder read
  // False when neither VIDEO_TS.IFO nor its backup could be read; the title sets
  // found are then read on their own.
  bool vmg_read = false;
  std::string provider;
  std::uint32_t vmg_category = 0;
  std::vector<int> regions;  // playable regions 1-8
  int title_sets = 0;
  std::vector<std::string> first_play;  // command lines: hex and text
  std::vector<DiscTitle> titles;
  std::vector<DiscMenus> menus;
  std::vector<DiscDomain> domains;
  std::vector<DiscLayout> layouts;
  std::vector<std::string> problems;
  // The video manager or at least one title set could be read.
  bool anything_read() const { return vmg_read || !domains.empty(); }
};

}  // namespace quillon

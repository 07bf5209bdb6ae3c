#pragma once
// What a title is made of, as a player plays it: its cells in the order its
// program chains name them (only those of the chapters asked for, and of one
// angle in an angle block), each with its start in the title's own time, and
// where their sectors lie in the title set's VOB files.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disc/disc_files.h"
#include "disc/disc_model.h"

namespace quillon {

struct PlannedCell {
  DiscCell cell;
  std::uint64_t start_ms = 0;  // in the plan's time: 0 at its first cell
};

// A run of sectors to read, in play order.
struct PlannedRun {
  std::size_t cell = 0;      // index into TitlePlan::cells
  std::size_t vob = 0;       // index of the VOB file in the title set's space
  std::uint64_t offset = 0;  // bytes into that file
  std::uint64_t length = 0;
};

struct TitlePlan {
  int title = 0;
  int title_set = 0;
  int angle = 1;
  int first_chapter = 1;
  int last_chapter = 1;
  std::vector<PlannedCell> cells;
  std::vector<DiscChapter> chapters;  // those asked for, start_ms in the plan's time
  std::vector<PlannedRun> runs;
  // Where the part ends before its chain does: the cells after it that go on
  // seamlessly. Muxers put the audio of a cell's last moments among the next
  // cell's sectors, so the part's audio is read on into these.
  std::vector<PlannedRun> audio_tail;
  std::uint64_t length_ms = 0;
};

struct TitleChoice {
  int title = 0;
  int angle = 1;
  int first_chapter = 0;  // 0: from the first
  int last_chapter = 0;   // 0: to the last
};

// The plan of a title of the model; nothing, with the reason in error, for a
// title, chapter range or angle the disc does not have. vobs is the title set's
// VOB space; an angle block's interleaved units are followed through the
// navigation packs' pointers to the next unit of the same angle.
std::optional<TitlePlan> plan_title(const DiscModel& m, const TitleChoice& choice,
                                    const VobSpace& vobs, std::string& error);

// The title set's VOB files (VTS_nn_1.VOB ... VTS_nn_9.VOB) as one space.
VobSpace title_vob_space(const DiscFiles& files, int title_set);

// "CHAPTER01=00:00:00.000" and "CHAPTER01NAME=Chapter 01" lines.
std::string chapters_text(const TitlePlan& plan);
// Matroska chapter XML, as mkvmerge --chapters reads it.
std::string chapters_xml(const TitlePlan& plan);

}  // namespace quillon

#pragma once
// The disc checked as a player reads it: the tables of each domain against each
// other and against its VOB files, read once.
#include "disc/disc_files.h"
#include "disc/disc_model.h"

namespace quillon {

// Adds a line to disc.problems for every disagreement, and counts each menu's
// buttons from the navigation packs of its cells.
void check_disc(const DiscFiles& files, DiscModel& disc);

}  // namespace quillon

#pragma once
// The disc checked as a player reads it: the tables of each domain against each
// other and against its VOB files, read once.
#include "disc/disc_files.h"
#include "disc/disc_model.h"

namespace quillon {

class Shell;

// Adds a line to disc.problems for every disagreement, and counts each menu's
// buttons from the navigation packs of its cells. With a shell, reading the
// VOB files shows progress there, and cancelling it leaves the VOBs not yet
// read unchecked (a problem line says which).
void check_disc(const DiscFiles& files, DiscModel& disc, Shell* shell = nullptr);

}  // namespace quillon

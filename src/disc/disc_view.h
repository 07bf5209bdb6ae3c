#pragma once
// The disc overview as lines of the listing, and as one JSON document for scripts.
#include <string>
#include <vector>

#include "disc/disc_model.h"
#include "platform/listing.h"
#include "session/disc_state.h"

namespace quillon {

// With places, one entry per line added: where a title, chapter or cell line
// leads (the first sector of its cell), nowhere for the other lines.
void list_disc(const DiscModel& disc, Listing& out, std::vector<DiscLinePlace>* places = nullptr);
// {"provider", "title_sets", "titles": [...], "menus": [...], "problems": [...]}; the
// names are a contract: fields may be added, never renamed.
std::string disc_json(const DiscModel& disc);
// Only the problems: "Problems: none" or the count, then a line each; as JSON
// {"folder", "problems"}.
void list_disc_problems(const DiscModel& disc, Listing& out);
std::string disc_problems_json(const DiscModel& disc);

}  // namespace quillon

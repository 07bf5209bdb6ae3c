#pragma once
// The disc overview as lines of the listing, and as one JSON document for scripts.
#include <string>

#include "disc/disc_model.h"
#include "platform/listing.h"

namespace quillon {

void list_disc(const DiscModel& disc, Listing& out);
// {"provider", "title_sets", "titles": [...], "menus": [...], "problems": [...]}; the
// names are a contract: fields may be added, never renamed.
std::string disc_json(const DiscModel& disc);
// Only the problems: "Problems: none" or the count, then a line each; as JSON
// {"folder", "problems"}.
void list_disc_problems(const DiscModel& disc, Listing& out);
std::string disc_problems_json(const DiscModel& disc);

}  // namespace quillon

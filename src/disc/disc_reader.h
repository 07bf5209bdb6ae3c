#pragma once
// Reads a whole disc: every IFO through the tables' own disassembly (no second
// parser), then checks the IFOs against the VOB files.
#include <optional>
#include <string>

#include "disc/disc_model.h"

namespace quillon {

// PATH is a VIDEO_TS folder, its parent, or any file in it. Empty, with the
// reason in error, when no disc is found there; a disc that is found but
// damaged is read as far as it goes, its faults in the model's problems (and
// in error what makes a disc image unreadable in part, such as its end cut off).
// With a shell, the check of the VOB files shows its progress there and can be
// cancelled (see check_disc).
class Shell;
std::optional<DiscModel> read_disc(const std::string& path, std::string& error,
                                   Shell* shell = nullptr);

class DiscFiles;
// The same over files from anywhere (a folder, or bytes in memory).
DiscModel read_disc(const DiscFiles& files, Shell* shell = nullptr);

// The IFOs alone, as read_disc reads them, with none of the VOB files read:
// what a title's extraction needs. The problems are those of the IFOs only.
std::optional<DiscModel> read_disc_ifos(const std::string& path, std::string& error);
DiscModel read_disc_ifos(const DiscFiles& files);

}  // namespace quillon

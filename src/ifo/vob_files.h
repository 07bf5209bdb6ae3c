#pragma once
// The video object files an assembly measures, found beside the object file
// without regard to the case of their names: authoring tools on Linux write
// VTS_01_1.VOB where the list file's conventions say vts_01_1.vob.
#include <optional>
#include <string>

namespace quillon {

// The directory an object file lies in: the current directory when the path has none.
std::string object_directory(const std::string& object_path);

// Where an assembly measures the video object files: the folder given for
// them (vob_dir), else the object file's own.
std::string vob_directory(const std::string& vob_dir, const std::string& object_path);

// The regular file named name in dir, compared without regard to case; the
// exact spelling wins, otherwise the first match in byte order. nullopt when none.
std::optional<std::string> find_file_nocase(const std::string& dir, const std::string& name);
// The same for an entry of any kind (a directory, a FIFO, a dangling link...):
// a video object file of that name is there, whether or not it can be read.
std::optional<std::string> find_entry_nocase(const std::string& dir, const std::string& name);
// A video object file's name ("VTS_01_1.VOB") as the disc of the object file
// spells its names: in lower case when the object's name has lower-case
// letters and no upper-case ones (vts_01_0.ifo), else as given.
std::string vob_name_as_disc(const std::string& object_path, const std::string& name);
// True for a regular file, or a link to one.
bool is_regular_file(const std::string& path);

}  // namespace quillon

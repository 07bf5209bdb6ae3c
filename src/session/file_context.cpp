#include "session/file_context.h"

#include <algorithm>

#include "platform/profile_file.h"

namespace quillon {

FileKind kind_of_path(const std::string& path) {
  if (iends_with(path, "vob")) return FileKind::vob;
  if (iends_with(path, "m2p")) return FileKind::m2p;
  // What dvdauthor users have before authoring: program streams by other names.
  if (iends_with(path, ".mpg") || iends_with(path, ".mpeg")) return FileKind::m2p;
  if (iends_with(path, "ifo")) return FileKind::ifo;
  if (iends_with(path, "sup")) return FileKind::sup;
  return FileKind::none;
}

std::uint64_t record_address(const FileContext& file, std::uint64_t n) {
  return file.is_stream() ? n * kRecordSize : 0;
}

std::size_t read_record(const FileContext& file, std::uint64_t n,
                        std::span<std::uint8_t, kRecordSize> buf) {
  long long got = file.handle.read_at(record_address(file, n), buf);
  std::size_t have = got > 0 ? static_cast<std::size_t>(got) : 0;
  std::fill(buf.begin() + static_cast<std::ptrdiff_t>(have), buf.end(), std::uint8_t{0});
  return have;
}

}  // namespace quillon

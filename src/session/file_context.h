#pragma once
// The one open input file, its kind, its record window and the view modes.
#include <cstdint>
#include <span>
#include <string>

#include "platform/input_file.h"

namespace quillon {

enum class FileKind { none = 0, vob = 1, m2p = 2, ifo = 3, sup = 4 };

constexpr std::uint32_t kRecordSize = 2048;
constexpr std::uint32_t kPageRecords = 16;

struct FileContext {
  FileKind kind = FileKind::none;
  InputFile handle;
  std::string path;
  std::string directory;
  std::string file_name;
  // 64-bit: a whole title in one .M2P holds more than 2^21 records, and its
  // addresses pass 4 GiB.
  std::uint64_t record_count = 0;
  // In the page listing one past the last listed record; in hex and details the record shown.
  std::uint64_t current_record = 0;
  std::int32_t thumb_position = 0;
  bool thumb_moved = false;
  bool hex_mode = false;
  bool details_mode = false;
  // The IFO contents line a table or dump was opened from, chosen again on the way back.
  int page_line = -1;

  bool is_open() const { return handle.is_open(); }
  // Program streams: records are addressed by number (.VOB, .M2P, .MPG and .MPEG alike).
  bool is_stream() const { return kind == FileKind::vob || kind == FileKind::m2p; }
};

FileKind kind_of_path(const std::string& path);

// Byte offset of record n: n * 2048 for a program stream, 0 for any other kind.
std::uint64_t record_address(const FileContext& file, std::uint64_t n);

// Reads record n into buf (2048 bytes) and zero-fills what the file does not
// have, so a partial last record never shows stale bytes. Returns the bytes read.
std::size_t read_record(const FileContext& file, std::uint64_t n,
                        std::span<std::uint8_t, kRecordSize> buf);

}  // namespace quillon

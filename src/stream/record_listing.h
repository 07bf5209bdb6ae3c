#pragma once
#include <cstdint>
#include <optional>

#include "platform/bytes.h"
#include "session/session.h"
#include "stream/sector.h"

namespace quillon {

// What one record is: its kind, stream, clocks and the picture it starts.
struct RecordFacts {
  bool pack = false;  // begins with a pack start code
  std::uint32_t start_code = 0;
  std::uint32_t type = 0;       // SectorType
  std::uint32_t stream_id = 0;  // stream or sub-stream id (0xBF navigation, 0xBE padding)
  std::uint64_t scr_base = 0;   // 33 bits, 90 kHz
  std::uint32_t scr_extension = 0;
  std::optional<std::uint64_t> pts;  // as the packet header has them (33 bits)
  std::optional<std::uint64_t> dts;
  PictureInfo picture;
};
RecordFacts examine_record(StreamState& state, Bytes rec_and_next);

// Text lines as the window shows them, or one JSON object per record (JSON Lines).
enum class RecordForm { text, json };

// The page listing: one line per record from first to last - 1 (and a second
// line for video records that start a picture). A record the file does not
// have at all is not listed. False when the file could not be read as far as
// it reached when opened (cut by another program, a read error): a message
// says where it ended.
bool list_stream_records(Session& s, std::uint64_t first, std::uint64_t last,
                         RecordForm form = RecordForm::text);

// The lines of one record: rec is the record, rec_and_next holds it and the record after it.
void list_one_record(Listing& out, StreamState& state, std::uint64_t n, Bytes rec_and_next);
// {"record", "kind", "stream_id", "scr", "scr_ext", "pts", "dts", "pictures": [{"frame", "type"}],
// "gop"}
void list_one_record_json(Listing& out, StreamState& state, std::uint64_t n, Bytes rec_and_next);

}  // namespace quillon

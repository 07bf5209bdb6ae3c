#include "stream/stream_form.h"

#include <algorithm>
#include <vector>

#include "platform/format.h"
#include "session/file_context.h"
#include "stream/sector.h"

namespace quillon {

namespace {

constexpr std::size_t kChunkRecords = 64;
}  // namespace

StreamFormFinding find_stream_form(const ByteSource& file) {
  StreamFormFinding f;
  bool mpeg1 = false;
  std::vector<std::uint8_t> buf(kChunkRecords * kRecordSize);
  std::uint64_t counted = 0;  // records not all zeros
  for (std::uint64_t at = 0; counted < kFormRecords && f.records < kFormMostRecords;) {
    long long got = file.read_at(at, buf);
    if (got <= 0) break;
    auto have = static_cast<std::size_t>(got);
    for (std::size_t off = 0; off < have && counted < kFormRecords;
         off += std::size_t{kRecordSize}) {
      ByteReader rec(Bytes(buf.data() + off, std::min<std::size_t>(kRecordSize, have - off)));
      ++f.records;
      if (rec.u32_at(0) == kPackStartCode && rec.has(4, 1)) {
        // MPEG-1 marks its pack header with '0010' where MPEG-2 has '01'.
        if ((rec.u8_at(4) & 0xF0) == 0x20) {
          mpeg1 = true;
        } else {
          f.form = StreamForm::mpeg2;
          return f;
        }
      }
      Bytes data = rec.data();
      if (std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b == 0; }))
        ++f.zero;
      else
        ++counted;
    }
    if (have < buf.size()) break;
    at += have;
  }
  if (mpeg1)
    f.form = StreamForm::mpeg1;
  else if (counted == 0)
    f.form = StreamForm::zeros;
  return f;
}

std::string stream_form_problem(const ByteSource& file, const std::string& name) {
  if (file.length() == 0) return {};
  // Not one whole pack: nothing in it could be listed or extracted.
  if (file.length() < kRecordSize) {
    const auto n = static_cast<unsigned long long>(file.length());
    return format(
        "%s is not an MPEG-2 program stream: it is %llu byte%s long, shorter than one record "
        "(%u bytes)",
        name.c_str(), n, n == 1 ? "" : "s", static_cast<unsigned>(kRecordSize));
  }
  StreamFormFinding f = find_stream_form(file);
  switch (f.form) {
    case StreamForm::mpeg2:
    case StreamForm::zeros:
      return {};
    case StreamForm::mpeg1:
      return format(
          "%s is not an MPEG-2 program stream: it is an MPEG-1 system stream (its pack headers "
          "have the MPEG-1 form), which a DVD does not hold; 'ffmpeg -i %s -c copy -f dvd "
          "NEW.VOB' rewrites it as an MPEG-2 program stream",
          name.c_str(), name.c_str());
    case StreamForm::none:
      break;
  }
  std::string zeros;
  if (f.zero > 0)
    zeros = format(", %llu of them all zero bytes", static_cast<unsigned long long>(f.zero));
  return format("%s is not an MPEG-2 program stream: no pack header in the first %llu record%s%s",
                name.c_str(), static_cast<unsigned long long>(f.records), f.records == 1 ? "" : "s",
                zeros.c_str());
}

}  // namespace quillon

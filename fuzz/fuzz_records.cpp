// Arbitrary records through classification, the record line and every details decoder.
#include <array>
#include <cstdint>
#include <cstring>

#include "app/session.h"
#include "stream/details.h"
#include "stream/record_listing.h"
#include "stream/sector.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon;
  std::array<std::uint8_t, 4096> two{};
  std::memcpy(two.data(), data, size < two.size() ? size : two.size());
  ScriptedShell shell;
  Session s(shell, SessionConfig{});
  Bytes rec(two.data(), 2048);
  list_one_record(s.app.listing, s.stream, 0, two);
  // Force each kind so every decoder meets every byte pattern, not only the ones that classify.
  for (std::uint32_t t = 0; t <= 9; ++t) {
    s.app.listing.clear();
    show_record_details(s, rec, 0, t);
  }
  // Short buffers too: a decoder must not assume a full record.
  Bytes part(data, size < 2048 ? size : 2048);
  get_sector_type(part, s.stream);
  find_substream_id(part);
  find_picture_header(part);
  return 0;
}

// VobSub of a title: unit times follow the chain's cell times (also where a
// cell's time stamps start again), positions are those in the .sub, forced
// units are marked.
#include <gtest/gtest.h>

#include "demux/demux_fixture.h"
#include "demux/extractor.h"
#include "platform/file.h"
#include "support/session_fixture.h"

namespace quillon::test {
namespace {

Record nav_at(std::uint32_t vobu_s_ptm) {
  Record r = nav_pack();
  // VOBU_S_PTM of the PCI, which the navigation packet carries from 0x2D.
  r[0x39] = static_cast<std::uint8_t>(vobu_s_ptm >> 24);
  r[0x3A] = static_cast<std::uint8_t>(vobu_s_ptm >> 16);
  r[0x3B] = static_cast<std::uint8_t>(vobu_s_ptm >> 8);
  r[0x3C] = static_cast<std::uint8_t>(vobu_s_ptm);
  return r;
}

// A whole unit of one display control sequence: forced start (0x00) or start (0x01).
Record unit_at(std::uint32_t pts, bool forced) {
  ByteVec u = {0x00, 0x0A, 0x00,
               0x04, 0x00, 0x00,
               0x00, 0x04, static_cast<std::uint8_t>(forced ? 0x00 : 0x01),
               0xFF};
  return sized_pack(PackBuilder().pes(0xBD).substream(0x21).pts(pts), u, true);
}

TEST(VobSub, TimesFollowTheCellsAndForcedUnitsAreMarked) {
  TestSession ts;
  Session& s = ts.session();
  // Cell 1 from 0 ms, cell 2 from 2000 ms: its time stamps start again at 1 s.
  std::vector<Record> records = {nav_at(90000), unit_at(135000, false), unit_at(225000, true),
                                 nav_at(90000), unit_at(99000, false)};
  ASSERT_EQ((ByteVec(records[0].begin() + 0x26, records[0].begin() + 0x2A)),
            (ByteVec{0x00, 0x00, 0x01, 0xBF}));
  ByteVec bytes;
  for (const Record& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  MemorySource source(bytes);
  std::vector<ScanPiece> pieces = {{"A.VOB", &source, 0, 3 * 2048},
                                   {"A.VOB", &source, 3 * 2048, 2 * 2048}};
  TitleClock clock{{0, 1}, {0, 2000}};
  std::vector<VobSubStream> streams(1);
  streams[0].id = 0x21;
  streams[0].sub_path = ts.dir.file("t.sub");
  streams[0].idx_path = ts.dir.file("t.idx");
  streams[0].idx_header = "# header\n";
  auto vobsub = make_vobsub_extractor(s, streams, clock);
  Extractor* run[] = {vobsub.get()};
  {
    RecordScan scan(s, "title", pieces);
    run_extractors(s, scan, run);
  }
  EXPECT_EQ(read_text(ts.dir.file("t.idx")),
            "# header\n"
            "timestamp: 00:00:00:500, filepos: 000000000\n"
            "# forced\n"
            "timestamp: 00:00:01:500, filepos: 000000800\n"
            "timestamp: 00:00:02:100, filepos: 000001000\n");
  EXPECT_EQ(streams[0].units, 3u);
  EXPECT_EQ(streams[0].forced, 1u);
  // The .sub holds the stream's packs whole, as stream 0 of the file.
  ByteVec sub = read_bytes(ts.dir.file("t.sub"));
  ASSERT_EQ(sub.size(), 3u * 2048);
  Record want = unit_at(225000, true);
  ByteVec second(sub.begin() + 2048, sub.begin() + 4096);
  for (std::size_t i = 0; i < want.size(); ++i)
    if (want[i] == 0x21 && second[i] == 0x20) want[i] = 0x20;
  EXPECT_EQ(second, ByteVec(want.begin(), want.end()));
}

}  // namespace
}  // namespace quillon::test

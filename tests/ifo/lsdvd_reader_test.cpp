// The reader of lsdvd's XML that later disc tests compare against: on the
// committed sample against the inputs that made it, and on hand-made outputs
// for what lsdvd writes oddly or a broken run leaves.
#include "support/lsdvd_reader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/built_disc.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

using test::DiscFacts;
using test::LsdvdResult;

// The shell's "command -v" exits with 0 when it finds the name, which lets a test skip itself on a
// machine without the program.
bool have_tool(const std::string& name) {
  return test::run_command("command -v " + name).status == 0;
}

// The YCrCb lsdvd prints for a colour spumux was given (BT.601, as spumux converts).
std::string ycrcb(const std::string& colour) {
  // Two hex digits each for Y, Cr and Cb: white is luma 235 with both colour parts at the neutral
  // 128.
  if (colour == "white") return "eb8080";
  if (colour == "blue") return "296ef0";
  // A colour not listed here gives a text such as "?red". No palette entry of hex digits can equal
  // it, so the test fails and names the colour until its value is added above.
  return "?" + colour;
}

TEST(LsdvdReader, SampleDiscAsItsFactsSay) {
  if (!have_tool("lsdvd")) GTEST_SKIP() << "lsdvd is not installed (tools/bootstrap installs it)";
  test::BuiltDisc disc = test::built_disc("");
  DiscFacts facts = DiscFacts::read(disc.dir);
  ASSERT_EQ(facts.error(), "");
  LsdvdResult r = test::run_lsdvd(disc.dir);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.disc.provider_id, "DVDAuthor 0.7.2");
  EXPECT_EQ(r.disc.vmg_id, "DVDVIDEO-VMG");
  EXPECT_EQ(r.disc.longest_track, 1);
  // The sizes are asserted, not just expected, here and before the loops below, because the code
  // that follows indexes both sides.
  ASSERT_EQ(r.disc.titles.size(), facts.titles.size());
  const test::LsdvdTitle& t = r.disc.titles[0];
  const DiscFacts::Title& ft = facts.titles[0];
  EXPECT_EQ(t.number, 1);
  EXPECT_EQ(t.title_set, ft.title_set);
  EXPECT_EQ(t.title_in_set, ft.title_in_set);
  EXPECT_EQ(t.length_ms, ft.length_ms);
  EXPECT_EQ(t.format, facts.value("standard"));
  EXPECT_EQ(t.fps, "25.00");
  EXPECT_EQ(t.aspect, "4/3");
  EXPECT_EQ(t.width, 720);
  EXPECT_EQ(t.height, 576);
  EXPECT_EQ(t.angles, 1);

  // The facts keep cells with the program chain, not with the title, so the chain is looked up by
  // the title's set and chain number.
  const DiscFacts::Pgc* pgc = facts.pgc(ft.title_set, ft.pgc);
  ASSERT_NE(pgc, nullptr);
  ASSERT_EQ(t.cells.size(), pgc->cells.size());
  for (std::size_t i = 0; i < t.cells.size(); ++i) {
    EXPECT_EQ(t.cells[i].number, static_cast<int>(i + 1));
    EXPECT_EQ(t.cells[i].length_ms, pgc->cells[i].end_ms - pgc->cells[i].start_ms) << i;
  }
  ASSERT_EQ(t.chapters.size(), ft.chapters.size());
  for (std::size_t i = 0; i < t.chapters.size(); ++i) {
    // A chapter ends where the next one starts, and the last ends with the title. With starts at 0
    // and 2000 in a title of 4000 ms, both chapters last 2000 ms.
    long end = i + 1 < ft.chapters.size() ? ft.chapters[i + 1].start_ms : ft.length_ms;
    EXPECT_EQ(t.chapters[i].length_ms, end - ft.chapters[i].start_ms) << i;
    // Compares a cell number with a program number, which holds only while each chapter's program
    // in the sample begins at the cell of the same number.
    EXPECT_EQ(t.chapters[i].start_cell, ft.chapters[i].program) << i;
  }

  const DiscFacts::TitleSet* set = facts.title_set(1);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(t.audio.size(), set->audio.size());
  // In stream order. An audio stream added to the sample needs its format added here, as the loop
  // indexes this array by stream.
  const char* formats[] = {"ac3", "mpeg1"};
  for (std::size_t i = 0; i < t.audio.size(); ++i) {
    EXPECT_EQ(t.audio[i].langcode, set->audio[i].lang) << i;
    EXPECT_EQ(t.audio[i].format, formats[i]) << i;
    EXPECT_EQ(t.audio[i].channels, set->audio[i].channels) << i;
    EXPECT_EQ(t.audio[i].frequency, set->audio[i].rate) << i;
  }
  EXPECT_EQ(t.audio[0].language, "English");
  EXPECT_EQ(t.audio[0].stream_id, 0x80);
  EXPECT_EQ(t.audio[1].quantization, "20bit");
  // lsdvd numbers the MPEG stream from its position; the VOB holds 0xC0.
  EXPECT_EQ(t.audio[1].stream_id, 0xc1);
  ASSERT_EQ(t.subpictures.size(), 1u);
  EXPECT_EQ(t.subpictures[0].langcode, set->subpictures[0].lang);
  EXPECT_EQ(t.subpictures[0].stream_id, set->subpictures[0].stream_id);

  ASSERT_EQ(t.palette.size(), 16u);
  for (const std::string& c : t.palette) EXPECT_EQ(c.size(), 6u) << c;
  std::vector<std::string> colours = facts.lines("subtitle_colours").at(0);
  // The place of a colour in the palette is left open; it only has to be among the 16 entries,
  // once turned into the form lsdvd prints.
  for (const std::string& colour : colours)
    EXPECT_NE(std::find(t.palette.begin(), t.palette.end(), ycrcb(colour)), t.palette.end())
        << colour;
}

// Library output that can precede the XML. One test puts it before a good document, where the
// reader must pass over it, and another gives it alone, where the reader must report that no
// declaration follows.
const char* const kBanner =
    "libdvdread: Encrypted DVD support unavailable.************************************\n"
    "**  No css library available. See             **\n\n";

// The title has its ampersand escaped and df has it bare; both must come out as a plain "&". The
// second track has no audio, chapter or cell elements, which must give empty lists and no error.
TEST(LsdvdReader, TitlesAfterTheBannerWithLsdvdsUnescapedAmpersand) {
  std::string xml =
      std::string(kBanner) +
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lsdvd>\n"
      "  <device>d</device><title>A &amp; B</title>\n"
      "  <track><ix>1</ix><length>4.000</length><vts>2</vts><ttn>3</ttn>\n"
      "    <df>P&S + Letter</df><aspect>16/9</aspect>\n"
      "    <audio><ix>1</ix><langcode>fr</langcode><format>lpcm </format>\n"
      "      <frequency>48000</frequency><channels>6</channels><ap_mode>0</ap_mode>\n"
      "      <streamid>0xa1</streamid></audio>\n"
      "    <chapter><ix>1</ix><length>1.5</length><startcell>1</startcell></chapter>\n"
      "    <chapter><ix>2</ix><length>2.500</length><startcell>3</startcell></chapter>\n"
      "    <cell><ix>1</ix><length>0.040</length></cell>\n"
      "  </track>\n"
      "  <track><ix>2</ix><length>0.000</length><vts>1</vts><ttn>1</ttn></track>\n"
      "  <longest_track>1</longest_track>\n</lsdvd>\n";
  LsdvdResult r = test::read_lsdvd_xml(xml);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.disc.title, "A & B");
  ASSERT_EQ(r.disc.titles.size(), 2u);
  const test::LsdvdTitle& t = r.disc.titles[0];
  // Lengths are written in seconds and kept in whole milliseconds: 4.000 becomes 4000, 1.5 becomes
  // 1500 and 0.040 becomes 40, however many decimals are given.
  EXPECT_EQ(t.length_ms, 4000);
  EXPECT_EQ(t.title_set, 2);
  EXPECT_EQ(t.title_in_set, 3);
  EXPECT_EQ(t.df, "P&S + Letter");
  ASSERT_EQ(t.audio.size(), 1u);
  // The element holds "lpcm " with a blank at its end, which the reader drops.
  EXPECT_EQ(t.audio[0].format, "lpcm");
  EXPECT_EQ(t.audio[0].channels, 6);
  EXPECT_EQ(t.audio[0].stream_id, 0xa1);
  ASSERT_EQ(t.chapters.size(), 2u);
  EXPECT_EQ(t.chapters[0].length_ms, 1500);
  EXPECT_EQ(t.chapters[1].start_cell, 3);
  ASSERT_EQ(t.cells.size(), 1u);
  EXPECT_EQ(t.cells[0].length_ms, 40);
  EXPECT_TRUE(r.disc.titles[1].audio.empty());
  // The set comes from vts and not from the track's position: track 1 lies in set 2 and track 2 in
  // set 1.
  EXPECT_EQ(r.disc.titles[1].title_set, 1);
}

TEST(LsdvdReader, BrokenOutputSaysWhere) {
  struct Case {
    const char* name;
    std::string text;
    std::string error_part;
  };
  const std::string head = "<?xml version=\"1.0\"?>\n";
  // The cases run from text with no XML at all, through broken markup, to well-formed XML with a
  // bad value. For the bad values the message must name the element with its parent and quote the
  // text as found.
  const Case cases[] = {
      {"banner only", kBanner, "no XML declaration"},
      {"cut inside a tag", head + "<lsdvd><track><ix>1</ix><len", "cut off"},
      {"cut before the end", head + "<lsdvd><track><ix>1</ix>", "<track> is not closed"},
      {"wrong closing tag", head + "<lsdvd><track><ix>1</cell></track></lsdvd>",
       "</cell> closes <ix>"},
      {"no lsdvd element", head + "<other/>", "no <lsdvd>"},
      {"length not a number", head + "<lsdvd><track><ix>1</ix><length>six</length></track></lsdvd>",
       "<track><length> is not a number: \"six\""},
      {"stream id not hex",
       head + "<lsdvd><track><ix>1</ix><subp><ix>1</ix><streamid>0xzz</streamid></subp>"
              "</track></lsdvd>",
       "<subp><streamid> is not a number: \"0xzz\""},
  };
  for (const Case& c : cases) {
    LsdvdResult r = test::read_lsdvd_xml(c.text);
    // Looks for a part of the message only, so the reader may add more around it, such as a
    // position.
    EXPECT_NE(r.error.find(c.error_part), std::string::npos) << c.name << ": " << r.error;
  }
}

TEST(LsdvdReader, DifferenceNamesTheFirstFieldThatDiffers) {
  if (!have_tool("lsdvd")) GTEST_SKIP() << "lsdvd is not installed (tools/bootstrap installs it)";
  test::BuiltDisc sample = test::built_disc("");
  LsdvdResult original = test::run_lsdvd(sample.dir);
  ASSERT_EQ(original.error, "");
  // A copy read from elsewhere is the same disc.
  test::TempDir dir;
  // Without the recursive option this copies the files directly inside VIDEO_TS but no
  // subdirectories, which is enough for a flat directory.
  std::filesystem::copy(sample.video_ts(), dir.file("VIDEO_TS"));
  LsdvdResult copy = test::run_lsdvd(dir.path());
  ASSERT_EQ(copy.error, "");
  // The device differs between the two runs, yet the next line expects no difference: the
  // comparison must leave that field out, or no copy could ever equal its source.
  EXPECT_NE(copy.disc.device, original.disc.device);
  EXPECT_EQ(test::lsdvd_difference(original.disc, copy.disc), "");

  struct Case {
    const char* name;
    void (*change)(test::LsdvdDisc&);
    const char* difference;
  };
  // Indices here count from 0 and the messages from 1, so palette[3] is reported as colour 4.
  // Stream ids appear in decimal: 0xc1 is 193 and 0xc0 is 192. The left value is the original's,
  // the right one the changed disc's.
  const Case cases[] = {
      {"chapter length", [](test::LsdvdDisc& d) { d.titles[0].chapters[1].length_ms = 2040; },
       "title 1 chapter 2 length_ms: 2000 against 2040"},
      {"palette", [](test::LsdvdDisc& d) { d.titles[0].palette[3] = "000000"; },
       "title 1 palette colour 4: \"108080\" against \"000000\""},
      {"audio id", [](test::LsdvdDisc& d) { d.titles[0].audio[1].stream_id = 0xc0; },
       "title 1 audio 2 stream_id: 193 against 192"},
      {"cell dropped", [](test::LsdvdDisc& d) { d.titles[0].cells.pop_back(); },
       "title 1 cell count: 3 against 2"},
      {"provider", [](test::LsdvdDisc& d) { d.provider_id.clear(); },
       "provider_id: \"DVDAuthor 0.7.2\" against \"\""},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one change cannot hide or add to the next.
    test::LsdvdDisc changed = original.disc;
    c.change(changed);
    EXPECT_EQ(test::lsdvd_difference(original.disc, changed), c.difference) << c.name;
  }

  test::BuiltDisc sets = test::built_disc("--sets");
  ASSERT_EQ(sets.error, "");
  // With 1 title against 4, the count itself must be reported, not a field of some title.
  EXPECT_EQ(test::lsdvd_difference(original.disc, test::run_lsdvd(sets.dir).disc),
            "title count: 1 against 4");
}

TEST(LsdvdReader, NoDiscIsAnError) {
  if (!have_tool("lsdvd")) GTEST_SKIP() << "lsdvd is not installed (tools/bootstrap installs it)";
  test::TempDir dir;
  LsdvdResult r = test::run_lsdvd(dir.path());
  // Any error text will do, as long as an empty directory is not taken for a disc without titles.
  EXPECT_NE(r.error, "");
  EXPECT_TRUE(r.disc.titles.empty());
}

}  // namespace
}  // namespace quillon

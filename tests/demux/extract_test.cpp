// The Extract command and the four extractions over small files of packs.
#include "demux/extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/extract_command.h"
#include "app/file_commands.h"
#include "demux/demux_fixture.h"
#include "support/scripted_shell.h"
#include "support/session_fixture.h"

namespace quillon::test {
namespace {

class ExtractTest : public ::testing::Test {
 protected:
  Session& s() { return ts.session(); }
  ScriptedShell& shell() { return ts.shell; }
  std::string out(const std::string& name) { return ts.dir.file("out/" + name); }
  void SetUp() override { ::mkdir(ts.dir.file("out").c_str(), 0755); }
  void open(const std::vector<Record>& records) {
    input = ts.dir.file("in.VOB");
    write_records(input, records);
    open_path(s(), input, false);
    ASSERT_TRUE(ts.file().is_open());
  }
  void answer(const std::string& name) { shell().answer_file(out(name)); }
  std::vector<std::string> dialog_names() {
    std::vector<std::string> v;
    for (const auto& d : shell().dialogs) v.push_back(d.file_name);
    return v;
  }
  bool has_line(const std::string& text) {
    for (const auto& l : ts.lines())
      if (l == text) return true;
    return false;
  }
  TestSession ts;
  std::string input;
};

ByteVec concat(std::initializer_list<ByteVec> parts) {
  ByteVec v;
  for (const ByteVec& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// The first n bytes of a sub-picture unit whose SUP_SZ says size.
ByteVec unit_start(std::size_t size, std::size_t n, std::uint8_t seed) {
  ByteVec v = pattern(n, seed);
  v[0] = static_cast<std::uint8_t>(size >> 8);
  v[1] = static_cast<std::uint8_t>(size);
  return v;
}
ByteVec unit(std::size_t size, std::uint8_t seed) {
  return unit_start(size, size, seed);
}

// --- The command and its selection ----------------------------------------------

class RecordingShell : public ScriptedShell {
 public:
  bool choose(const std::string& title, const std::vector<std::string>& labels,
              std::vector<bool>& checked) override {
    seen_labels = labels;
    seen_checked.push_back(checked);
    return ScriptedShell::choose(title, labels, checked);
  }
  std::vector<std::string> seen_labels;
  std::vector<std::vector<bool>> seen_checked;
};

TEST(ExtractCommand, DialogOffersSixUncheckedBoxesEveryTime) {
  RecordingShell shell;
  TempDir dir;
  Session s(shell, SessionConfig{dir.file("settings.ini"), dir.path()});
  // With no file open there is nothing to extract from: a remark, no dialog.
  extract_command(s);
  EXPECT_TRUE(shell.choice_titles.empty());
  ASSERT_EQ(shell.status_lines.size(), 1u);
  EXPECT_NE(shell.status_lines[0].find("open a .VOB file"), std::string::npos);
  write_records(dir.file("in.VOB"), {video_pack(pattern(100, 1))});
  open_path(s, dir.file("in.VOB"), false);
  shell.answer_choices(std::vector<bool>{false, false, false, false, false});
  extract_command(s);
  shell.answer_choices(std::nullopt);
  extract_command(s);
  ASSERT_EQ(shell.choice_titles.size(), 2u);
  EXPECT_EQ(shell.choice_titles[0], "Select what to extract (demux)");
  EXPECT_EQ(shell.seen_labels,
            (std::vector<std::string>{"Audio to *.M2A, *.MPA, *.AC3 or *.WAV",
                                      "Video to *.M2V or *.MPV", "MPEG Stills", "Sub-Pictures",
                                      "Disassemble *.IFO file to *.INI file",
                                      "Annotate the *.INI file: comments in words beside the "
                                      "coded values"}));
  for (const auto& c : shell.seen_checked) EXPECT_EQ(c, std::vector<bool>(6, false));
}

TEST_F(ExtractTest, CancelOrNothingCheckedRunsNothing) {
  open({video_pack(pattern(100, 1)), ac3_pack(0x80, pattern(100, 2))});
  std::vector<std::string> before = ts.lines();
  shell().answer_choices(std::nullopt);  // Cancel, though boxes may have been ticked
  extract_command(s());
  shell().answer_choices(std::vector<bool>{false, false, false, false, false});
  extract_command(s());
  EXPECT_TRUE(shell().dialogs.empty());
  EXPECT_TRUE(shell().messages.empty());
  EXPECT_EQ(ts.lines(), before);
  EXPECT_FALSE(s().demux.choices.audio);
}

// A ticked Disassemble goes with the streams: Cancel at the folder, or No to
// the plan, writes nothing at all, though a list file name is offered next.
TEST_F(ExtractTest, CancelAtTheFolderOrThePlanDisassemblesNothing) {
  for (bool folder_given : {false, true}) {
    SCOPED_TRACE(folder_given);
    open_path(s(), sample_path("VTS_01_0.IFO"), false);
    ASSERT_TRUE(ts.file().is_open());
    shell().answer_choices(std::vector<bool>{true, false, false, false, true});
    if (folder_given) {
      shell().answer_file(out(""));
      shell().answer(Answer::no);
    } else {
      shell().answer_file(std::nullopt);
    }
    shell().answer_file(out("VTS_01_0.INI"));  // for a Save As that must not come
    extract_command(s());
    EXPECT_FALSE(file_exists(out("VTS_01_0.INI")));
    EXPECT_EQ(shell().dialogs.size(), 1u);
    shell().files.clear();
    shell().dialogs.clear();
  }
}

TEST_F(ExtractTest, OneFolderThePlannedNamesThenOneRun) {
  open({nav_pack(), video_pack(pattern(200, 1)), ac3_pack(0x80, pattern(100, 2)),
        spu_pack(0x20, unit(60, 3), true)});
  write_bytes(out("video.M2V"), pattern(10, 9));
  shell().answer_choices(std::vector<bool>{true, true, true, true, false});
  shell().answer_file(out(""));  // the folder
  shell().answer(Answer::yes);   // the plan
  extract_command(s());
  // One folder question, proposed in the input's folder; no Save As dialog.
  ASSERT_EQ(shell().dialogs.size(), 1u);
  EXPECT_EQ(shell().dialogs[0].initial_dir, ts.dir.path());
  // One question before any work, naming every kind in the fixed order and the file it replaces.
  ASSERT_EQ(shell().messages.size(), 1u);
  const Message& plan = shell().messages[0];
  EXPECT_EQ(plan.type, MessageType::yes_no);
  EXPECT_EQ(plan.caption, "Extract");
  const std::size_t a = plan.text.find("audioNN.AC3"), v = plan.text.find("video.M2V"),
                    st = plan.text.find("stillsNNNN.m2v"), u = plan.text.find("subpictureSSNNNN");
  ASSERT_NE(u, std::string::npos) << plan.text;
  EXPECT_TRUE(a < v && v < st && st < u) << plan.text;
  EXPECT_NE(plan.text.find("1 file(s) there may be replaced: video.M2V"), std::string::npos)
      << plan.text;
  // Then one progress over the one scan of the four records, reaching its end.
  ASSERT_EQ(shell().progress_titles.size(), 1u);
  EXPECT_EQ(shell().progress_totals[0], 4u);
  EXPECT_EQ(shell().last_progress, 4u);
  EXPECT_TRUE(same_bytes(pattern(100, 2), read_bytes(out("audio00.AC3"))));
  EXPECT_TRUE(same_bytes(pattern(200, 1), read_bytes(out("video.M2V"))));
  EXPECT_TRUE(same_bytes(pattern(200, 1), read_bytes(out("stills0001.m2v"))));
  EXPECT_TRUE(same_bytes(unit(60, 3), read_bytes(out("subpicture000001.SUP"))));
  EXPECT_EQ(shell().cursor(), Cursor::normal);
  // Success is said, with what and where; the first file named is the first the
  // one scan began (the video comes before the audio in this input).
  ASSERT_FALSE(shell().status_lines.empty());
  EXPECT_EQ(shell().status_lines.back(),
            "Extract wrote 4 files (video.M2V, ...), 560 bytes, into " + ts.dir.file("out"));
}

TEST_F(ExtractTest, NoToThePlanOrCancelInTheFolderWritesNothing) {
  open({video_pack(pattern(200, 1))});
  for (bool cancel_folder : {true, false}) {
    SCOPED_TRACE(cancel_folder);
    shell().messages.clear();
    shell().answer_choices(std::vector<bool>{false, true, false, false, false});
    if (cancel_folder) {
      shell().answer_file(std::nullopt);
    } else {
      shell().answer_file(out(""));
      shell().answer(Answer::no);
    }
    extract_command(s());
    EXPECT_EQ(shell().messages.size(), cancel_folder ? 0u : 1u);
    EXPECT_TRUE(shell().progress_titles.empty());
    EXPECT_FALSE(file_exists(out("video.M2V")));
  }
}

TEST_F(ExtractTest, CancelStopsTheRunAndLaterKinds) {
  std::vector<Record> records;
  for (int i = 0; i < 600; ++i) records.push_back(ac3_pack(0x80, pattern(100, 2)));
  records.push_back(video_pack(pattern(200, 1)));
  open(records);
  shell().answer_choices(std::vector<bool>{true, true, false, false, false});
  shell().answer_file(out(""));
  shell().answer(Answer::yes);
  shell().cancel_after_steps = 1;
  extract_command(s());
  EXPECT_TRUE(s().demux.stopped);
  // The audio file is kept as far as it was written and named partial; the video never began.
  EXPECT_FALSE(file_exists(out("video.M2V")));
  EXPECT_FALSE(file_exists(out("audio00.AC3"))) << "a part never has a finished file's name";
  EXPECT_TRUE(file_exists(out("audio00.AC3.partial")));
  bool partial_named = false;
  for (const auto& m : shell().messages)
    partial_named =
        partial_named || m.text.find("Partial: " + out("audio00.AC3.partial")) != std::string::npos;
  EXPECT_TRUE(partial_named);
  EXPECT_EQ(shell().status_lines.back().rfind("Extract stopped; wrote audio00", 0), 0u)
      << shell().status_lines.back();
}

TEST_F(ExtractTest, ChosenExtractionsShareOneScan) {
  // The dialogs come as each kind is first met; two extractions that want the
  // same record ask in the order of the command (video before stills).
  open({nav_pack(), video_pack(pattern(200, 1)), ac3_pack(0x80, pattern(100, 2)),
        spu_pack(0x20, unit(60, 3), true), video_pack(pattern(50, 4))});
  answer("v.M2V");
  answer("s.M2V");
  answer("a.AC3");
  answer("u.SUP");
  extract_streams(
      s(), ExtractChoices{.audio = true, .video = true, .stills = true, .subpictures = true});
  ASSERT_EQ(shell().dialogs.size(), 4u);
  EXPECT_EQ(shell().dialogs[0].filter, "MPEG Video(*.M2V)|*.M2V|");
  EXPECT_EQ(shell().dialogs[1].filter, "MPEG Video(*.M2V)|*.M2V|");
  EXPECT_EQ(shell().dialogs[2].filter, "AC3 Audio (*.AC3)|*.AC3|");
  EXPECT_EQ(shell().dialogs[3].filter, "SubPicture(*.SUP)|*.SUP|");
  ByteVec video = concat({pattern(200, 1), pattern(50, 4)});
  EXPECT_TRUE(same_bytes(pattern(100, 2), read_bytes(out("a.AC3"))));
  EXPECT_TRUE(same_bytes(video, read_bytes(out("v.M2V"))));
  EXPECT_TRUE(same_bytes(video, read_bytes(out("s0001.m2v"))));
  EXPECT_TRUE(same_bytes(unit(60, 3), read_bytes(out("u000001.SUP"))));
  for (const auto& m : shell().messages) ADD_FAILURE() << m.caption << ": " << m.text;
  EXPECT_TRUE(ts.lines().empty());
  EXPECT_EQ(shell().cursor(), Cursor::normal);
  // One scan: the input is read once, its progress counted once.
  EXPECT_EQ(shell().progress_titles,
            std::vector<std::string>{"Extracting audio, video, MPEG stills, sub-pictures"});
}

TEST_F(ExtractTest, BadRecordStopsEveryExtractionWithOneReport) {
  open({video_pack(pattern(150, 1)), ac3_pack(0x80, pattern(100, 2)), illegal_pack(),
        video_pack(pattern(150, 4))});
  extract_into_folder(s(), ExtractChoices{.audio = true, .video = true}, out(""));
  EXPECT_TRUE(same_bytes(pattern(100, 2), read_bytes(out("audio00.AC3.partial"))));
  // The video extraction stops at the same record with what came before it.
  EXPECT_TRUE(same_bytes(pattern(150, 1), read_bytes(out("video.M2V.partial"))));
  // One scan, one report.
  std::size_t reports = 0;
  for (const auto& l : ts.lines())
    reports += l == "Illegal sector type, aborting extract operation!";
  EXPECT_EQ(reports, 1u);
  EXPECT_TRUE(s().demux.illegal_record_reported);
}

TEST_F(ExtractTest, ACancelledDialogStopsOnlyItsOwnExtraction) {
  open({ac3_pack(0x80, pattern(100, 2)), video_pack(pattern(150, 1)),
        ac3_pack(0x80, pattern(100, 3)), video_pack(pattern(150, 4))});
  shell().answer_file(std::nullopt);  // the audio dialog
  answer("v.M2V");
  extract_streams(s(), ExtractChoices{.audio = true, .video = true});
  EXPECT_FALSE(file_exists(out("audio00.AC3")));
  EXPECT_TRUE(same_bytes(concat({pattern(150, 1), pattern(150, 4)}), read_bytes(out("v.M2V"))));
}

TEST_F(ExtractTest, AudioAsksForEachStreamInOrderOfFirstRecord) {
  open({nav_pack(), ac3_pack(0x80, pattern(100, 1)), video_pack(pattern(100, 9)),
        lpcm_pack(0xA2, 0x01, pattern(64, 2)), ac3_pack(0x81, pattern(80, 3)),
        mpeg_audio_pack(0xC3, pattern(90, 4)), ac3_pack(0x80, pattern(50, 5))});
  for (const char* n : {"a0.AC3", "a2.WAV", "a1.AC3", "a3.MPA"}) answer(n);
  extract_audio(s());
  EXPECT_EQ(dialog_names(),
            (std::vector<std::string>{"audio00.AC3", "audio02.WAV", "audio01.AC3", "audio03.MPA"}));
  ASSERT_EQ(shell().dialogs.size(), 4u);
  EXPECT_EQ(shell().dialogs[1].filter, "PCM Audio (*.WAV)|*.WAV|");
  EXPECT_EQ(shell().dialogs[3].filter, "MPEG Audio (*.MPA)|*.MPA|");
  EXPECT_TRUE(has_flags(shell().dialogs[0].flags, FileDialogFlag::hide_read_only));
  EXPECT_TRUE(same_bytes(concat({pattern(100, 1), pattern(50, 5)}), read_bytes(out("a0.AC3"))));
  EXPECT_TRUE(same_bytes(pattern(80, 3), read_bytes(out("a1.AC3"))));
  EXPECT_TRUE(same_bytes(pattern(90, 4), read_bytes(out("a3.MPA"))));
  EXPECT_TRUE(ts.lines().empty());
  EXPECT_TRUE(shell().messages.empty());
}

TEST_F(ExtractTest, SameStreamNumberOfTwoKindsGoesToTwoFiles) {
  ByteVec pcm = pattern(40, 7);
  open({ac3_pack(0x80, pattern(100, 1)), mpeg_audio_pack(0xC0, pattern(90, 2)),
        lpcm_pack(0xA0, 0x01, pcm), ac3_pack(0x80, pattern(30, 3)),
        mpeg_audio_pack(0xC0, pattern(20, 4))});
  for (const char* n : {"x.AC3", "x.MPA", "x.WAV"}) answer(n);
  extract_audio(s());
  EXPECT_EQ(dialog_names(),
            (std::vector<std::string>{"audio00.AC3", "audio00.MPA", "audio00.WAV"}));
  EXPECT_TRUE(same_bytes(concat({pattern(100, 1), pattern(30, 3)}), read_bytes(out("x.AC3"))));
  EXPECT_TRUE(same_bytes(concat({pattern(90, 2), pattern(20, 4)}), read_bytes(out("x.MPA"))));
  ByteVec wav = read_bytes(out("x.WAV"));
  ASSERT_EQ(wav.size(), 44u + pcm.size());
  ByteVec swapped = pcm;
  for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  EXPECT_TRUE(same_bytes(swapped, ByteVec(wav.begin() + 44, wav.end())));
}

TEST_F(ExtractTest, WavHeaderOfEachFormat) {
  struct Case {
    std::uint8_t format_byte;
    std::uint16_t channels, bits, align;
    std::uint32_t rate;
    std::size_t data_bytes;  // of the 120 LPCM bytes given
  };
  const Case cases[] = {
      {0x01, 2, 16, 4, 48000, 120},
      {0x81, 2, 24, 6, 48000, 120},  // 10 groups of 12 bytes, each 12 WAV bytes
      {0x41, 2, 20, 6, 48000, 144},  // 12 groups of 10 bytes, each 12 WAV bytes
      {0x15, 6, 16, 12, 96000, 120},
  };
  for (const Case& c : cases) {
    TestSession t;
    std::string in = t.dir.file("in.VOB");
    write_records(in, {lpcm_pack(0xA0, c.format_byte, pattern(120, 1))});
    open_path(t.session(), in, false);
    t.shell.answer_file(t.dir.file("a.WAV"));
    extract_audio(t.session());
    ByteVec w = read_bytes(t.dir.file("a.WAV"));
    ASSERT_EQ(w.size(), 44 + c.data_bytes) << int(c.format_byte);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
    EXPECT_EQ(le32(w, 4), c.data_bytes + 36);
    EXPECT_EQ(le32(w, 16), 16u);
    EXPECT_EQ(le16(w, 20), 1);
    EXPECT_EQ(le16(w, 22), c.channels);
    EXPECT_EQ(le32(w, 24), c.rate);
    EXPECT_EQ(le32(w, 28), c.rate * c.align);
    EXPECT_EQ(le16(w, 32), c.align);
    EXPECT_EQ(le16(w, 34), c.bits);
    EXPECT_EQ(le32(w, 40), c.data_bytes);
  }
}

TEST_F(ExtractTest, AudioPassesOverEverythingElse) {
  Record sdds = PackBuilder().pes(0xBD).pts(9).substream(0x90).payload({1, 2}).build();
  open({nav_pack(), video_pack(pattern(10, 1)), padding_pack(), sdds,
        spu_pack(0x20, pattern(10, 2), true), ac3_pack(0x80, pattern(70, 3)), padding_pack()});
  answer("a.AC3");
  extract_audio(s());
  EXPECT_EQ(shell().dialogs.size(), 1u);
  EXPECT_TRUE(same_bytes(pattern(70, 3), read_bytes(out("a.AC3"))));
  EXPECT_TRUE(ts.lines().empty());
}

TEST_F(ExtractTest, DtsGoesToItsOwnFileLikeAc3) {
  // DTS carries the same 4-byte private header as AC-3: id, frame count, pointer.
  auto dts_pack = [](std::uint8_t sub, const ByteVec& es) {
    ByteVec p = {0x01, 0x00, 0x01};
    p.insert(p.end(), es.begin(), es.end());
    return sized_pack(PackBuilder().pes(0xBD).pts(9).substream(sub), p, true);
  };
  open({dts_pack(0x88, pattern(300, 1)), ac3_pack(0x80, pattern(70, 3)),
        dts_pack(0x89, pattern(200, 4)), dts_pack(0x88, pattern(100, 2))});
  answer("d0.DTS");
  answer("a.AC3");
  answer("d1.DTS");
  extract_audio(s());
  EXPECT_EQ(dialog_names(),
            (std::vector<std::string>{"audio00.DTS", "audio00.AC3", "audio01.DTS"}));
  EXPECT_EQ(shell().dialogs[0].filter, "DTS Audio (*.DTS)|*.DTS|");
  EXPECT_TRUE(same_bytes(concat({pattern(300, 1), pattern(100, 2)}), read_bytes(out("d0.DTS"))));
  EXPECT_TRUE(same_bytes(pattern(200, 4), read_bytes(out("d1.DTS"))));
  EXPECT_TRUE(same_bytes(pattern(70, 3), read_bytes(out("a.AC3"))));
}

TEST_F(ExtractTest, CancelledSecondDialogEndsTheRunWithTheFirstFileComplete) {
  open({ac3_pack(0x80, pattern(100, 1)), lpcm_pack(0xA1, 0x01, pattern(60, 2)),
        ac3_pack(0x80, pattern(40, 3)), ac3_pack(0x82, pattern(30, 4))});
  answer("a0.AC3");
  shell().answer_file(std::nullopt);
  extract_audio(s());
  EXPECT_EQ(dialog_names(), (std::vector<std::string>{"audio00.AC3", "audio01.WAV"}));
  // A cancel leaves what was written, and says which files are partial.
  EXPECT_TRUE(same_bytes(pattern(100, 1), read_bytes(out("a0.AC3.partial"))));
  ASSERT_EQ(shell().messages.size(), 1u);
  EXPECT_EQ(shell().messages[0].text,
            "The extraction stopped before the end of the input. Partial: " +
                out("a0.AC3.partial") + ".");
  EXPECT_EQ(shell().cursor(), Cursor::normal);
}

TEST_F(ExtractTest, IllegalRecordReportAndFinalWavSizes) {
  std::vector<Record> recs = {lpcm_pack(0xA0, 0x01, pattern(100, 1)),
                              lpcm_pack(0xA0, 0x01, pattern(100, 2))};
  for (int i = 0; i < 3; ++i) recs.push_back(ac3_pack(0x80, pattern(10, 3)));
  recs.push_back(illegal_pack());  // record 5
  recs.push_back(lpcm_pack(0xA0, 0x01, pattern(100, 4)));
  open(recs);
  answer("p.WAV");
  answer("a.AC3");
  extract_audio(s());
  const auto& l = ts.lines();
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[0], "Illegal sector type, aborting extract operation!");
  EXPECT_EQ(l[1], "Error at: offset 10240 sector number 5");
  EXPECT_EQ(l[2], "Sector type found by get_sector_type: 00 0");
  EXPECT_EQ(l[3], "Sector data:");
  EXPECT_EQ(l[4], "Hex display of record 5 at file address 10240");
  EXPECT_EQ(l.size(), 4u + 130u);
  EXPECT_EQ(l[6].substr(0, 8 + 12), "0000 -> 00 00 01 BA ");
  EXPECT_EQ(ts.file().current_record, 5u);
  // The WAV written so far carries its true sizes; the record after the bad one is not read.
  ByteVec w = read_bytes(out("p.WAV.partial"));
  ASSERT_EQ(w.size(), 44u + 200u);
  EXPECT_EQ(le32(w, 4), 236u);
  EXPECT_EQ(le32(w, 40), 200u);
  EXPECT_EQ(read_bytes(out("a.AC3.partial")).size(), 30u);
  EXPECT_TRUE(s().demux.illegal_record_reported);
}

TEST_F(ExtractTest, FailedCreationShowsTheMessageAndFinishesTheOpenFiles) {
  open({lpcm_pack(0xA0, 0x01, pattern(100, 1)), ac3_pack(0x80, pattern(10, 2)),
        lpcm_pack(0xA0, 0x01, pattern(100, 3))});
  answer("p.WAV");
  std::string bad = ts.dir.file("missing/dir/a.AC3");
  shell().answer_file(bad);
  extract_audio(s());
  ASSERT_EQ(shell().messages.size(), 2u);
  EXPECT_EQ(shell().messages[0].text, "Can not create " + bad + ": can not write in directory " +
                                          ts.dir.file("missing/dir") +
                                          ": No such file or directory");
  EXPECT_EQ(shell().messages[0].caption, "File system error!");
  EXPECT_EQ(
      shell().messages[1].text,
      "The extraction stopped before the end of the input. Partial: " + out("p.WAV.partial") + ".");
  EXPECT_EQ(shell().cursor(), Cursor::normal);
  ByteVec w = read_bytes(out("p.WAV.partial"));
  ASSERT_EQ(w.size(), 144u);
  EXPECT_EQ(le32(w, 40), 100u);
  EXPECT_TRUE(s().demux.file_error_reported);
}

TEST_F(ExtractTest, PathsThatCannotBeCreated) {
  open({video_pack(pattern(100, 1))});
  ::mkdir(out("adir").c_str(), 0755);
  const std::pair<std::string, std::string> cases[] = {
      {out("adir"), "it is a directory"},
      {out("no/such/dir/v.M2V"),
       "can not write in directory " + out("no/such/dir") + ": No such file or directory"},
      {"", "no file name"},
  };
  for (const auto& [bad, why] : cases) {
    shell().messages.clear();
    shell().answer_file(bad);
    extract_video(s());
    ASSERT_EQ(shell().messages.size(), 1u) << bad;
    EXPECT_EQ(shell().messages[0].text, "Can not create " + bad + ": " + why);
    EXPECT_EQ(shell().cursor(), Cursor::normal);
  }
  EXPECT_TRUE(is_directory(out("adir")));
}

TEST_F(ExtractTest, CancelledProgressClosesWithWhatWasWritten) {
  std::vector<Record> recs;
  for (int i = 0; i < 700; ++i) recs.push_back(lpcm_pack(0xA0, 0x01, pattern(100, 1)));
  open(recs);
  answer("p.WAV");
  shell().cancel_after_steps = 1;  // at the first report, after 256 records
  extract_audio(s());
  ByteVec w = read_bytes(out("p.WAV.partial"));
  ASSERT_EQ(w.size(), 44u + 256u * 100u);
  EXPECT_EQ(le32(w, 4), 256u * 100u + 36u);
  EXPECT_EQ(le32(w, 40), 256u * 100u);
  EXPECT_EQ(shell().progress_steps, 1u);
}

TEST_F(ExtractTest, ProgressReachesTheRecordCount) {
  class CountingShell : public ScriptedShell {
   public:
    void progress_begin(const std::string&, std::uint64_t t) override { total = t; }
    bool progress_step(std::uint64_t done) override {
      last = done;
      return ScriptedShell::progress_step(done);
    }
    std::uint64_t total = 0, last = 0;
  } shell;
  TempDir dir;
  Session ses(shell, SessionConfig{dir.file("s.ini"), dir.path()});
  std::vector<Record> recs(600, ac3_pack(0x80, pattern(10, 1)));
  write_records(dir.file("in.VOB"), recs);
  open_path(ses, dir.file("in.VOB"), false);
  shell.answer_file(dir.file("a.AC3"));
  extract_audio(ses);
  EXPECT_EQ(shell.total, 600u);
  EXPECT_EQ(shell.last, 600u);
  EXPECT_EQ(shell.progress_steps, 3u);  // at 256, 512 and the end
}

TEST_F(ExtractTest, NoFileOfTheRunIsWrittenTwiceAndTheInputIsNeverAnOutput) {
  open({ac3_pack(0x80, pattern(100, 1)), ac3_pack(0x81, pattern(50, 2))});
  answer("same.AC3");
  answer("same.AC3");
  extract_audio(s());
  ASSERT_EQ(shell().messages.size(), 2u);
  EXPECT_EQ(shell().messages[0].text,
            "Can not create " + out("same.AC3") + ": this extraction has written it already");
  EXPECT_TRUE(same_bytes(pattern(100, 1), read_bytes(out("same.AC3.partial"))));

  ByteVec before = read_bytes(input);
  shell().messages.clear();
  shell().answer_file(input);
  extract_video(s());  // no video: no dialog
  shell().answer_file(input);
  extract_audio(s());
  ASSERT_EQ(shell().messages.size(), 1u);
  EXPECT_EQ(shell().messages[0].text, "Can not create " + input + ": it is the input file");
  EXPECT_EQ(read_bytes(input), before);
}

TEST_F(ExtractTest, ExistingFileReplacedOnlyWhenAllowed) {
  // The kept file's stream is skipped; the other streams are extracted whole.
  open({ac3_pack(0x80, pattern(100, 1)), mpeg_audio_pack(0xC1, pattern(80, 2)),
        ac3_pack(0x80, pattern(100, 3)), mpeg_audio_pack(0xC1, pattern(80, 4))});
  write_text(out("a.AC3"), "old contents");
  s().demux.keep_existing_files = true;
  answer("a.AC3");
  answer("m.MPA");
  extract_audio(s());
  ASSERT_EQ(shell().messages.size(), 1u);
  EXPECT_EQ(shell().messages[0].text,
            out("a.AC3") + " exists and is kept; that stream is not extracted");
  EXPECT_EQ(read_text(out("a.AC3")), "old contents");
  EXPECT_TRUE(same_bytes(concat({pattern(80, 2), pattern(80, 4)}), read_bytes(out("m.MPA"))));
  EXPECT_TRUE(s().demux.existing_file_kept);
  EXPECT_FALSE(s().demux.file_error_reported);

  // The window's Save As dialog has asked about replacing; then the new file replaces it.
  s().demux.keep_existing_files = false;
  s().demux.start_run();
  answer("a.AC3");
  answer("m.MPA");
  extract_audio(s());
  EXPECT_TRUE(same_bytes(concat({pattern(100, 1), pattern(100, 3)}), read_bytes(out("a.AC3"))));
}

// --- Video -------------------------------------------------------------------------

TEST_F(ExtractTest, VideoGathersEveryVideoPayloadAfterOneDialog) {
  open({nav_pack(), video_pack(pattern(500, 1)), ac3_pack(0x80, pattern(10, 2)), padding_pack(),
        spu_pack(0x20, pattern(10, 3), true), video_pack(pattern(700, 4), false), nav_pack(),
        video_pack(pattern(2000 - 33, 5))});
  answer("v.M2V");
  extract_video(s());
  ASSERT_EQ(shell().dialogs.size(), 1u);
  EXPECT_EQ(shell().dialogs[0].file_name, "");
  EXPECT_EQ(shell().dialogs[0].filter, "MPEG Video(*.M2V)|*.M2V|");
  EXPECT_TRUE(same_bytes(concat({pattern(500, 1), pattern(700, 4), pattern(2000 - 33, 5)}),
                         read_bytes(out("v.M2V"))));
  EXPECT_TRUE(ts.lines().empty());
  EXPECT_EQ(shell().cursor(), Cursor::normal);
}

TEST_F(ExtractTest, VideoWithoutVideoOrCancelled) {
  open({nav_pack(), ac3_pack(0x80, pattern(10, 2))});
  extract_video(s());
  EXPECT_EQ(ts.lines(), std::vector<std::string>{"End of file, no video sectors found!"});
  EXPECT_TRUE(shell().dialogs.empty());

  TestSession t;
  write_records(t.dir.file("v.VOB"), {video_pack(pattern(10, 1))});
  open_path(t.session(), t.dir.file("v.VOB"), false);
  t.shell.answer_file(std::nullopt);
  extract_video(t.session());
  EXPECT_EQ(t.shell.dialogs.size(), 1u);
  EXPECT_TRUE(t.lines().empty());
}

TEST_F(ExtractTest, IllegalRecordBeforeVideoAsksNothing) {
  open({nav_pack(), illegal_pack(), video_pack(pattern(10, 1))});
  extract_video(s());
  EXPECT_TRUE(shell().dialogs.empty());
  ASSERT_GE(ts.lines().size(), 2u);
  EXPECT_EQ(ts.lines()[1], "Error at: offset 2048 sector number 1");
}

TEST_F(ExtractTest, PartialLastRecordGivesOnlyTheBytesThatExist) {
  Record v = video_pack(pattern(1900, 1));
  std::vector<std::uint8_t> bytes(v.begin(), v.end());
  Record tail = video_pack(pattern(1900, 2));
  bytes.insert(bytes.end(), tail.begin(), tail.begin() + 600);
  input = ts.dir.file("in.VOB");
  write_bytes(input, bytes);
  open_path(s(), input, false);
  answer("v.M2V");
  extract_video(s());
  ByteVec expected = pattern(1900, 1);
  ByteVec part = pattern(1900, 2);
  expected.insert(expected.end(), part.begin(), part.begin() + (600 - 33));
  EXPECT_TRUE(same_bytes(expected, read_bytes(out("v.M2V"))));
}

// --- Stills --------------------------------------------------------------------------

// A picture header, n bytes, and a sequence end code.
ByteVec still(std::uint8_t seed, std::size_t n) {
  ByteVec v = {0x00, 0x00, 0x01, 0x00, 0x00, 0x08};
  ByteVec body = pattern(n, seed);
  for (auto& b : body)
    if (b == 0xB7) b = 0xB6;  // no accidental end code
  v.insert(v.end(), body.begin(), body.end());
  v.insert(v.end(), {0x00, 0x00, 0x01, 0xB7});
  return v;
}

// A still is a picture: end codes with no picture header before them since
// the last split make no file of their own (a stream full of them made one
// four-byte file per end code).
TEST_F(ExtractTest, StillsSplitOnlyAfterAPicture) {
  ByteVec ends;
  for (int i = 0; i < 400; ++i) ends.insert(ends.end(), {0x00, 0x00, 0x01, 0xB7});
  ByteVec s1 = still(1, 300), s2 = still(2, 300);
  std::vector<Record> recs;
  for (int i = 0; i < 20; ++i) recs.push_back(video_pack(ends));
  recs.push_back(video_pack(concat({s1, ends})));
  recs.push_back(video_pack(s2));
  open(recs);
  answer("st.M2V");
  extract_stills(s());
  ByteVec first;
  for (int i = 0; i < 20; ++i) first.insert(first.end(), ends.begin(), ends.end());
  first.insert(first.end(), s1.begin(), s1.end());
  EXPECT_TRUE(same_bytes(first, read_bytes(out("st0001.m2v"))));
  EXPECT_TRUE(same_bytes(concat({ends, s2}), read_bytes(out("st0002.m2v"))));
  EXPECT_FALSE(file_exists(out("st0003.m2v")));
}

TEST_F(ExtractTest, StillsOneFilePerStillAndNoEmptyLastOne) {
  ByteVec a1 = pattern(1500, 1), a2 = still(2, 300);
  ByteVec b1 = still(3, 800);
  ByteVec c1 = pattern(1500, 4), c2 = pattern(1500, 5), c3 = still(6, 100);
  open({nav_pack(), video_pack(a1), video_pack(a2), nav_pack(), video_pack(b1), nav_pack(),
        video_pack(c1), ac3_pack(0x80, pattern(10, 9)), video_pack(c2), video_pack(c3)});
  answer("menu.M2V");
  extract_stills(s());
  EXPECT_TRUE(same_bytes(concat({a1, a2}), read_bytes(out("menu0001.m2v"))));
  EXPECT_TRUE(same_bytes(b1, read_bytes(out("menu0002.m2v"))));
  EXPECT_TRUE(same_bytes(concat({c1, c2, c3}), read_bytes(out("menu0003.m2v"))));
  EXPECT_FALSE(file_exists(out("menu0004.m2v")));
}

TEST_F(ExtractTest, StillsSplitAtTheByteAfterEachEndCode) {
  // Two stills in one record, one that ends mid-record with the next one
  // starting there, and an end code straddling two records.
  ByteVec s1 = still(1, 200), s2 = still(2, 300), s3 = pattern(400, 3);
  ByteVec s4 = still(4, 500), s5 = pattern(100, 5);
  ByteVec r1 = concat({s1, s2, s3});
  ByteVec r2(s4.begin(), s4.end() - 2);
  ByteVec r3 = concat({ByteVec(s4.end() - 2, s4.end()), s5});
  open({video_pack(r1), nav_pack(), video_pack(r2), video_pack(r3)});
  answer("st.M2V");
  extract_stills(s());
  EXPECT_TRUE(same_bytes(s1, read_bytes(out("st0001.m2v"))));
  EXPECT_TRUE(same_bytes(s2, read_bytes(out("st0002.m2v"))));
  EXPECT_TRUE(same_bytes(concat({s3, s4}), read_bytes(out("st0003.m2v"))));
  EXPECT_TRUE(same_bytes(s5, read_bytes(out("st0004.m2v"))));
  EXPECT_FALSE(file_exists(out("st0005.m2v")));
  EXPECT_TRUE(shell().messages.empty());
}

TEST_F(ExtractTest, StillsWithoutEndCodeOrWithTwoInOneRecord) {
  ByteVec two = concat({still(1, 200), still(2, 200)});
  ByteVec after = pattern(300, 3);
  open({video_pack(two), video_pack(after)});
  answer("clipfile");
  extract_stills(s());
  // The last four characters go whatever they are; every end code splits.
  EXPECT_TRUE(same_bytes(still(1, 200), read_bytes(out("clip0001.m2v"))));
  EXPECT_TRUE(same_bytes(still(2, 200), read_bytes(out("clip0002.m2v"))));
  EXPECT_TRUE(same_bytes(after, read_bytes(out("clip0003.m2v"))));
  EXPECT_FALSE(file_exists(out("clip0004.m2v")));

  TestSession t;
  write_records(t.dir.file("v.VOB"), {video_pack(pattern(400, 1)), video_pack(pattern(400, 2))});
  open_path(t.session(), t.dir.file("v.VOB"), false);
  t.shell.answer_file(t.dir.file("ab"));  // shorter than four characters: kept whole
  extract_stills(t.session());
  EXPECT_TRUE(
      same_bytes(concat({pattern(400, 1), pattern(400, 2)}), read_bytes(t.dir.file("ab0001.m2v"))));
}

// --- Sub-pictures -----------------------------------------------------------------

TEST_F(ExtractTest, SubpictureUnitsSpanningPacks) {
  ByteVec u1a = unit_start(4300, 2000, 1), u1b = pattern(2000, 2), u1c = pattern(300, 3);
  ByteVec u2a = unit_start(1050, 1000, 4), u2b = pattern(50, 5);
  open({nav_pack(), spu_pack(0x20, u1a, true), video_pack(pattern(10, 9)),
        spu_pack(0x20, u1b, false), padding_pack(), spu_pack(0x20, u1c, false),
        spu_pack(0x20, u2a, true), spu_pack(0x20, u2b, false)});
  answer("title.SUP");
  extract_subpictures(s());
  EXPECT_EQ(shell().dialogs.size(), 1u);
  EXPECT_EQ(shell().dialogs[0].file_name, "");
  EXPECT_TRUE(same_bytes(concat({u1a, u1b, u1c}), read_bytes(out("title000001.SUP"))));
  EXPECT_TRUE(same_bytes(concat({u2a, u2b}), read_bytes(out("title000002.SUP"))));
  EXPECT_FALSE(file_exists(out("title000003.SUP")));
  EXPECT_TRUE(ts.lines().empty());
}

TEST_F(ExtractTest, SubpicturesStartingMidUnit) {
  open({spu_pack(0x20, pattern(100, 1), false), spu_pack(0x20, pattern(100, 2), true),
        spu_pack(0x20, pattern(100, 3), false)});
  answer("t.SUP");
  extract_subpictures(s());
  EXPECT_TRUE(same_bytes(pattern(100, 1), read_bytes(out("t000001.SUP"))));
  EXPECT_TRUE(
      same_bytes(concat({pattern(100, 2), pattern(100, 3)}), read_bytes(out("t000002.SUP"))));
}

TEST_F(ExtractTest, InterleavedSubpictureStreamsKeepTheirUnitsApart) {
  open({spu_pack(0x20, pattern(100, 1), true), spu_pack(0x21, pattern(100, 2), true),
        spu_pack(0x20, pattern(100, 3), false), spu_pack(0x21, pattern(100, 4), false),
        spu_pack(0x21, pattern(100, 5), true)});
  answer("t.SUP");
  extract_subpictures(s());
  EXPECT_TRUE(
      same_bytes(concat({pattern(100, 1), pattern(100, 3)}), read_bytes(out("t000001.SUP"))));
  EXPECT_TRUE(
      same_bytes(concat({pattern(100, 2), pattern(100, 4)}), read_bytes(out("t010001.SUP"))));
  EXPECT_TRUE(same_bytes(pattern(100, 5), read_bytes(out("t010002.SUP"))));
}

// --- What rips and muxers hand us ------------------------------------------------

TEST_F(ExtractTest, ZeroRecordsArePassedOverAndCountedOnce) {
  // A rip writes 2048 zero bytes for a sector it could not read.
  open({ac3_pack(0x80, pattern(100, 1)), Record{}, video_pack(pattern(50, 2)), Record{},
        ac3_pack(0x80, pattern(60, 3))});
  answer("a.AC3");
  extract_audio(s());
  EXPECT_TRUE(same_bytes(concat({pattern(100, 1), pattern(60, 3)}), read_bytes(out("a.AC3"))));
  EXPECT_EQ(ts.lines(),
            (std::vector<std::string>{"Passed over 2 records of zero bytes (sectors the copy could "
                                      "not read), the first at record 1"}));
  EXPECT_TRUE(shell().messages.empty());
  EXPECT_FALSE(s().demux.illegal_record_reported);
  answer("v.M2V");
  extract_video(s());
  EXPECT_TRUE(same_bytes(pattern(50, 2), read_bytes(out("v.M2V"))));
}

// 1 to 14 bytes after the last whole record hold no packet (a pack header is
// 14): the end of the file, noted once, and every output is complete. 15 bytes
// are a record again, here an illegal one.
TEST_F(ExtractTest, ATailTooShortForAPackEndsTheFile) {
  for (std::size_t tail : {1u, 10u, 14u, 15u}) {
    SCOPED_TRACE(tail);
    TestSession fresh;
    input = fresh.dir.file("in.VOB");
    write_records(input, {ac3_pack(0x80, pattern(100, 1)), video_pack(pattern(50, 2))});
    std::string bytes = read_text(input);
    Record next = video_pack(pattern(50, 3));
    write_text(input, bytes + std::string(next.begin(), next.begin() + static_cast<long>(tail)));
    open_path(fresh.session(), input, false);
    fresh.shell.messages.clear();  // what Open says of the odd length
    std::string dir = fresh.dir.file("");
    fresh.shell.answer_file(dir + "a.AC3");
    extract_audio(fresh.session());
    fresh.shell.answer_file(dir + "v.M2V");
    extract_video(fresh.session());
    if (tail <= 14) {
      EXPECT_TRUE(same_bytes(pattern(100, 1), read_bytes(dir + "a.AC3")));
      EXPECT_TRUE(same_bytes(pattern(50, 2), read_bytes(dir + "v.M2V")));
      EXPECT_EQ(fresh.lines(),
                (std::vector<std::string>{input + " ends " + std::to_string(tail) +
                                          " bytes after its last whole record, too few for a "
                                          "packet; they are not read"}));
      EXPECT_TRUE(fresh.shell.messages.empty()) << fresh.shell.messages[0].text;
    } else {
      EXPECT_TRUE(fresh.session().demux.illegal_record_reported);
    }
  }
}

TEST_F(ExtractTest, KeepGoingPassesOverIllegalRecords) {
  open({ac3_pack(0x80, pattern(100, 1)), video_pack(pattern(50, 2)), illegal_pack(), illegal_pack(),
        ac3_pack(0x80, pattern(60, 3))});
  s().demux.keep_going = true;
  answer("a.AC3");
  extract_audio(s());
  EXPECT_TRUE(same_bytes(concat({pattern(100, 1), pattern(60, 3)}), read_bytes(out("a.AC3"))));
  EXPECT_EQ(ts.lines(), (std::vector<std::string>{"Passed over 2 illegal records, the first at "
                                                  "offset 4096 (record 2)"}));
  EXPECT_TRUE(shell().messages.empty());
}

TEST_F(ExtractTest, PacketLongerThanItsRecordIsReported) {
  Record over = ac3_pack(0x81, pattern(100, 2));
  over[18] = 0x7F;  // PES_packet_length far past the record
  open({ac3_pack(0x81, pattern(100, 1)), over});
  answer("a.AC3");
  extract_audio(s());
  ASSERT_EQ(ts.lines().size(), 1u);
  EXPECT_EQ(ts.lines()[0],
            "Record 1: the packet of stream 81 is longer than its record; what the record holds "
            "of it is written");
  // What the record holds of it: the payload and the padding packet after it.
  EXPECT_EQ(read_bytes(out("a.AC3")).size(), 100u + (2048 - 32));
}

TEST_F(ExtractTest, SubpictureUnitsWhoseLengthsDoNotAddUp) {
  // A unit of SUP_SZ 100 cut short by the next unit's PTS; then a complete unit
  // followed by a packet without a PTS, which is no part of it.
  ByteVec cut = unit_start(100, 60, 1);
  ByteVec whole = unit(80, 2);
  ByteVec stray = unit(40, 3);
  open({spu_pack(0x22, cut, true), spu_pack(0x22, whole, true), spu_pack(0x22, stray, false)});
  answer("t.SUP");
  extract_subpictures(s());
  EXPECT_TRUE(same_bytes(cut, read_bytes(out("t020001.SUP"))));
  EXPECT_TRUE(same_bytes(whole, read_bytes(out("t020002.SUP"))));
  EXPECT_TRUE(same_bytes(stray, read_bytes(out("t020003.SUP"))));
  EXPECT_EQ(ts.lines(),
            (std::vector<std::string>{
                "Sub-picture stream 22, record 1: a new unit begins before this one has its SUP_SZ "
                "bytes (60 bytes, SUP_SZ 100); written as it is",
                "Sub-picture stream 22, record 2: a packet without a PTS follows a complete unit; "
                "it begins a new one (80 bytes, SUP_SZ 80); written as it is"}));
}

TEST_F(ExtractTest, StreamsBeyondTheOldRangesAndTheStreamFilter) {
  open({spu_pack(0x3F, unit(30, 1), true), ac3_pack(0x80, pattern(50, 2)),
        ac3_pack(0x81, pattern(60, 3)), spu_pack(0x21, unit(20, 4), true)});
  s().demux.stream_filter = {0x81, 0x3F};
  answer("a.AC3");
  extract_audio(s());
  EXPECT_EQ(dialog_names(), std::vector<std::string>{"audio01.AC3"});
  EXPECT_TRUE(same_bytes(pattern(60, 3), read_bytes(out("a.AC3"))));
  answer("s.SUP");
  extract_subpictures(s());
  EXPECT_TRUE(same_bytes(unit(30, 1), read_bytes(out("s310001.SUP"))));
  EXPECT_FALSE(file_exists(out("s010001.SUP")));
}

TEST_F(ExtractTest, JoinedFilesAreOneStream) {
  open({ac3_pack(0x80, pattern(100, 1)), video_pack(pattern(40, 2))});
  write_records(ts.dir.file("VTS_01_2.VOB"),
                {video_pack(pattern(30, 3)), illegal_pack(), ac3_pack(0x80, pattern(70, 4))});
  s().demux.joined_inputs.push_back(
      JoinedInput{ts.dir.file("VTS_01_2.VOB"), File::open_read(ts.dir.file("VTS_01_2.VOB"))});
  answer("v.M2V");
  extract_video(s());
  EXPECT_TRUE(
      same_bytes(concat({pattern(40, 2), pattern(30, 3)}), read_bytes(out("v.M2V.partial"))));
  // Records are numbered through the joined files.
  EXPECT_TRUE(has_line("Error at: offset 6144 sector number 3"));
  s().demux.keep_going = true;
  answer("a.AC3");
  extract_audio(s());
  EXPECT_TRUE(same_bytes(concat({pattern(100, 1), pattern(70, 4)}), read_bytes(out("a.AC3"))));
  // Neither input is ever an output.
  shell().messages.clear();
  shell().answer_file(ts.dir.file("VTS_01_2.VOB"));
  extract_video(s());
  ASSERT_FALSE(shell().messages.empty());
  EXPECT_EQ(shell().messages[0].text,
            "Can not create " + ts.dir.file("VTS_01_2.VOB") + ": it is the input file");
}

TEST(ExtractInput, AnInputThatShrinksEndsTheRunNamingTheRecord) {
  // The input is cut (as by another program writing over it) while the first
  // Save As dialog is open, after the first block of it has been read.
  class CuttingShell : public ScriptedShell {
   public:
    bool save_file_dialog(FileDialogRecord& r) override {
      if (!cut.empty()) {
        EXPECT_EQ(::truncate(cut.c_str(), 1100 * 2048), 0);
        cut.clear();
      }
      return ScriptedShell::save_file_dialog(r);
    }
    std::string cut;
  } shell;
  TempDir dir;
  Session ses(shell, SessionConfig{dir.file("s.ini"), dir.path()});
  std::vector<Record> recs(1500, ac3_pack(0x80, pattern(100, 1)));
  write_records(dir.file("in.VOB"), recs);
  open_path(ses, dir.file("in.VOB"), false);
  shell.cut = dir.file("in.VOB");
  shell.answer_file(dir.file("a.AC3"));
  extract_audio(ses);
  ASSERT_GE(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text,
            dir.file("in.VOB") +
                " became shorter while it was read: it ends in record 1100, at offset 2252800; the "
                "extraction stops there");
  EXPECT_EQ(read_bytes(dir.file("a.AC3.partial")).size(), 1024u * 100u);
  EXPECT_TRUE(ses.demux.file_error_reported);
}

TEST_F(ExtractTest, NoSubpictures) {
  open({video_pack(pattern(10, 1))});
  extract_subpictures(s());
  EXPECT_EQ(ts.lines(), std::vector<std::string>{"End of file, no sub-picture sectors found!"});
  EXPECT_TRUE(shell().dialogs.empty());
}

TEST(ExtractWithoutFile, EveryExtractionEndsQuietly) {
  TestSession t;
  extract_audio(t.session());
  EXPECT_EQ(t.lines(), std::vector<std::string>{"End of file, no audio sectors found!"});
  extract_video(t.session());
  extract_stills(t.session());
  extract_subpictures(t.session());
  EXPECT_EQ(t.lines(), std::vector<std::string>{"End of file, no sub-picture sectors found!"});
  EXPECT_TRUE(t.shell.dialogs.empty());
  EXPECT_TRUE(t.shell.messages.empty());
}

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

// Input read from the file and given in memory (as the fuzz targets do) give the
// same outputs, the LPCM swap included, over more records than one read block
// holds, and a cut last record; the swap in place never reaches the input.
TEST(ExtractInput, FileAndMemoryGiveTheSameOutputs) {
  TempDir dir;
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 4500; ++i) {
    Record r = i % 3 == 0
                   ? lpcm_pack(0xA0, 0x01, pattern(301 + i % 7, static_cast<std::uint8_t>(i)))
               : i % 3 == 1 ? video_pack(pattern(1500 + i % 11, static_cast<std::uint8_t>(i)))
                            : ac3_pack(0x80, pattern(900, static_cast<std::uint8_t>(i)));
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  bytes.erase(bytes.end() - 1000, bytes.end());  // a cut last record
  write_bytes(dir.file("in.VOB"), bytes);
  const std::vector<std::uint8_t> original = bytes;
  std::vector<ByteVec> results[2];
  for (int memory = 0; memory < 2; ++memory) {
    TestSession t;
    open_path(t.session(), dir.file("in.VOB"), false);
    t.shell.messages.clear();  // the open's note about the cut last record
    MemorySource in(bytes);
    if (memory) t.session().demux.memory_input = &in;
    std::string p = dir.file(std::to_string(memory));
    t.shell.answer_file(p + ".WAV");
    t.shell.answer_file(p + ".AC3");
    extract_audio(t.session());
    t.shell.answer_file(p + ".M2V");
    extract_video(t.session());
    for (const auto& m : t.shell.messages) ADD_FAILURE() << m.caption << ": " << m.text;
    for (const char* ext : {".WAV", ".AC3", ".M2V"})
      results[memory].push_back(memory ? t.session().demux.memory_files[p + ext]
                                       : read_bytes(p + ext));
    if (memory) {
      EXPECT_FALSE(file_exists(p + ".WAV"));
    }
  }
  EXPECT_EQ(read_bytes(dir.file("in.VOB")), original);
  EXPECT_EQ(bytes, original);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GT(results[0][i].size(), 100000u);
    EXPECT_TRUE(same_bytes(results[0][i], results[1][i])) << i;
  }
}

}  // namespace
}  // namespace quillon::test

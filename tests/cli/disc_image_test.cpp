// Discs as people have them. Every read-only command reads a file inside a disc
// image (IMAGE/VIDEO_TS/NAME) as it reads the same file in the folder the image
// was made from: the same lines, messages and exit status (paths aside), the
// same extracted files. And a disc copied without decrypting it is said to be one.
#include <gtest/gtest.h>

#include <filesystem>

#include "stream/pes_packet.h"
#include "support/built_disc.h"
#include "support/lsdvd_reader.h"
#include "support/temp_dir.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

std::string q(const std::string& s) {
  return "'" + s + "'";
}

CommandResult quillon(const std::string& args) {
  return run_command(std::string(QUILLON_BINARY) + " " + args);
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

class ImageOfDisc : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    image_ = built_image(GetParam());
    if (!image_.error.empty()) GTEST_SKIP() << image_.error;
    disc_ = built_disc(GetParam());
    for (const auto& e : fs::directory_iterator(disc_.video_ts()))
      names_.push_back(e.path().filename().string());
    std::sort(names_.begin(), names_.end());
  }
  // The command on the folder's file and on the image's: the same result, the
  // folder's path read as the image's.
  void expect_same(const std::string& command, const std::string& name,
                   const std::string& rest = "") {
    SCOPED_TRACE(command + " " + name + " " + rest);
    std::string in_folder = disc_.video_ts() + (name.empty() ? "" : "/" + name);
    std::string in_image = image_.path + "/VIDEO_TS" + (name.empty() ? "" : "/" + name);
    CommandResult a = quillon(command + " " + q(in_folder) + " " + rest);
    CommandResult b = quillon(command + " " + q(in_image) + " " + rest);
    for (std::string* text : {&a.out, &a.err})
      replace_all(*text, disc_.video_ts(), image_.path + "/VIDEO_TS");
    EXPECT_EQ(b.status, a.status) << b.err;
    EXPECT_EQ(b.out, a.out);
    EXPECT_EQ(b.err, a.err);
  }
  BuiltImage image_;
  BuiltDisc disc_;
  std::vector<std::string> names_;
};

TEST_P(ImageOfDisc, EveryViewOfEveryFileIsTheFoldersView) {
  for (const std::string& name : names_) {
    std::string ext = name.substr(name.size() - 3);
    if (ext == "VOB") {
      expect_same("list --all", name);
      expect_same("list --all --json", name);
      expect_same("list --first 20", name);
      for (const char* record : {"0", "1", "2", "30", "99999"}) {
        expect_same("hex", name, record);
        expect_same("details", name, record);
      }
    } else {
      expect_same("contents", name);
      expect_same("disassemble -o -", name);
      CommandResult page = quillon("contents " + q(disc_.video_ts() + "/" + name));
      std::istringstream lines(page.out);
      for (std::string line; std::getline(lines, line);)
        if (auto word = line.substr(0, line.find_first_of(" :")); !word.empty())
          expect_same("table", name, q(word));
    }
  }
}

TEST_P(ImageOfDisc, TheDiscOverviewOfTheImageIsTheFolders) {
  // The image holds the disc lsdvd finds in the folder.
  auto from_image = run_lsdvd(image_.path);
  if (from_image.error.empty()) {
    auto from_folder = run_lsdvd(disc_.dir);
    ASSERT_EQ(from_folder.error, "");
    from_image.disc.title = from_folder.disc.title;  // the image's volume name; a folder has none
    EXPECT_EQ(lsdvd_difference(from_image.disc, from_folder.disc), "");
  }
  expect_same("disc", "");
  expect_same("disc --json", "");
  expect_same("disc", "VIDEO_TS.IFO");
  // The image itself, as a person with an .iso file types it.
  CommandResult folder = quillon("disc " + q(disc_.dir));
  CommandResult image = quillon("disc " + q(image_.path));
  replace_all(folder.out, disc_.video_ts(), image_.path + "/VIDEO_TS");
  EXPECT_EQ(image.status, folder.status);
  EXPECT_EQ(image.out, folder.out);
}

TEST_P(ImageOfDisc, ExtractionWritesTheFilesTheFolderGives) {
  std::vector<std::string> title;
  for (const std::string& n : names_)
    if (n.size() == 12 && n.starts_with("VTS_01_") && n.ends_with(".VOB") && n[7] != '0')
      title.push_back(n);
  ASSERT_FALSE(title.empty());
  TempDir from_folder, from_image;
  std::string a_inputs, b_inputs;
  for (const std::string& n : title) {
    a_inputs += " " + q(disc_.video_ts() + "/" + n);
    b_inputs += " " + q(image_.path + "/VIDEO_TS/" + n);
  }
  const std::string what = " --audio --video --stills --subpictures -d ";
  CommandResult a = quillon("extract" + a_inputs + what + q(from_folder.path()));
  CommandResult b = quillon("extract" + b_inputs + what + q(from_image.path()));
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, 0) << b.err;
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(from_folder.path()))
    written.push_back(e.path().filename().string());
  ASSERT_FALSE(written.empty());
  std::size_t in_image = 0;
  for (const auto& e : fs::directory_iterator(from_image.path())) {
    (void)e;
    ++in_image;
  }
  EXPECT_EQ(in_image, written.size());
  for (const std::string& n : written) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(fs::exists(from_image.file(n)));
    EXPECT_TRUE(read_text(from_image.file(n)) == read_text(from_folder.file(n)));
  }
}

TEST(DiscImage, NothingIsWrittenIntoAnImageAndTheMessageSaysWhereTo) {
  BuiltImage image = built_image("");
  if (!image.error.empty()) GTEST_SKIP() << image.error;
  TempDir dir;
  // A copy, so a fault could not spoil the image other tests read.
  const std::string iso = dir.file("movie.iso");
  fs::copy_file(image.path, iso);
  const std::string before = read_text(iso);
  ASSERT_EQ(quillon("disassemble " + q(iso + "/VIDEO_TS/VTS_01_0.IFO") + " -o " +
                    q(dir.file("VTS_01_0.INI")))
                .status,
            0);
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"disassemble " + q(iso + "/VIDEO_TS/VTS_01_0.IFO") + " -o " +
           q(iso + "/VIDEO_TS/VTS_01_0.INI"),
       "Can not create " + iso + "/VIDEO_TS/VTS_01_0.INI: it lies inside the disc image " + iso +
           ", and nothing is ever written into an image; write outside it instead, for example "
           "to " +
           dir.path() + "/VTS_01_0.INI"},
      {"assemble " + q(dir.file("VTS_01_0.INI")) + " -o " + q(iso + "/VIDEO_TS/VTS_01_0.IFO"),
       "it lies inside the disc image " + iso},
      {"extract " + q(iso + "/VTS_01_1.VOB") + " --audio -d " + q(iso + "/VIDEO_TS"),
       "it lies inside the disc image " + iso +
           ", and nothing is ever written into an image; "
           "give -d a folder outside it"},
      {"extract " + q(iso) + " --title 1 -d " + q(iso + "/VIDEO_TS"),
       "it lies inside the disc image " + iso +
           ", and nothing is ever written into an image; "
           "give -d a folder outside it"},
      {"extract " + q(iso) + " --title 1 -d " + q(dir.file("out")) + " --mkv " +
           q(iso + "/VIDEO_TS/t.mkv"),
       "it lies inside the disc image " + iso},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    CommandResult r = quillon(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_TRUE(read_text(iso) == before);
}

// A drive, or a loop device made from an image, as a person with one types it.
TEST(DiscImage, ABlockDeviceHoldingTheImageReadsAsTheImage) {
  BuiltImage image = built_image("");
  if (!image.error.empty()) GTEST_SKIP() << image.error;
  CommandResult attach = run_command("losetup -f --show -r " + q(image.path) + " 2>&1");
  if (attach.status != 0)
    GTEST_SKIP() << "no loop device can be made here (losetup: " << attach.out << ")";
  std::string device = attach.out.substr(0, attach.out.find('\n'));
  struct Detach {
    std::string device;
    ~Detach() { run_command("losetup -d " + q(device)); }
  } detach{device};
  for (const std::string command : {"disc", "disc --json"}) {
    CommandResult a = quillon(command + " " + q(image.path));
    CommandResult b = quillon(command + " " + q(device));
    replace_all(a.out, image.path, device);
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.out, a.out);
  }
  for (const std::string command : {"list --all", "contents"}) {
    const char* name = command == "contents" ? "/VIDEO_TS/vts_01_0.ifo" : "/VTS_01_1.VOB";
    CommandResult a = quillon(command + " " + q(image.path + name));
    CommandResult b = quillon(command + " " + q(device + name));
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.out, a.out);
  }
}

// Images that can not be read: a sentence saying why and exit status 1 from
// every command, and a disc read as far as it goes when only its end is cut.
TEST(DiscImage, DamagedImagesEndTheCommandWithTheReason) {
  BuiltImage image = built_image("");
  if (!image.error.empty()) GTEST_SKIP() << image.error;
  TempDir dir;
  const std::string whole = read_text(image.path);
  write_text(dir.file("short.iso"), whole.substr(0, 100000));
  write_text(dir.file("end-cut.iso"), whole.substr(0, 700000));
  write_text(dir.file("zeros.iso"), std::string(600000, '\0'));
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"disc " + q(dir.file("short.iso")),
       "Disc overview: " + dir.file("short.iso") + " is cut short"},
      {"list " + q(dir.file("short.iso") + "/VTS_01_1.VOB"), "is cut short"},
      {"disc " + q(dir.file("zeros.iso")), "zeros.iso is not a UDF disc image"},
      {"contents " + q(dir.file("zeros.iso") + "/VIDEO_TS/VIDEO_TS.IFO"),
       "zeros.iso is not a UDF disc image"},
      {"disc " + q(dir.file("end-cut.iso")),
       // The first file found outside it: the disc reads every backup beside its IFO.
       "end-cut.iso is cut short or damaged: VIDEO_TS/VIDEO_TS.BUP lies outside it"},
      {"list --all " + q(dir.file("end-cut.iso") + "/VTS_01_1.VOB"),
       "end-cut.iso is cut short or damaged: VIDEO_TS/VTS_01_1.VOB"},
      {"extract " + q(dir.file("end-cut.iso") + "/VTS_01_1.VOB") + " --audio -d " + q(dir.path()),
       "end-cut.iso is cut short or damaged: VIDEO_TS/VTS_01_1.VOB"},
      {"disc " + q(dir.file("short.iso") + "/VIDEO_TS"), "is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    CommandResult r = quillon(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // What lies inside the cut image is still shown, and the damage is one of its
  // problems there too, as the check lists it (a script reading the JSON sees it).
  CommandResult overview = quillon("disc " + q(dir.file("end-cut.iso")));
  EXPECT_NE(overview.out.find("Title 1"), std::string::npos) << overview.out;
  const std::string damage = "end-cut.iso is cut short or damaged: VIDEO_TS/VIDEO_TS.BUP";
  EXPECT_NE(overview.out.find(damage), std::string::npos) << overview.out;
  CommandResult json = quillon("disc " + q(dir.file("end-cut.iso")) + " --json");
  EXPECT_NE(json.out.find(damage), std::string::npos) << json.out;
}

// A disc copied without decrypting it: its packs keep clear headers but say
// their payload is scrambled. Every command says so once instead of decoding
// noise: the listing, the extraction (which writes nothing) and the overview.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The sample disc with the scrambling bits of every video and audio packet of
// its title VOB set, as a CSS disc copied as it is carries them.
std::string encrypted_copy(const TempDir& dir) {
  std::string from = std::string(QUILLON_TEST_DATA) + "/sample/VIDEO_TS";
  fs::create_directories(dir.file("VIDEO_TS"));
  for (const auto& e : fs::directory_iterator(from))
    fs::copy_file(e.path(), dir.file("VIDEO_TS/" + e.path().filename().string()));
  std::string vob = read_text(dir.file("VIDEO_TS/VTS_01_1.VOB"));
  std::vector<std::uint8_t> bytes(vob.begin(), vob.end());
  std::size_t scrambled = 0;
  for (std::size_t at = 0; at + 2048 <= bytes.size(); at += 2048) {
    Bytes record(bytes.data() + at, 2048);
    PesPacket p = first_pes_packet(record);
    if (p.stream_id != 0xE0 && p.stream_id != 0xBD && p.stream_id != 0xC0) continue;
    bytes[at + p.start + 6] |= 0x10;
    ++scrambled;
  }
  EXPECT_GT(scrambled, 100u);
  write_bytes(dir.file("VIDEO_TS/VTS_01_1.VOB"), bytes);
  return dir.file("VIDEO_TS");
}

TEST(EncryptedVobs, EveryCommandSaysSoOnceAndDecodesNothing) {
  TempDir dir;
  std::string disc = encrypted_copy(dir);
  std::string vob = disc + "/VTS_01_1.VOB";
  const std::string said = "Encrypted disc: " + std::string(kEncryptedVobs);

  // The listing is whole (the headers are clear): a warning, as an odd length is.
  CommandResult list = quillon("list --all " + q(vob));
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(count(list.err, said), 1u) << list.err;
  // The headers are clear: the records still list, as the clear disc's do.
  CommandResult clear =
      quillon("list --all " + q(std::string(QUILLON_TEST_DATA) + "/sample/VIDEO_TS/VTS_01_1.VOB"));
  EXPECT_EQ(list.out, clear.out);
  EXPECT_EQ(count(clear.err, kEncryptedVobs), 0u);

  // Details shows what the pack is, and not its payload.
  CommandResult details = quillon("details " + q(vob) + " 1");
  EXPECT_NE(details.out.find("VOB Video Pack Details"), std::string::npos) << details.out;
  EXPECT_EQ(count(details.out, kEncryptedVobs), 1u) << details.out;
  EXPECT_EQ(count(details.out, "\n"), 4u) << details.out;

  CommandResult extract =
      quillon("extract " + q(vob) + " --audio --video --subpictures -d " + q(dir.file("out")));
  EXPECT_EQ(extract.status, 1);
  EXPECT_EQ(count(extract.err, said), 1u) << extract.err;
  // No noise is written: not a file, so the folder the run made is gone again.
  EXPECT_FALSE(fs::exists(dir.file("out")));

  CommandResult overview = quillon("disc " + q(disc));
  EXPECT_EQ(count(overview.out, kEncryptedVobs), 1u) << overview.out;
  CommandResult json = quillon("disc --json " + q(disc));
  EXPECT_EQ(count(json.out, kEncryptedVobs), 1u);
}

TEST_P(ImageOfDisc, ATitleExtractedFromTheImageIsTheFoldersTitle) {
  TempDir from_folder, from_image;
  CommandResult a = quillon("extract " + q(disc_.dir) + " --title 1 -d " + q(from_folder.path()));
  CommandResult b = quillon("extract " + q(image_.path) + " --title 1 -d " + q(from_image.path()));
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, 0) << b.err;
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(from_folder.path())) {
    std::string n = e.path().filename().string();
    SCOPED_TRACE(n);
    EXPECT_TRUE(read_text(from_image.file(n)) == read_text(e.path().string()));
    ++files;
  }
  EXPECT_GT(files, 1u);
}

INSTANTIATE_TEST_SUITE_P(Discs, ImageOfDisc,
                         ::testing::Values("", "--sets --menus", "--split", "--ntsc",
                                           "--lpcm24 --6ch --dts"),
                         [](const auto& info) {
                           std::string out;
                           for (const char* c = info.param; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) out += *c;
                           return out.empty() ? std::string("sample") : out;
                         });

}  // namespace
}  // namespace quillon::test

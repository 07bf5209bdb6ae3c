// Disc images read through their UDF file system: every file of an image made
// by genisoimage reads as the folder it was made from holds it; damaged images
// are refused with a sentence, never read outside the image.
#include "platform/disc_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/input_file.h"
#include "platform/profile_file.h"
#include "support/built_disc.h"
#include "support/temp_dir.h"
#include "support/udf_patch.h"

namespace quillon {
namespace {

using test::TempDir;

std::string bytes_of(const ByteSource& f) {
  std::string out(f.length(), '\0');
  long long got = f.read_at(0, std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
  out.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return out;
}

class SampleImage : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = test::built_image("");
    if (!image_.error.empty()) GTEST_SKIP() << image_.error;
  }
  std::string folder_ = std::string(QUILLON_TEST_DATA) + "/sample/VIDEO_TS";
  test::BuiltImage image_;
};

TEST_F(SampleImage, EveryFileReadsAsTheFolderHoldsItByAnyCaseAndBareName) {
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder_)) {
    std::string name = e.path().filename().string();
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string want = test::read_text(e.path().string());
    for (const std::string& inner : {"VIDEO_TS/" + name, "video_ts/" + lower, lower}) {
      SCOPED_TRACE(inner);
      std::string error;
      InputFile f = InputFile::open(image_.path + "/" + inner, error);
      ASSERT_TRUE(f.is_open()) << error;
      ASSERT_NE(f.image(), nullptr);
      EXPECT_EQ(f.length(), want.size());
      EXPECT_EQ(bytes_of(f), want);
      // The bytes come from the image, where the file begins on a sector.
      EXPECT_EQ(f.container_offset() % 2048, 0u);
      EXPECT_GT(f.container_offset(), 0u);
    }
    ++files;
  }
  EXPECT_EQ(files, 6);
}

TEST_F(SampleImage, ReadsStopAtTheFilesEndNotTheImages) {
  std::string error;
  InputFile f = InputFile::open(image_.path + "/VIDEO_TS/VIDEO_TS.IFO", error);
  ASSERT_TRUE(f.is_open()) << error;
  std::vector<std::uint8_t> buf(4096, 0xEE);
  EXPECT_EQ(f.read_at(f.length() - 100, buf), 100);
  EXPECT_EQ(buf[100], 0xEE);  // nothing past the file's end was copied
  EXPECT_EQ(f.read_at(f.length(), buf), 0);
  EXPECT_EQ(f.read_at(f.length() + 5000, buf), 0);
}

TEST_F(SampleImage, FoldersAndMissingFilesAreNamedNotOpened) {
  struct Case {
    std::string inner;
    std::string message;
  } cases[] = {
      {"VIDEO_TS", "it is a folder in the image, not a file"},
      {"VIDEO_TS/VTS_09_1.VOB", "holds no VIDEO_TS/VTS_09_1.VOB"},
      {"VIDEO_TS/VIDEO_TS.IFO/x", "holds no VIDEO_TS/VIDEO_TS.IFO/x"},
      {"../sample.iso", "holds no ../sample.iso"},
  };
  for (const Case& c : cases) {
    std::string error;
    InputFile f = InputFile::open(image_.path + "/" + c.inner, error);
    EXPECT_FALSE(f.is_open()) << c.inner;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(SampleImage, AFileInPiecesIsReadThroughTheLibraryInItsOrder) {
  TempDir dir;
  auto udf = test::UdfImage::read(image_.path);
  std::string vob = test::read_text(folder_ + "/VTS_01_1.VOB");
  long long entry = udf.file_entry(vob.size());
  ASSERT_GE(entry, 0);
  auto ext = udf.extents(entry);
  ASSERT_EQ(ext.size(), 1u);
  // The second half first: the file's bytes no longer follow the image's order.
  std::uint32_t half = static_cast<std::uint32_t>(vob.size() / 2 / 2048 * 2048);
  udf.set_extents(entry,
                  {{ext[0].length - half, ext[0].position + half / 2048}, {half, ext[0].position}});
  udf.write(dir.file("pieces.iso"));
  std::string error;
  InputFile f = InputFile::open(dir.file("pieces.iso") + "/VIDEO_TS/VTS_01_1.VOB", error);
  ASSERT_TRUE(f.is_open()) << error;
  EXPECT_EQ(bytes_of(f), vob.substr(half) + vob.substr(0, half));
  std::vector<std::uint8_t> rec(2048);
  ASSERT_EQ(f.read_at(vob.size() - half, rec), 2048);
  EXPECT_EQ(std::string(rec.begin(), rec.end()), vob.substr(0, 2048));
}

// What the image's name and its reader say about damaged images.
TEST_F(SampleImage, DamagedImagesAreRefusedWithTheReason) {
  TempDir dir;
  std::string whole = test::read_text(image_.path);
  auto udf = test::UdfImage::read(image_.path);
  std::string vob = test::read_text(folder_ + "/VTS_01_1.VOB");
  long long entry = udf.file_entry(vob.size());
  ASSERT_GE(entry, 0);
  auto ext = udf.extents(entry);
  udf.set_extents(entry, {{ext[0].length, 0x00FFFFF0}});
  udf.write(dir.file("outside.iso"));
  test::write_text(dir.file("cut-anchor.iso"), whole.substr(0, 100000));
  test::write_text(dir.file("cut-vob.iso"), whole.substr(0, 700000));
  test::write_text(dir.file("zeros.iso"), std::string(1 << 20, '\0'));
  test::write_text(dir.file("text.iso"), "not an image at all\n");
  struct Case {
    std::string image;
    std::string message;
  } cases[] = {
      {"zeros.iso", "zeros.iso is not a UDF disc image"},
      {"text.iso", "text.iso is not a UDF disc image"},
      {"cut-anchor.iso", "cut-anchor.iso is cut short: it ends at byte 100000"},
      {"cut-vob.iso", "cut-vob.iso is cut short or damaged: VIDEO_TS/VTS_01_1.VOB"},
      {"outside.iso", "outside.iso is cut short or damaged: VIDEO_TS/VTS_01_1.VOB lies outside"},
  };
  if (test::run_command("command -v xorriso").status == 0) {
    // xorriso writes ISO 9660 alone: no UDF, as a DVD player would find too.
    auto r = test::run_command("xorriso -as mkisofs -quiet -o '" + dir.file("iso9660.iso") + "' '" +
                               std::string(QUILLON_TEST_DATA) + "/sample' 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    cases[1] = {"iso9660.iso", "iso9660.iso is not a UDF disc image"};
  }
  for (const Case& c : cases) {
    std::string error;
    InputFile f = InputFile::open(dir.file(c.image) + "/VIDEO_TS/VTS_01_1.VOB", error);
    EXPECT_FALSE(f.is_open()) << c.image;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.image << ": " << error;
  }
  // The files that do lie inside a damaged image still read.
  std::string error;
  InputFile ifo = InputFile::open(dir.file("outside.iso") + "/VIDEO_TS/VTS_01_0.IFO", error);
  ASSERT_TRUE(ifo.is_open()) << error;
  EXPECT_EQ(bytes_of(ifo), test::read_text(folder_ + "/VTS_01_0.IFO"));
}

TEST(ImagePath, ThePartOnDiskIsTheImageTheRestIsInsideIt) {
  TempDir dir;
  test::write_text(dir.file("a.iso"), "x");
  std::filesystem::create_directories(dir.file("d"));
  test::write_text(dir.file("d/f"), "x");
  struct Case {
    std::string path;
    bool through;
    std::string image, inner;
  } cases[] = {
      {"a.iso/VIDEO_TS/VTS_01_1.VOB", true, "a.iso", "VIDEO_TS/VTS_01_1.VOB"},
      {"a.iso/", true, "a.iso", ""},
      {"a.iso//VIDEO_TS", true, "a.iso", "VIDEO_TS"},
      {"d/f/x", true, "d/f", "x"},
      {"a.iso", false, "", ""},        // the image itself
      {"d/missing", false, "", ""},    // a missing file in a folder
      {"d/missing/x", false, "", ""},  // beneath a missing folder
      {"missing.iso/x", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string path = c.path.empty() ? "" : dir.file(c.path);
    auto got = split_image_path(path);
    ASSERT_EQ(got.has_value(), c.through) << c.path;
    if (!got) continue;
    EXPECT_EQ(got->image, dir.file(c.image)) << c.path;
    EXPECT_EQ(got->inner, c.inner) << c.path;
  }
}

}  // namespace
}  // namespace quillon

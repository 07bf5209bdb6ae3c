#pragma once
// Discs made by tools/make-sample-disc with the given options, built once per
// build tree and shared by every test process (ctest runs each test alone),
// and the disc-facts.txt the generator writes beside each of them.
#include <cstdint>
#include <string>
#include <vector>

namespace quillon::test {

struct BuiltDisc {
  std::string dir;    // holds VIDEO_TS/ and disc-facts.txt
  std::string error;  // empty when the disc is there
  std::string video_ts() const { return dir + "/VIDEO_TS"; }
};

// options are make-sample-disc's, e.g. "--lpcm", "--sets --menus --split" or
// "--zero-record 40"; their order does not matter. The empty option set is the
// committed sample.
BuiltDisc built_disc(const std::string& options);

// An image of that disc made by genisoimage -dvd-video (UDF 1.02 beside ISO
// 9660, as DVD-Video images are), built once per build tree beside the disc.
struct BuiltImage {
  std::string path;   // the .iso file
  std::string error;  // empty when the image is there
};
BuiltImage built_image(const std::string& options);

// The options in one order ("--menus --sets"), each with its argument; the
// name a disc is built and kept under.
std::string canonical_options(const std::string& options);

// What disc-facts.txt says went into a disc (tools/README.md describes the lines).
class DiscFacts {
 public:
  struct Audio {
    int index = 0;
    std::string codec;  // ac3, mp2, lpcm16, lpcm24, dts
    int stream_id = 0;  // as muxed: 0x80, 0xc0, 0xa0, 0x88
    int rate = 0;
    int channels = 0;
    std::string lang;
  };
  struct Subpicture {
    int index = 0;
    int stream_id = 0;
    std::string lang;
  };
  struct TitleSet {
    int number = 0;
    int titles = 0;
    int pgcs = 0;
    int vob_files = 0;  // title VOB files, VTS_nn_1.VOB on
    std::string aspect;
    std::vector<std::string> menu_units;  // language codes, empty when the set has no menus
    std::vector<Audio> audio;
    std::vector<Subpicture> subpictures;
  };
  struct Cell {
    int number = 0;
    int program = 0;
    long start_ms = 0;  // within its PGC
    long end_ms = 0;
  };
  struct Pgc {
    int title_set = 0;
    int number = 0;
    int programs = 0;
    long length_ms = 0;
    std::vector<Cell> cells;
    std::string post;
  };
  struct Chapter {
    int number = 0;
    int program = 0;
    long start_ms = 0;
  };
  struct Title {
    int number = 0;  // over the whole disc
    int title_set = 0;
    int title_in_set = 0;
    int pgc = 0;
    long length_ms = 0;
    std::vector<Chapter> chapters;
  };
  struct Button {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string command;
  };
  struct Menu {
    std::string domain;  // vmgm, vts1, vts2...
    std::string lang;
    int pgc = 0;
    std::string entry;  // root, title, ptt...
    int seconds = 0;    // 0: commands only, no video
    std::vector<Button> buttons;
    std::string pre, post;
  };
  struct VobFile {
    std::string name;
    std::uint64_t bytes = 0;
  };

  // Reads DIR/disc-facts.txt; error() says what was wrong with it.
  static DiscFacts read(const std::string& dir);
  const std::string& error() const { return error_; }

  // The words after the key of every line with that key, in file order.
  std::vector<std::vector<std::string>> lines(const std::string& key) const;
  // The rest of the first line with that key, "" when there is none.
  std::string value(const std::string& key) const;

  std::vector<TitleSet> title_sets;
  std::vector<Title> titles;
  std::vector<Pgc> pgcs;
  std::vector<Menu> menus;
  std::vector<VobFile> vob_files;

  const TitleSet* title_set(int number) const;
  const Pgc* pgc(int title_set, int number) const;
  const Menu* menu(const std::string& domain, const std::string& lang, int pgc) const;

 private:
  std::vector<std::pair<std::string, std::vector<std::string>>> lines_;
  std::string error_;
};

}  // namespace quillon::test

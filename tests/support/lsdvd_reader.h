#pragma once
// What `lsdvd -x -Ox` reports about a disc, read into plain structs so tests can
// compare Quillon's view of a disc against libdvdread's. Lengths are kept in
// milliseconds as lsdvd prints them (seconds with three decimals). Stream ids
// are lsdvd's own: it works them out from stream positions, so an MPEG or LPCM
// id may differ from the one in the VOB.
#include <string>
#include <vector>

namespace quillon::test {

struct LsdvdAudio {
  int number = 0;
  std::string langcode;  // "" when the disc gives none
  std::string language;
  std::string format;  // ac3, mpeg1, mpeg2, lpcm, dts, sdds (lsdvd pads "lpcm " with a space)
  int frequency = 0;
  std::string quantization;  // drc, 16bit, 20bit, 24bit
  int channels = 0;
  int ap_mode = 0;
  std::string content;
  int stream_id = 0;
};

struct LsdvdSubpicture {
  int number = 0;
  std::string langcode;
  std::string language;
  std::string content;
  int stream_id = 0;
};

struct LsdvdChapter {
  int number = 0;
  long length_ms = 0;
  int start_cell = 0;
};

struct LsdvdCell {
  int number = 0;
  long length_ms = 0;
};

struct LsdvdTitle {
  int number = 0;
  long length_ms = 0;
  std::string vts_id;
  int title_set = 0;     // <vts>
  int title_in_set = 0;  // <ttn>
  std::string fps;       // "25.00", "29.97"
  std::string format;    // PAL, NTSC
  std::string aspect;    // "4/3", "16/9"
  int width = 0;
  int height = 0;
  std::string df;                    // display format, e.g. "P&S + Letter"
  std::vector<std::string> palette;  // 16 colours as lsdvd prints them ("296ef0")
  int angles = 0;
  std::vector<LsdvdAudio> audio;
  std::vector<LsdvdSubpicture> subpictures;
  std::vector<LsdvdChapter> chapters;  // lsdvd lists one per program
  std::vector<LsdvdCell> cells;
};

struct LsdvdDisc {
  std::string device;
  std::string title;
  std::string vmg_id;
  std::string provider_id;
  int longest_track = 0;
  std::vector<LsdvdTitle> titles;
};

struct LsdvdResult {
  LsdvdDisc disc;
  std::string error;  // empty when the output was read whole
};

// Reads lsdvd's XML output. Anything before the XML declaration (libdvdread's
// copy-protection banner) is passed over; entities are decoded where lsdvd
// wrote them, and a bare '&' (lsdvd does not escape "P&S") is kept as it is.
LsdvdResult read_lsdvd_xml(const std::string& text);

// Runs `lsdvd -x -Ox PATH` (PATH a folder holding VIDEO_TS or VIDEO_TS itself).
LsdvdResult run_lsdvd(const std::string& path);

// The first way two discs' reports differ, as one line ("title 2 chapter 3
// length_ms: 2000 against 2040"), or "" when they agree. The device, the one
// field that names where the disc was read, is left out, so a copy of a disc
// can be compared with the original.
std::string lsdvd_difference(const LsdvdDisc& a, const LsdvdDisc& b);

}  // namespace quillon::test

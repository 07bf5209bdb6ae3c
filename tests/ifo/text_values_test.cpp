// Texts of any bytes in the list file: a provider, a country code or a text
// identifier holding a line break, a zero byte, a control byte or bytes that
// are not UTF-8 is written as plain ASCII on its one line, and reads back as
// the bytes the IFO has.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "ifo/values.h"
#include "ifo/vmgi_mat.h"
#include "platform/format.h"
#include "tables_fixture.h"

namespace quillon::test {
namespace {

struct OddText {
  const char* what;
  std::string bytes;           // the provider's; the country code takes the first two
  std::string pvr_value;       // what the list file says
  const char* view = nullptr;  // what the view says, when not the same
};

const OddText kOddTexts[] = {
    {"plain", "DVDAuthor 0.7.2", "DVDAuthor 0.7.2"},
    {"line break", "Line\nbreak", "Line\\x0abreak"},
    {"carriage return", "Car\rreturn\r", "Car\\x0dreturn\\x0d"},
    {"zero byte inside", std::string("NU\0inside", 9), "NU\\x00inside", "NU"},
    {"what an INI line holds", "[a];b=c", "[a];b=c"},
    {"escape sequence", "\x1b[2J\x1b]0;t\x07", "\\x1b[2J\\x1b]0;t\\x07"},
    {"Latin-1", "Caf\xe9 \xa9", "Caf\\xe9 \\xa9"},
    {"not UTF-8, DEL", "\xff\xfe\x80\x7f", "\\xff\\xfe\\x80\\x7f"},
    {"backslash", "C:\\dvd\\", "C:\\x5cdvd\\x5c"},
    {"what reads as an escape", "\\x41\\X42", "\\x5cx41\\x5cX42"},
    {"blanks at both ends", "  two blanks  ", "\\x20 two blanks \\x20"},
    {"tab", "\ttab\t", "\\x09tab\\x09"},
    {"missing marker first", "$5 DVD $", "\\x245 DVD $"},
    {"every byte odd", std::string(32, '\xe9'),
     [] {
       std::string s;
       for (int i = 0; i < 32; ++i) s += "\\xe9";
       return s;
     }()},
};

std::string line_after(const std::vector<std::string>& lines, const std::string& head) {
  for (const std::string& l : lines)
    if (l.rfind(head, 0) == 0) return l.substr(head.size());
  return "(no line " + head + ")";
}

TEST(TextValues, TextsOfAnyBytesComeBackFromTheListFile) {
  for (const OddText& odd : kOddTexts) {
    SCOPED_TRACE(odd.what);
    TestSession t;
    std::vector<std::uint8_t> provider(vmgi::kProviderLength, 0);
    std::copy_n(odd.bytes.begin(), std::min(odd.bytes.size(), provider.size()), provider.begin());
    const std::string code = odd.bytes.substr(0, 2);
    const std::string id = odd.bytes.substr(0, 12);
    auto ifo = vmg_with_tables(
        read_file_bytes(sample_path("VIDEO_TS.IFO")),
        {{vmgi::kPtlMaitSa, ptl_mait_bytes({code}, 1)}, {vmgi::kTxtdtMgSa, txtdt_mg_bytes(id)}});
    std::copy(provider.begin(), provider.end(), ifo.begin() + vmgi::kProvider);

    ProfileFile p = disassembly(t, ifo, "VIDEO_TS");
    EXPECT_EQ(captions(t.shell), std::vector<std::string>{});
    // Plain ASCII, every value on its line: any editor keeps it as it is.
    const std::string text = read_text(t.dir.file("VIDEO_TS.INI"));
    EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                            [](char ch) { return ch == '\n' || (ch >= 0x20 && ch < 0x7f); }));
    EXPECT_NE(text.find("\npvr_id=" + odd.pvr_value + "\n"), std::string::npos) << text;

    // The country code as the view shows it, read back as its two bytes.
    const std::string cty = p.get("ptl_mait", "ptl_mai_srp01_cty_cd", "(none)");
    EXPECT_EQ(cty, line_after(table_view(t, ifo, "VMG_MAIT"), "  Country Code of 1: "));
    std::array<std::uint8_t, 2> cty_bytes{};
    read_code(cty, cty_bytes);
    EXPECT_EQ(std::string(cty_bytes.begin(), cty_bytes.end()), code);
    // The text identifier without its zero padding.
    std::string txtdt_id = id;
    while (!txtdt_id.empty() && txtdt_id.back() == '\0') txtdt_id.pop_back();
    EXPECT_EQ(read_text_value(p.get("txtdt_mg", "txtdt_id", "(none)")), txtdt_id);

    // The view shows the provider as the list file has it, but for what the
    // list file alone escapes (blanks at the ends, "$" first) and for what
    // follows a zero byte, which a view reads as the text's end.
    if (odd.bytes.front() != ' ' && odd.bytes.front() != '$') {
      EXPECT_EQ(line_after(table_view(t, ifo, "VMGI_MAT"), "VMG Provider ID: "),
                odd.view ? odd.view : odd.pvr_value);
    }

    // Assembled again, the provider is the same 32 bytes.
    std::filesystem::create_directories(t.dir.file("OUT"));
    t.shell.messages.clear();
    ASSERT_EQ(assemble(t, t.dir.file("VIDEO_TS.INI"), t.dir.file("OUT/VIDEO_TS.IFO")),
              AssemblyResult::written)
        << ::testing::PrintToString(captions(t.shell));
    const auto out = read_file_bytes(t.dir.file("OUT/VIDEO_TS.IFO"));
    ASSERT_GE(out.size(), 2048u);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + vmgi::kProvider,
                                        out.begin() + vmgi::kProvider + vmgi::kProviderLength),
              provider);
  }
}

// A value of printable text reads as it always did unless it holds a "\x" and
// two hex digits, which the writer never leaves unescaped; a text's bytes
// written and read come back the same.
TEST(TextValues, PrintableValuesReadAsTheyAreAndEscapesOnlyAsTheWriterWritesThem) {
  struct Case {
    const char* value;
    std::string bytes;
  };
  const Case cases[] = {
      {"DVDAuthor 0.7.2", "DVDAuthor 0.7.2"},
      {"C:\\dvd\\", "C:\\dvd\\"},  // a lone backslash is itself
      {"[a];b=c ; no comment", "[a];b=c ; no comment"},
      {"\\x4", "\\x4"},
      {"\\xg1\\X41\\x", "\\xg1\\X41\\x"},
      {"\\x41\\x0A\\x00", std::string("A\n\0", 3)},  // upper-case digits read too
      {"\\x5cx41", "\\x41"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_text_value(c.value), c.bytes) << c.value;
  for (int b = 0; b < 256; ++b)
    for (const std::string& s :
         {std::string(1, static_cast<char>(b)), "a" + std::string(1, static_cast<char>(b)) + "b"}) {
      const std::string v = text_value(s);
      EXPECT_EQ(read_text_value(v), s) << v;
      // What the list file reader would take from the line: no blanks at the ends, no "$" first.
      EXPECT_TRUE(!v.empty() && v.front() != ' ' && v.back() != ' ' && v.front() != '$') << v;
      EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](char ch) { return ch >= 0x20 && ch < 0x7f; }))
          << v;
    }
}

// The identifiers, which the assembly reads first, take escapes too: an
// escaped "-" is the identifier, a line break in it is not.
TEST(TextValues, IdentifiersReadTheirEscapes) {
  TestSession t;
  struct Case {
    std::string name, text, id;
    bool legal;
  };
  const Case cases[] = {
      {"VIDEO_TS", vmg_list_text("vmg_id=DVDVIDEO\\x2dVMG\n", {"vmg_id"}), "DVDVIDEO-VMG", true},
      {"VTS_01_0", vts_list_text("vts_id=DVDVIDEO\\x2dVTS\n", {"vts_id"}), "DVDVIDEO-VTS", true},
      {"VTS_01_0", vts_list_text("vts_id=DVD\\x0aVIDEO-VT\n", {"vts_id"}), "DVD\nVIDEO-VT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Assembled a = assemble_text(t, c.name, c.text);
    ASSERT_EQ(a.result, AssemblyResult::written);
    ASSERT_GE(a.ifo.size(), 12u);
    EXPECT_EQ(std::string(a.ifo.begin(), a.ifo.begin() + 12), c.id);
    const auto said = captions(t.shell);
    EXPECT_EQ(
        std::any_of(said.begin(), said.end(),
                    [](const std::string& m) { return m.find("Illegal") != std::string::npos; }),
        !c.legal)
        << ::testing::PrintToString(said);
  }
}

}  // namespace
}  // namespace quillon::test

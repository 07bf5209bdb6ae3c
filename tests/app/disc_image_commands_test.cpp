// The window's side of disc images: Open Disc Image shows the image's disc, and
// a title line of its overview leads to the title's VOB inside the image.
#include <gtest/gtest.h>

#include "app/disc_command.h"
#include "session/settings.h"
#include "support/built_disc.h"
#include "support/session_fixture.h"

namespace quillon::test {
namespace {

TEST(DiscImageCommands, OpenDiscImageShowsItsDiscAndItsLinesLeadInsideIt) {
  BuiltImage image = built_image("");
  if (!image.error.empty()) GTEST_SKIP() << image.error;
  TestSession t;
  Session& s = t.session();
  t.shell.answer_file(image.path);
  open_disc_image_command(s);
  ASSERT_FALSE(t.lines().empty());
  EXPECT_EQ(t.lines().front(), "Disc: " + image.path + "/VIDEO_TS");
  ASSERT_EQ(t.shell.dialogs.size(), 1u);
  EXPECT_EQ(t.shell.dialogs[0].filter, kDiscImageFilter);
  // The next dialog starts in the folder that holds the image, not inside it.
  std::string remembered;
  read_setting(s, kPathKey, remembered);
  EXPECT_EQ(remembered, path_directory(image.path));

  int title_line = -1;
  for (std::size_t i = 0; i < t.lines().size() && title_line < 0; ++i)
    if (t.lines()[i].rfind("Title 1", 0) == 0) title_line = static_cast<int>(i);
  ASSERT_GE(title_line, 0);
  t.listing().select(title_line);
  open_disc_line(s);
  ASSERT_TRUE(t.file().is_open()) << (t.shell.messages.empty() ? "" : t.shell.messages[0].text);
  EXPECT_EQ(t.file().path, image.path + "/VIDEO_TS/VTS_01_1.VOB");
  EXPECT_NE(t.file().handle.image(), nullptr);
}

}  // namespace
}  // namespace quillon::test

/*
 * Runs the Extract command for a title selected on the disc overview. It reads the IFOs again,
 * asks for chapters, angle, Matroska file and folder, and shows one last question with the planned
 * and the existing names; cancelling any of these returns before extraction starts. Then
 * extract_title does the work and puts its report into the listing that held the overview. The
 * command saves the overview's state beforehand and restores it afterwards.
 */
#include "app/title_extract_command.h"

#include <algorithm>
#include <filesystem>

#include "app/disc_command.h"
#include "app/extract_command.h"
#include "disc/disc_reader.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/run_program.h"
#include "session/settings.h"

namespace quillon {

// Boxes appear only where there is a choice, so their positions vary and are recorded as they are
// added: 12 chapters and 3 angles give 0, 1 and 2, while 1 chapter and 3 angles give angle 0 and
// Matroska 1. Callers must go by these fields, not by fixed positions.
TitleChoiceLabels title_choice_labels(int chapters, int angles) {
  TitleChoiceLabels out;
  // Every box starts unticked: unticked is the whole title, angle 1, no Matroska file.
  if (chapters > 1) {
    out.chapters_box = static_cast<int>(out.labels.size());
    out.labels.push_back(
        format("Only some chapters (asks for the first and the last of %d)", chapters));
  }
  if (angles > 1) {
    out.angle_box = static_cast<int>(out.labels.size());
    out.labels.push_back(format("Another angle than the first (asks which of %d)", angles));
  }
  // Offered even without mkvmerge; the label says so, and extract_title then still writes the
  // other outputs.
  out.mkv_box = static_cast<int>(out.labels.size());
  out.labels.push_back(program_on_path("mkvmerge")
                           ? "Also one Matroska file of them all (made by mkvmerge)"
                           : "Also one Matroska file of them all (needs mkvmerge, not installed)");
  return out;
}

// Name patterns for the question, not a list of exact files: N and LL stand for what the streams
// turn out to be.
std::vector<std::string> planned_title_names(int title, bool mkv) {
  const std::string stem = title_output_stem(title);
  std::vector<std::string> out = {
      stem + "-video.m2v: the video",
      stem + "-audioN-LL.ac3 (.dts, .mpa, .wav): audio stream N, LL its language",
      stem + "-subtitleN-LL.idx and .sub: each subtitle stream as VobSub",
      stem + ".chapters.xml and " + stem + ".chapters.txt: the chapters",
      stem + ".txt: what was written, with languages and audio delays"};
  if (mkv) out.push_back(stem + ".mkv: all of them in one Matroska file");
  return out;
}

// Names in the folder that begin with the title's stem followed by '-' or '.'. The character after
// the stem matters: for title 10, title10.txt counts but title100.txt does not.
std::vector<std::string> existing_title_outputs(int title, const std::string& folder) {
  const std::string stem = title_output_stem(title);
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 &&
        (name[stem.size()] == '-' || name[stem.size()] == '.'))
      out.push_back(name);
  }
  // Directory order is unspecified, so the names are sorted for the question.
  std::sort(out.begin(), out.end());
  return out;
}

void extract_title_command(Session& s) {
  DiscOverview& o = s.app.disc;
  // Taken now, because the extraction clears the listing and the selection with it.
  const int sel = s.app.listing.selected();
  const DiscLinePlace place = selected_disc_place(s);
  if (place.title == 0) {
    s.shell.status(
        "Extract on the disc overview takes the title of a title, chapter or cell line: select "
        "one first");
    return;
  }
  std::string error;
  // The disc may have changed since the overview was made, so the title number is checked against
  // a new reading. An empty error with a number too high means the title is gone.
  const std::optional<DiscModel> disc = read_disc_ifos(o.folder, error);
  if (!disc || place.title > static_cast<int>(disc->titles.size())) {
    s.shell.message_box(
        error.empty() ? format("Title %d is no longer on the disc", place.title) : error, "Extract",
        MessageType::ok);
    return;
  }
  const DiscTitle& t = disc->titles[static_cast<std::size_t>(place.title - 1)];
  const int chapters = static_cast<int>(t.chapters.size());

  TitleRequest req;
  req.disc = o.folder;
  req.choice.title = place.title;
  // The questions first, the work after: chapters, angle, Matroska, folder, names.
  const TitleChoiceLabels boxes = title_choice_labels(chapters, t.angles);
  std::vector<bool> ticked(boxes.labels.size(), false);
  if (!s.shell.choose(format("Extract title %d", place.title), boxes.labels, ticked)) return;
  // Brings the answer back to one entry per label, so box can index it whatever size the dialog
  // left.
  ticked.resize(boxes.labels.size(), false);
  auto box = [&](int i) { return i >= 0 && ticked[static_cast<std::size_t>(i)]; };
  if (box(boxes.chapters_box)) {
    long long first = 1, last = chapters;
    if (!s.shell.ask_number(format("Extract title %d", place.title),
                            format("First chapter (1-%d):", chapters), first, 1, chapters))
      return;
    last = chapters;
    // The lowest answer allowed is the first chapter just given, so the range cannot run
    // backwards: after 4 of 12, only 4 to 12 is accepted.
    if (!s.shell.ask_number(format("Extract title %d", place.title),
                            format("Last chapter (%lld-%d):", first, chapters), last, first,
                            chapters))
      return;
    req.choice.first_chapter = static_cast<int>(first);
    req.choice.last_chapter = static_cast<int>(last);
  }
  if (box(boxes.angle_box)) {
    // Starts at 2 because the box asks for another angle than the first; 1 is still accepted.
    long long angle = 2;
    if (!s.shell.ask_number(format("Extract title %d", place.title),
                            format("Angle (1-%d):", t.angles), angle, 1, t.angles))
      return;
    req.choice.angle = static_cast<int>(angle);
  }
  const bool mkv = box(boxes.mkv_box);

  // The default folder is only the starting value; the one stored in the settings is read over it.
  std::string folder = s.app.config.default_dir;
  read_setting(s, kExtractFolderKey, folder);
  if (!s.shell.choose_folder(format("Extract title %d into folder", place.title), folder)) return;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Trailing slashes are gone by now, as the names are joined with one of their own.
  req.folder = folder;
  if (mkv) req.mkv = folder + "/" + title_output_stem(place.title) + ".mkv";

  // Without a chapter choice first_chapter is unset, which stands for the whole title.
  const std::string chosen =
      req.choice.first_chapter
          ? format("chapters %d-%d", req.choice.first_chapter, req.choice.last_chapter)
          : format("%d chapter(s)", chapters);
  const std::string plan = extract_plan_question(
      format("Extract title %d (%s, angle %d) into %s:", place.title, chosen.c_str(),
             req.choice.angle, folder.c_str()),
      planned_title_names(place.title, mkv), existing_title_outputs(place.title, folder));
  if (s.shell.message_box(plan, "Extract", MessageType::yes_no) != Answer::yes) return;
  // Stored only after Yes, so an abandoned dialog does not change the remembered folder.
  write_setting(s, folder + "/", kExtractFolderKey);

  // The report replaces the overview in the list; Esc brings the overview back.
  DiscOverview kept = o;
  kept.selected = sel;
  // Must be read before extract_title, as it is compared afterwards.
  const std::uint64_t before = s.app.listing.revision();
  // The question above has listed the existing files and was answered with Yes, so they are
  // replaced.
  s.demux.keep_existing_files = false;
  extract_title(s, req);
  // A title that could not be planned leaves the overview as it was.
  if (s.app.listing.revision() != before) {
    kept.shown = false;
    kept.came_from = true;
  }
  s.app.disc = std::move(kept);
  s.app.scroll.shown = false;
  // mkvmerge's file is written by mkvmerge, not through the run's outputs.
  if (req.mkv && file_exists(*req.mkv)) s.demux.run_outputs.push_back(*req.mkv);
  // Comes last, so that run_outputs already includes the Matroska file.
  say_what_was_extracted(s, folder);
}

}  // namespace quillon

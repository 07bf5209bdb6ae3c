#include "app/title_extract.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "demux/extractor.h"
#include "disc/disc_files.h"
#include "disc/disc_reader.h"
#include "dvd/stream_kinds.h"
#include "platform/format.h"
#include "platform/output_file.h"
#include "platform/run_program.h"

namespace quillon {

namespace {

constexpr const char* kCaption = "Extract title";

// The title's audio extension: the kind's whole-VOB extension in lower case.
std::string audio_extension(const StreamKindRow& kind) {
  std::string e = kind.extension;
  std::transform(e.begin(), e.end(), e.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e;
}

struct AudioOut {
  const DiscAudio* audio = nullptr;
  std::string path;
};
struct SubOut {
  const DiscSubpicture* sub = nullptr;
  std::size_t stream = 0;  // index into the VobSub streams
};

std::string lang_part(const std::string& language) {
  return language.empty() ? std::string() : "-" + language;
}

std::string idx_header(const DiscTitle& t, const DiscSubpicture& sp) {
  std::string h = "# VobSub index file, v7 (do not modify this line!)\n";
  h += format("size: %dx%d\n", t.video.width(), t.video.height());
  h += "org: 0, 0\nscale: 100%, 100%\nalpha: 100%\nsmooth: OFF\nfadein/out: 50, 50\n";
  h += "align: OFF at LEFT TOP\ntime offset: 0\nforced subs: OFF\n";
  h += "palette: ";
  for (std::size_t i = 0; i < 16; ++i) {
    std::uint32_t c = i < t.palette.size() ? palette_rgb(t.palette[i]) : 0;
    h += format("%s%06x", i == 0 ? "" : ", ", c);
  }
  h += "\ncustom colors: OFF, tridx: 0000, colors: 000000, 000000, 000000, 000000\n";
  h += "langidx: 0\n";
  const std::string& lang = sp.attributes.language;
  h += format("id: %s, index: 0\n", lang.empty() ? "--" : lang.c_str());
  return h;
}

bool write_text(Session& s, const std::string& path, const std::string& text) {
  ExtractOutput out;
  if (create_output_file(s, path, out, s.shell.cursor()) != Created::ok) return false;
  if (!out.write(Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
    report_write_failure(s, out);
    finish_outputs(s, {&out}, false);
    return false;
  }
  finish_outputs(s, {&out}, true);
  return !out.failed();
}

long long delay_ms(std::uint64_t pts, std::uint64_t video_pts) {
  return static_cast<long long>(
      std::llround((static_cast<double>(pts) - static_cast<double>(video_pts)) / 90.0));
}

}  // namespace

std::string title_output_stem(int title) {
  return format("title%02d", title);
}

std::uint32_t palette_rgb(std::uint32_t v) {
  double y = (v >> 16) & 0xFF, cr = (v >> 8) & 0xFF, cb = v & 0xFF;
  auto clamp = [](double x) {
    return static_cast<std::uint32_t>(std::clamp(std::lround(x), 0L, 255L));
  };
  std::uint32_t r = clamp(y + 1.402 * (cr - 128));
  std::uint32_t g = clamp(y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128));
  std::uint32_t b = clamp(y + 1.772 * (cb - 128));
  return r << 16 | g << 8 | b;
}

bool extract_title(Session& s, const TitleRequest& req) {
  std::string error;
  std::unique_ptr<DiscFiles> files = find_disc(req.disc, error);
  if (!files) {
    s.shell.message_box(error, kCaption, MessageType::ok);
    return false;
  }
  // The title's own cells are read once, below; the disc's check would read every VOB.
  return extract_title(s, *files, read_disc_ifos(*files), req);
}

bool extract_title(Session& s, const DiscFiles& files, const DiscModel& m,
                   const TitleRequest& req) {
  std::string error;
  // A copy without its video manager still has the titles of its title sets,
  // numbered as the overview numbers them.
  if (!m.anything_read()) {
    s.shell.message_box("Can not read the video manager or any title set of " + files.where(),
                        kCaption, MessageType::ok);
    return false;
  }
  int set = 0;
  if (req.choice.title >= 1 && static_cast<std::size_t>(req.choice.title) <= m.titles.size())
    set = m.titles[static_cast<std::size_t>(req.choice.title - 1)].title_set;
  VobSpace vobs = title_vob_space(files, set);
  auto plan = plan_title(m, req.choice, vobs, error);
  if (!plan) {
    s.shell.message_box(error, kCaption, MessageType::ok);
    return false;
  }
  const DiscTitle& t = m.titles[static_cast<std::size_t>(plan->title - 1)];
  const std::string stem = req.folder + "/" + title_output_stem(plan->title);

  s.demux.start_run();
  s.demux.stream_filter.clear();
  s.demux.other_inputs.clear();
  for (std::size_t i = 0; i < vobs.parts(); ++i)
    if (const File* f = vobs.part(i).container())
      s.demux.other_inputs.emplace_back(f, format("VTS_%02d_%zu.VOB", set, i + 1));

  // The outputs, named as a player counts the streams.
  std::vector<AudioOut> audio;
  for (const DiscAudio& a : t.audio) {
    if (!a.available || !a.stream_id || *a.stream_id < 0 || *a.stream_id > 0xFF) continue;
    const StreamKindRow* kind = any_stream_kind(static_cast<std::uint8_t>(*a.stream_id));
    if (!kind || !is_audio_kind(kind->kind) || kind->kind == StreamKind::sdds) continue;
    bool taken = std::any_of(audio.begin(), audio.end(),
                             [&](const AudioOut& o) { return o.audio->stream_id == a.stream_id; });
    if (taken) continue;
    audio.push_back(
        {&a, format("%s-audio%d%s.%s", stem.c_str(), a.number,
                    lang_part(a.attributes.language).c_str(), audio_extension(*kind).c_str())});
  }
  std::vector<VobSubStream> vobsub;
  std::vector<SubOut> subs;
  for (const DiscSubpicture& sp : t.subpictures) {
    if (!sp.available) continue;
    auto id = sp.stream_ids.find(t.video.wide ? "wide" : "4:3");
    if (id == sp.stream_ids.end()) continue;
    bool taken = std::any_of(vobsub.begin(), vobsub.end(),
                             [&](const VobSubStream& v) { return v.id == id->second; });
    if (taken) continue;
    VobSubStream v;
    v.id = static_cast<std::uint8_t>(id->second);
    std::string base = format("%s-subtitle%d%s", stem.c_str(), sp.number,
                              lang_part(sp.attributes.language).c_str());
    v.sub_path = base + ".sub";
    v.idx_path = base + ".idx";
    v.idx_header = idx_header(t, sp);
    subs.push_back({&sp, vobsub.size()});
    vobsub.push_back(std::move(v));
  }

  NamedVideo video;
  video.path = stem + "-video.m2v";
  NamedAudio named;
  named.path_for = [&](std::uint8_t id) -> std::optional<std::string> {
    for (const AudioOut& o : audio)
      if (*o.audio->stream_id == id) return o.path;
    return std::nullopt;
  };
  TitleClock clock;
  std::vector<ScanPiece> pieces;
  auto add_piece = [&](const PlannedRun& r) {
    pieces.push_back(ScanPiece{format("VTS_%02d_%zu.VOB", set, r.vob + 1),
                               &vobs.part(r.vob).bytes(), r.offset, r.length});
  };
  for (const PlannedRun& r : plan->runs) {
    add_piece(r);
    clock.piece_cell.push_back(r.cell);
  }
  for (const PlannedCell& c : plan->cells) clock.cell_start_ms.push_back(c.start_ms);
  if (!plan->audio_tail.empty()) {
    video.tail_from = named.tail_from = pieces.size();
    for (const PlannedRun& r : plan->audio_tail) add_piece(r);
  }

  // An output that is there is kept as it was (without --force) and not read
  // again: this run learns no delay or unit count of it.
  std::set<std::string> kept;
  if (s.demux.keep_existing_files) {
    std::vector<std::string> paths = {video.path};
    for (const AudioOut& o : audio) paths.push_back(o.path);
    for (const VobSubStream& v : vobsub) paths.push_back(v.sub_path);
    for (const std::string& p : paths)
      if (file_exists(p)) kept.insert(p);
  }

  s.app.listing.clear();
  std::unique_ptr<Extractor> extractors[] = {make_video_extractor(s, false, &video),
                                             make_audio_extractor(s, &named),
                                             make_vobsub_extractor(s, vobsub, clock)};
  std::vector<Extractor*> run;
  for (auto& e : extractors) run.push_back(e.get());
  bool complete = false;
  {
    RecordScan scan(s, format("Extracting title %d", plan->title), std::move(pieces));
    run_extractors(s, scan, run);
    complete = scan.at_end();
  }

  Listing& out = s.app.listing;
  out.add_linef("Title %d (title set %d), chapters %d-%d, angle %d: %zu cells, %s", plan->title,
                set, plan->first_chapter, plan->last_chapter, plan->angle, plan->cells.size(),
                format_milliseconds(plan->length_ms).c_str());
  // A stop or a stream not written whole leaves partial outputs, named so by
  // the messages: the summary and the chapter files, which name every output
  // as finished, are not written, and no line reports a stream as extracted.
  // The streams that were written whole are kept, as after any failed
  // extraction; the last line names them.
  if (!complete || run_incomplete(s.demux)) {
    if (std::string kept_line = kept_whole_line(s.demux); !kept_line.empty())
      out.add_linef("%s; %s and the chapter files are not written, as not every stream was",
                    kept_line.c_str(), path_file_name(stem + ".txt").c_str());
    return false;
  }
  std::string summary = format("title %d\ntitle_set %d\nchapters %d-%d\nangle %d\nlength %s\n",
                               plan->title, set, plan->first_chapter, plan->last_chapter,
                               plan->angle, format_milliseconds(plan->length_ms).c_str());
  if (video.begun) {
    out.add_linef("Video: %s%s", path_file_name(video.path).c_str(),
                  kept.count(video.path) ? ", kept as it was" : "");
    summary += format("video %s %dx%d\n", path_file_name(video.path).c_str(), t.video.width(),
                      t.video.height());
  }
  struct MkvTrack {
    std::string path, language;
    long long delay = 0;
  };
  std::vector<MkvTrack> tracks;
  for (const AudioOut& o : audio) {
    auto id = static_cast<std::uint8_t>(*o.audio->stream_id);
    if (!named.paths.count(id)) continue;
    long long delay = 0;
    auto pts = named.first_pts.find(id);
    if (pts != named.first_pts.end() && video.first_pts)
      delay = delay_ms(pts->second, *video.first_pts);
    const std::string& lang = o.audio->attributes.language;
    if (kept.count(o.path)) {
      out.add_linef("Audio %d (stream %02x, %s, %s): %s, kept as it was", o.audio->number,
                    static_cast<unsigned>(id), audio_format_name(o.audio->attributes.format),
                    lang.empty() ? "no language" : lang.c_str(), path_file_name(o.path).c_str());
      tracks.push_back({o.path, lang, 0});
      continue;
    }
    out.add_linef("Audio %d (stream %02x, %s, %s): %s, delay %lld ms", o.audio->number,
                  static_cast<unsigned>(id), audio_format_name(o.audio->attributes.format),
                  lang.empty() ? "no language" : lang.c_str(), path_file_name(o.path).c_str(),
                  delay);
    summary += format("audio %d %s %s %s delay_ms %lld\n", o.audio->number,
                      path_file_name(o.path).c_str(), lang.empty() ? "-" : lang.c_str(),
                      audio_format_name(o.audio->attributes.format), delay);
    tracks.push_back({o.path, lang, delay});
  }
  std::vector<std::string> idx_files;
  for (const SubOut& so : subs) {
    const VobSubStream& v = vobsub[so.stream];
    const std::string& lang = so.sub->attributes.language;
    if (kept.count(v.sub_path)) {
      out.add_linef("Subtitle %d (stream %02x, %s): %s, kept as it was", so.sub->number, v.id,
                    lang.empty() ? "no language" : lang.c_str(),
                    path_file_name(v.idx_path).c_str());
      continue;
    }
    if (v.units == 0) continue;
    out.add_linef("Subtitle %d (stream %02x, %s): %s, %llu units (%llu forced)", so.sub->number,
                  v.id, lang.empty() ? "no language" : lang.c_str(),
                  path_file_name(v.idx_path).c_str(), static_cast<unsigned long long>(v.units),
                  static_cast<unsigned long long>(v.forced));
    summary +=
        format("subtitle %d %s %s units %llu forced %llu\n", so.sub->number,
               path_file_name(v.idx_path).c_str(), lang.empty() ? "-" : lang.c_str(),
               static_cast<unsigned long long>(v.units), static_cast<unsigned long long>(v.forced));
    idx_files.push_back(v.idx_path);
    tracks.push_back({v.idx_path, lang, 0});
  }
  bool ok = !s.demux.existing_file_kept;
  for (const DiscChapter& ch : plan->chapters)
    summary += format("chapter %d start %s\n", ch.number, format_milliseconds(ch.start_ms).c_str());
  const std::string xml = stem + ".chapters.xml";
  ok = write_text(s, xml, chapters_xml(*plan)) && ok;
  ok = write_text(s, stem + ".chapters.txt", chapters_text(*plan)) && ok;
  // With outputs kept, the summary would give them values this run did not read.
  if (kept.empty())
    ok = write_text(s, stem + ".txt", summary) && ok;
  else if (!file_exists(stem + ".txt"))
    out.add_linef(
        "%s is not written: the delays and units of the outputs kept are not read "
        "again (--force writes everything anew)",
        path_file_name(stem + ".txt").c_str());
  out.add_linef("Chapters: %zu, in %s and %s", plan->chapters.size(), path_file_name(xml).c_str(),
                path_file_name(stem + ".chapters.txt").c_str());
  if (!req.mkv || !ok) return ok;

  if (!program_on_path("mkvmerge")) {
    s.shell.message_box(
        "mkvmerge is not installed (Debian: apt install mkvtoolnix); the outputs are written, "
        "no Matroska file is made",
        kCaption, MessageType::ok);
    return false;
  }
  const std::string& target = *req.mkv;
  // The Matroska file is an output as any other: never the disc's files nor
  // one this run wrote (mkvmerge reads them), never a directory, FIFO or
  // device. mkvmerge writes into the temporary file made for it, which then
  // replaces the target whole.
  OutputPolicy policy;
  for (std::size_t i = 0; i < vobs.parts(); ++i)
    if (const File* f = vobs.part(i).container())
      policy.add_input(*f, format("VTS_%02d_%zu.VOB", set, i + 1));
  std::vector<std::string> written = {xml, stem + ".chapters.txt", stem + ".txt"};
  if (video.begun) written.push_back(video.path);
  for (const MkvTrack& tr : tracks) written.push_back(tr.path);
  for (const VobSubStream& v : vobsub) written.push_back(v.sub_path);
  for (const std::string& w : written) policy.add_input(w);
  OutputFile mkv = OutputFile::create(target, policy);
  if (!mkv.is_open()) {
    s.shell.message_box(mkv.message(), kCaption, MessageType::ok);
    return false;
  }
  if (s.demux.keep_existing_files && mkv.existed()) {
    mkv.abandon();
    s.shell.message_box(target + " exists and is kept; --force replaces it", kCaption,
                        MessageType::ok);
    return false;
  }
  if (!mkv.note().empty()) s.shell.message_box(mkv.note(), kCaption, MessageType::ok);
  std::vector<std::string> argv = {"mkvmerge",   "--quiet", "-o", descriptor_path(mkv.file().fd()),
                                   "--chapters", xml};
  if (video.begun) argv.push_back(video.path);
  for (const MkvTrack& tr : tracks) {
    if (!tr.language.empty()) {
      argv.push_back("--language");
      argv.push_back("0:" + tr.language);
    }
    if (tr.delay != 0) {
      argv.push_back("--sync");
      argv.push_back(format("0:%lld", tr.delay));
    }
    argv.push_back(tr.path);
  }
  ProgramRun pr = run_program(argv);
  // mkvmerge exits 1 for warnings, with the file written.
  if (!pr.started || pr.exit_status < 0 || pr.exit_status > 1) {
    mkv.abandon();
    s.shell.message_box(pr.started ? format("mkvmerge failed (exit status %d); %s is not written",
                                            pr.exit_status, target.c_str())
                                   : "Can not run mkvmerge: " + pr.error,
                        kCaption, MessageType::ok);
    return false;
  }
  if (!mkv.commit()) {
    s.shell.message_box(mkv.message(), kCaption, MessageType::ok);
    return false;
  }
  out.add_linef("Matroska: %s", target.c_str());
  return true;
}

}  // namespace quillon

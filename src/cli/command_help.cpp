#include "cli/command_help.h"

#include <cstring>

#include "cli/cli.h"

namespace quillon {

namespace {

const char* const kExitStatus =
    "0 when the command did its job (warnings go to standard error), 1 when it did not "
    "(nothing written, a stop, a record not in the file, an unreadable input, standard output "
    "not writable), 2 for a usage error.";

const char* const kDiscImages =
    "A FILE may be a file inside a disc image: the image's path, then the path inside it, as "
    "if the image were a folder: movie.iso/VIDEO_TS/VTS_01_1.VOB (names in any case; a bare name "
    "such as movie.iso/VTS_01_1.VOB is looked for in VIDEO_TS). The shell completes the "
    "image's part. A block device holding a disc reads the same way: "
    "/dev/sr0/VIDEO_TS/VTS_01_1.VOB is a file of the disc in the drive. Nothing is ever written "
    "into an image.";

const char* const kNumbers =
    "SCR is printed as base.extension: the base in 90 kHz ticks, the extension the 27 MHz "
    "remainder (0 to 299). PTS and DTS are in 90 kHz ticks.";

// Roff needs its own escapes for a backslash, a leading dot and a hyphen.
std::string roff(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\\')
      out += "\\e";
    else if (*p == '-')
      out += "\\-";
    else
      out += *p;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

std::span<const CommandHelp> command_help() {
  static const std::vector<CommandHelp> table = {
      {"list",
       "Prints what Open shows for FILE: the first sixteen records of a program stream (.VOB, "
       ".M2P), the contents page of an .IFO file, or the sub-picture unit of a .SUP file. With "
       "--first, --count or --all it lists those records of a program stream instead.",
       {{"--first", "N", "start at record N (records are numbered from 0)"},
        {"--count", "N", "list N records (16 without it)"},
        {"--all", "", "list every record from --first to the end, in one pass"},
        {"--json", "", "the records as JSON, one object a line, for scripts"}},
       {"One line per record: its number, its kind and its SCR, PTS and DTS; a video record "
        "that begins a picture adds a line with the frame number and type.",
        kNumbers}},
      {"hex",
       "Prints record RECORD (numbered from 0) of FILE as a hexadecimal dump, as HEX shows it.",
       {},
       {"A title line with the record number and file address, then 16 bytes a line. A "
        "record the file's end cuts stops at its last byte, and a line starting **** says "
        "where."}},
      {"details",
       "Decodes record RECORD of a program stream field by field, as Details shows it: pack, "
       "system and PES headers, then the navigation, video, audio or sub-picture payload. For "
       "the tables of an .IFO file use 'quillon table'.",
       {},
       {"A field a line; a line starting **** says where the record's data runs out.", kNumbers}},
      {"sup",
       "Lists the sub-picture unit of a .SUP file: its size, its table offset and the commands "
       "of its first display control sequence.",
       {},
       {}},
      {"contents",
       "Prints the contents page of a VIDEO_TS.IFO (10 lines) or VTS_nn_0.IFO (12 lines): one "
       "line per table, beginning with the table's name.",
       {},
       {}},
      {"table",
       "Prints the Details of the table whose contents-page line begins with PREFIX (case "
       "matters), for example VMGI_MAT, VTSI_MAT or VTS_PGCITI.",
       {},
       {}},
      {"disassemble",
       "Writes every table of FILE.IFO into an IFO list file, an INI file to edit and assemble "
       "again.",
       {{"-o", "LIST.INI",
         "the list file to write; without it, FILE's name ending in .INI in the current "
         "directory. It must be a name assemble takes: VIDEO_TS.INI for a video manager, "
         "VTS_nn_0.INI for a title set. -o - prints the list file on standard output"},
        {"--annotate", "",
         "write a comment in words beside each coded value: languages, stream attributes, "
         "times, user operations by name, navigation commands, sizes, the fields the assembly "
         "computes. Assemble skips everything from ; on, so an annotated list file gives the "
         "same IFO as a plain one"}},
       {"LIST.INI: one section per table or program chain, lower-case keys"}},
      {"assemble",
       "Builds an IFO file from an IFO list file named VIDEO_TS.INI or VTS_nn_0.INI, placing the "
       "tables and measuring the VOB files beside the object file (found regardless of case). "
       "The list file, as disassemble writes it, has one [section] per table or program chain "
       "(vtsi_mat, vts_ptt_srpt, vts_pgcit, vts_pgcit01, vts_c_adt, ...) of key=value lines; "
       "names ignore case. Values are decimal (vts_ast_ns=2), hex numbers with or without a "
       "leading x (vts_pgc_uop_ctl=00000004), hex byte strings of exactly their field's length "
       "(vts_ast_atrt01=04c1656e00000000: AC-3, language en), versions (vern=1.1) or text; "
       "after a value other than text only blanks and a ; comment may follow (disassemble "
       "--annotate writes one in words beside each coded value). Every other section is "
       "order-free, but in [vts_ptt_srpt] a title's chapters are the ptt_srp_pgcn_X_Y keys "
       "between its ttu_saNN and the next: do not sort it. Checked: every key a table needs, "
       "each value's notation, width and limit (8 audio streams, 32 sub-picture streams, 255 in a "
       "one-byte field), "
       "lists counted by their keys (a key after a gap is reported), the tables the management "
       "section names, and the title VOBs the cells lie in. Any problem writes nothing (exit "
       "1) unless --force is given. An example edit: disassemble VIDEO_TS/VTS_01_0.IFO -o "
       "VTS_01_0.INI, change vts_ast_atrt01=04c1656e00000000 to 04c1667200000000 (en to fr), "
       "then assemble VTS_01_0.INI -o VIDEO_TS/VTS_01_0.IFO; the .BUP follows.",
       {{"-o", "OBJECT.IFO", "the IFO file to write; without it, LIST's path ending in .IFO"},
        {"--yes", "",
         "answer Yes to the questions about VOB sizes and go on (without it they are answered "
         "No and the assembly stops)"},
        {"--force", "",
         "write OBJECT.IFO even though the assembly reported problems (a missing key, a value "
         "that is not of its notation or does not fit its field, a table the IFO needs); "
         "without it nothing is written, the last message counts the problems and the exit "
         "status is 1"},
        {"--vobs", "DIR",
         "measure the VOB files in DIR instead of beside OBJECT.IFO (the same bytes as "
         "assembling in DIR); when the list file has cells and no title VOB is found, or DIR "
         "is no folder, the assembly stops"},
        {"--no-bup", "",
         "leave the backup OBJECT.BUP as it is (by default it gets the same bytes)"}},
       {"OBJECT.IFO, replaced only when the assembly is complete and reported no problem; a "
        "stop leaves it as it was",
        "OBJECT.BUP beside it, with the same bytes (unless --no-bup)"}},
      {"extract",
       "Demultiplexes program streams into elementary-stream files in DIR. Several files are "
       "read as one stream in the order given (a title over VTS_nn_1.VOB, VTS_nn_2.VOB, ...).",
       {{"--audio", "", "every audio stream, each to its own file"},
        {"--video", "", "the video stream"},
        {"--stills", "", "MPEG stills, a file per still"},
        {"--subpictures", "", "every sub-picture unit, a file per unit"},
        {"--stream", "0xNN",
         "only the audio and sub-picture streams with these ids, as the packs carry them: "
         "0x20-0x3F sub-pictures, 0x80-0x87 AC-3, 0x88-0x8F DTS, 0xA0-0xA7 LPCM, 0xC0-0xC7 "
         "MPEG audio (ffprobe's 0x1c0 and ffmpeg's i:0x80 name them too); may be given more "
         "than once"},
        {"-d", "DIR",
         "the directory for the outputs, made (with its parents) when it does not exist, and "
         "taken away again when the run writes nothing into it; the current directory without "
         "it"},
        {"--force", "", "replace outputs that exist (without it they are kept)"},
        {"--keep-going", "",
         "pass over illegal records instead of stopping, and report how many there were"},
        {"--title", "N",
         "title N of the disc DISC (a VIDEO_TS folder, its parent, a file in it or a disc "
         "image; 'quillon disc' numbers the titles): its cells in play order across the VOB "
         "files, read once, into the video, each audio stream, each sub-picture stream as "
         "VobSub (.idx/.sub), its chapters and a summary"},
        {"--chapters", "F-L", "only chapters F to L (times then start at chapter F)"},
        {"--angle", "A",
         "angle A of the title's angle blocks (1 without it); a title without angle blocks "
         "has angle 1 only"},
        {"--mkv", "FILE.mkv",
         "then run mkvmerge on the title's outputs, with their languages, delays and chapters"}},
       {"audioNN.AC3, audioNN.DTS, audioNN.MPA, audioNN.WAV: an audio stream (NN its number; "
        "LPCM as a little-endian WAV file)",
        "video.M2V: the video stream",
        "stills0001.m2v, stills0002.m2v, ...: one still each, split after each sequence end "
        "code",
        "subpictureSSNNNN.SUP: sub-picture unit NNNN of stream SS ('quillon sup' lists it)",
        "with --title N: titleNN-video.m2v; titleNN-audioA-LANG.ac3/.dts/.mpa/.wav (A as a "
        "player counts the streams, 1-8); titleNN-subtitleS-LANG.idx and .sub (S 1-32); "
        "titleNN.chapters.xml (Matroska) and titleNN.chapters.txt (CHAPTER01=...); titleNN.txt, "
        "every output with its language and the audio delays",
        "NAME.partial: what a run that stopped (a cancel, an interrupt, a bad record, a full "
        "disk) wrote of a new output, never under the output's own name; the outputs it did "
        "finish are kept, named on its last line (Kept, written whole: ...)"}},
      {"disc",
       "The whole disc at a glance: titles, chapters, cells, streams, menus, and the problems "
       "found when the IFO files are checked against the VOB files. PATH is a VIDEO_TS folder, "
       "its parent, or any IFO file in it; a disc image (movie.iso), a block device holding a disc "
       "(/dev/sr0), or a folder or file inside an image (movie.iso/VIDEO_TS). Names are found "
       "regardless of case.",
       {{"--json", "", "the same as one JSON document, for scripts"},
        {"--check", "",
         "only the problems, and exit status 1 when there are any (without it the exit status "
         "is 0 when the disc could be read, whatever is found; 1 when it, or the image it lies "
         "in, can not be read)"}},
       {}},
      {"check",
       "The disc checked as a player reads it, the same as 'quillon disc PATH --check': every "
       "IFO against its backup, the tables against each other and against the VOB files, read "
       "once. Prints only the problems; exit status 1 when there are any.",
       {{"--json", "", "{\"folder\", \"problems\"} as one JSON document"}},
       {}},
  };
  return table;
}

const CommandHelp* help_for(const std::string& name) {
  for (const CommandHelp& h : command_help())
    if (name == h.name) return &h;
  return nullptr;
}

void print_usage(std::FILE* out) {
  std::fprintf(
      out,
      "usage: quillon [FILE]\n"
      "       quillon -asm=LIST.INI -obj=OBJECT.IFO [--vobs DIR] [--yes] [--force] [--no-bup]\n");
  for (const CliCommand& c : cli_commands())
    std::fprintf(out, "       quillon %s %s\n", c.name, c.usage);
  std::fprintf(out, "       quillon help [COMMAND]\n");
}

namespace {
// Wraps text at about 78 columns with the given indent.
void print_wrapped(std::FILE* out, const char* text, int indent, int first_used = 0);
}  // namespace

void print_help(std::FILE* out) {
  print_usage(out);
  std::fprintf(out, "\n");
  for (const CliCommand& c : cli_commands()) std::fprintf(out, "  %-12s %s\n", c.name, c.summary);
  std::fprintf(out,
               "\nWithout a command the window opens, with FILE loaded when one is given; where "
               "no\nwindow can be shown, 'quillon FILE' prints what Open would show. "
               "'quillon help COMMAND'\nor 'quillon COMMAND --help' describes one command; "
               "'--' ends the options.\nMessages go to standard error as 'Caption: text'.\n\n"
               "Exit status: %s\n",
               kExitStatus);
  std::fprintf(out, "\n");
  print_wrapped(out, kDiscImages, 0);
}

namespace {

void print_wrapped(std::FILE* out, const char* text, int indent, int first_used) {
  int col = first_used;
  if (col < indent) {
    std::fprintf(out, "%*s", indent - col, "");
    col = indent;
  }
  const char* p = text;
  bool first = true;
  while (*p) {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end && *end != ' ') ++end;
    int len = static_cast<int>(end - p);
    if (len == 0) break;
    if (!first && col + 1 + len > 78) {
      std::fprintf(out, "\n%*s", indent, "");
      col = indent;
    } else if (!first) {
      std::fputc(' ', out);
      ++col;
    }
    std::fwrite(p, 1, static_cast<std::size_t>(len), out);
    col += len;
    first = false;
    p = end;
  }
  std::fputc('\n', out);
}

const CliCommand* command_named(const std::string& name) {
  for (const CliCommand& c : cli_commands())
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace

void print_command_help(std::FILE* out, const std::string& name) {
  const CliCommand* c = command_named(name);
  const CommandHelp* h = help_for(name);
  if (!c) return;
  std::fprintf(out, "usage: quillon %s %s\n\n", c->name, c->usage);
  print_wrapped(out, h ? h->description : c->summary, 0);
  if (h && !h->options.empty()) {
    std::fprintf(out, "\nOptions:\n");
    for (const OptionHelp& o : h->options) {
      std::string head = std::string("  ") + o.option;
      if (*o.argument) head += std::string(" ") + o.argument;
      std::fputs(head.c_str(), out);
      int used = static_cast<int>(head.size());
      if (used + 2 > 20) {
        std::fputc('\n', out);
        used = 0;
      }
      print_wrapped(out, o.text, 20, used);
    }
  }
  if (h && !h->outputs.empty()) {
    std::fprintf(out, "\nOutput:\n");
    for (const char* item : h->outputs) print_wrapped(out, item, 2);
  }
  std::fprintf(out, "\nExit status: ");
  print_wrapped(out, kExitStatus, 13, 13);
}

void print_man_page(std::FILE* out) {
  std::fprintf(out,
               ".TH QUILLON 1 \"\" \"quillon %s\" \"User Commands\"\n"
               ".SH NAME\nquillon \\- inspect and author the files of a DVD\\-Video disc\n"
               ".SH SYNOPSIS\n.nf\n",
               QUILLON_VERSION);
  std::fprintf(out, "\\fBquillon\\fR [\\fIFILE\\fR]\n");
  std::fprintf(out,
               "\\fBquillon\\fR \\-asm=\\fILIST.INI\\fR \\-obj=\\fIOBJECT.IFO\\fR "
               "[\\-\\-vobs \\fIDIR\\fR] [\\-\\-yes] [\\-\\-force] [\\-\\-no\\-bup]\n");
  for (const CliCommand& c : cli_commands())
    std::fprintf(out, "\\fBquillon %s\\fR %s\n", c.name, roff(c.usage).c_str());
  std::fprintf(out, "\\fBquillon help\\fR [\\fICOMMAND\\fR]\n.fi\n");
  std::fprintf(
      out,
      ".SH DESCRIPTION\n"
      "Without a command, \\fBquillon\\fR opens its window, with \\fIFILE\\fR loaded when one is "
      "given. Where no window can be shown, \\fBquillon\\fR \\fIFILE\\fR prints what Open would "
      "show. Every command prints the lines the window would show to standard output, one line "
      "per line, and its messages to standard error as \\(lqCaption: text\\(rq. "
      "\\fB\\-\\-\\fR ends the options; \\fB\\-\\-help\\fR and \\fB\\-\\-version\\fR work "
      "everywhere.\n"
      ".PP\n"
      "\\fB\\-asm=\\fR\\fILIST.INI\\fR \\fB\\-obj=\\fR\\fIOBJECT.IFO\\fR assembles the list file "
      "into the IFO file without a window, as \\fBassemble\\fR does; \\fB\\-\\-yes\\fR answers "
      "its questions Yes and \\fB\\-\\-force\\fR writes it despite reported problems.\n"
      ".SH COMMANDS\n");
  for (const CliCommand& c : cli_commands()) {
    const CommandHelp* h = help_for(c.name);
    std::fprintf(out, ".SS \"%s %s\"\n%s\n", c.name, roff(c.usage).c_str(),
                 roff(h ? h->description : c.summary).c_str());
    if (h) {
      for (const OptionHelp& o : h->options)
        std::fprintf(
            out, ".TP\n\\fB%s\\fR%s%s\n%s\n", roff(o.option).c_str(), *o.argument ? " " : "",
            *o.argument ? ("\\fI" + roff(o.argument) + "\\fR").c_str() : "", roff(o.text).c_str());
      for (const char* item : h->outputs) std::fprintf(out, ".PP\n%s\n", roff(item).c_str());
    }
  }
  std::fprintf(out, ".SH DISC IMAGES\n%s\n", roff(kDiscImages).c_str());
  std::fprintf(out,
               ".SH EXIT STATUS\n%s\n"
               ".SH FILES\n"
               ".TP\n\\fI$XDG_CONFIG_HOME/falvane/falvane.ini\\fR\n"
               "(default \\fI~/.config/falvane/falvane.ini\\fR) section \\fBquillon\\fR: the last "
               "directory, the recent files and the window's place.\n",
               roff(kExitStatus).c_str());
}

}  // namespace quillon

#pragma once
#include <string>
#include <vector>

namespace quillon {

// What the extract selection asked for; cleared at every run of the command.
struct ExtractChoices {
  bool audio = false;
  bool video = false;
  bool stills = false;
  bool subpictures = false;
  bool ifo_disassembly = false;
};

struct DemuxState {
  ExtractChoices choices;
  // Set by the command line without --force: an existing file is never replaced.
  bool keep_existing_files = false;
  // Regular input files are mapped rather than read; off, every file is read.
  bool map_input = true;
  // Every output created since the run began, so no run writes a file twice.
  std::vector<std::string> run_outputs;
  // How the extractions since the run began went (the command line's exit status).
  bool illegal_record_reported = false;
  bool file_error_reported = false;
  bool existing_file_kept = false;

  void start_run() {
    run_outputs.clear();
    illegal_record_reported = false;
    file_error_reported = false;
    existing_file_kept = false;
  }
};

}  // namespace quillon

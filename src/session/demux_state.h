#pragma once
#include <csignal>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/input_file.h"

namespace quillon {

// What the extract selection asked for; cleared at every run of the command.
struct ExtractChoices {
  bool audio = false;
  bool video = false;
  bool stills = false;
  bool subpictures = false;
  bool ifo_disassembly = false;
  bool ifo_annotation = false;  // the disassembly's list file with comments in words
};

// A file read after the open one, as the continuation of the same stream (the
// VTS_nn_2.VOB ... of a title).
struct JoinedInput {
  std::string path;
  InputFile file;
};

struct DemuxState {
  ExtractChoices choices;
  // Set by the command line without --force: an existing file is never replaced.
  bool keep_existing_files = false;
  // Set by --keep-going: illegal records are passed over and counted, not a stop.
  bool keep_going = false;
  // Read after the open file, in this order, as one stream.
  std::vector<JoinedInput> joined_inputs;
  // Files read by a run that are neither of those (a title's VOB files): never an output.
  std::vector<std::pair<const File*, std::string>> other_inputs;
  // Audio and sub-picture streams to extract (sub-stream ids 0x20-0xA7, MPEG
  // audio 0xC0-0xC7); empty: every stream.
  std::vector<std::uint8_t> stream_filter;
  // Where the outputs go under their default names, with no Save As dialog;
  // empty: each output is asked for.
  std::string output_folder;
  // Set while the caller of a scan shows the progress (begun and ended around it).
  bool run_progress = false;
  // Set by a front end's signal handler: the running extraction stops as a Cancel does.
  const volatile std::sig_atomic_t* stop_request = nullptr;

  // In memory instead of files, for the fuzz targets: when set, the scan reads
  // this (bytes through a MemorySource) instead of the open file, and outputs
  // go to memory_files.
  const ByteSource* memory_input = nullptr;
  std::map<std::string, std::vector<std::uint8_t>> memory_files;

  // Every output created since the run began, so no run writes a file twice.
  std::vector<std::string> run_outputs;
  // Of them, the new files a stop left partial, under the names they were kept as (X.partial).
  std::vector<std::string> run_partials;
  // And those finished whole under their own names.
  std::vector<std::string> run_finished;
  // How the extractions since the run began went (the command line's exit status).
  bool illegal_record_reported = false;
  bool file_error_reported = false;
  bool existing_file_kept = false;
  bool stopped = false;  // cancelled or interrupted

  bool wanted(std::uint8_t stream_id) const {
    if (stream_filter.empty()) return true;
    for (std::uint8_t id : stream_filter)
      if (id == stream_id) return true;
    return false;
  }

  void start_run() {
    run_outputs.clear();
    run_partials.clear();
    run_finished.clear();
    memory_files.clear();
    illegal_record_reported = false;
    file_error_reported = false;
    existing_file_kept = false;
    stopped = false;
  }
};

}  // namespace quillon

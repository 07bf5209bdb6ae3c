#pragma once
// Runs another program with its arguments as they are (no shell), waiting for it.
#include <string>
#include <vector>

namespace quillon {

struct ProgramRun {
  bool started = false;  // false: not found or could not be started (error says why)
  int exit_status = -1;  // when it exited; -1 when a signal ended it
  std::string error;
};
// argv[0] is looked for on PATH.
ProgramRun run_program(const std::vector<std::string>& argv);
// Whether a program of that name is on PATH.
bool program_on_path(const std::string& name);
// A path by which a program this process runs opens the file behind one of
// our descriptors (its writes land in that file, whatever its name): a
// program that wants a file name can so write into an output made here.
std::string descriptor_path(int fd);

}  // namespace quillon

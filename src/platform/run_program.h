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

}  // namespace quillon

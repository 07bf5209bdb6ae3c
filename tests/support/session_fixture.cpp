#include "support/session_fixture.h"

namespace quillon::test {

TestSession::TestSession() {
  SessionConfig config;
  config.settings_path = dir.file("config/falvane/falvane.ini");
  config.default_dir = dir.path();
  session_ptr = std::make_unique<Session>(shell, config);
  ifo_ptr = std::make_unique<IfoContext>(ifo_context(*session_ptr));
}

std::string sample_path(const std::string& name) {
  return std::string(QUILLON_TEST_DATA) + "/sample/VIDEO_TS/" + name;
}

}  // namespace quillon::test

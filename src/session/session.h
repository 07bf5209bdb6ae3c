#pragma once
// All state of the system in one place, grouped by the layer that owns it.
// A test builds a fresh Session; nothing is shared between two sessions.
#include <string>

#include "platform/listing.h"
#include "platform/scroll_bar.h"
#include "platform/shell.h"
#include "session/demux_state.h"
#include "session/disc_state.h"
#include "session/file_context.h"
#include "session/ifo_state.h"
#include "session/stream_state.h"

namespace quillon {

struct SessionConfig {
  std::string settings_path;  // the settings INI file
  std::string default_dir;    // the directory offered before any was remembered
};

// From the environment: $XDG_CONFIG_HOME/falvane/falvane.ini (or ~/.config/...), home directory.
SessionConfig default_config();

struct AppState {
  FileContext file;
  Listing listing;
  ScrollBar scroll;
  SessionConfig config;
  DiscOverview disc;
};

struct Session {
  explicit Session(Shell& s, SessionConfig c = default_config()) : shell(s) {
    app.config = std::move(c);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Shell& shell;
  AppState app;
  StreamState stream;
  DemuxState demux;
  IfoState ifo;
};

}  // namespace quillon

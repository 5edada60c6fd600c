// The state of one run, passed by reference to everything that needs it: the
// settings, the console, the random generator and the globals that the
// tagging levels share. There are no mutable globals; a test can run many
// whole scenarios in one process, each with its own Run.
#pragma once

#include <cstdint>
#include <string>

#include "base/charset.h"
#include "config/config_folder.h"
#include "config/config_table.h"
#include "config/settings.h"
#include "os/random.h"
#include "os/stack_room.h"
#include "text/charset_detection.h"
#include "toolkit/console.h"

struct Run {
  explicit Run(ConsoleBackend& backend) : Console(backend) {}

  ConfigTable Config;   // the settings as kelmo.cfg left them
  ::Settings Settings;  // the same, parsed once after kelmo.cfg (ParseSettings)
  ::Console Console;
  RandomGenerator Random;
  bool DoneFlag = false;          // set by the level that wrote the tagline, never reset
  std::int16_t NestingDepth = 0;  // active tagging levels
  int ShadowHeight = 0;           // the window height the shadow on the screen outlines; 0: none
  long StackBase = 0;             // free stack room before the first tagging level
  StackMark Stack;                // where that room was measured
  bool TagAnyName = false;        // --tag and --edit: the message's name is not tested
  NameRoots Names;                // where relative names and "~/" lead (config_folder.h)
  // The user's locale, asked once by the driver: plain ASCII files follow it,
  // and typing into an empty or ASCII tagfile uses it.
  Charset LocaleCharset = Charset::Cp437;
  Charset ConfigCharset = Charset::Cp437;  // the set of kelmo.cfg, and so of the mark
  std::string RecentFile;                  // where the taglines written lately are kept; empty: nowhere
};

// The Charset setting and the locale: what decides a file's set.
inline CharsetRule CharsetRuleOf(const Run& run) { return {run.Settings.Charset, run.LocaleCharset}; }

// The editor that --edit runs on the message before tagging it.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Set in the editor's environment. While it is set, kelmo takes its editor
// from neither $VISUAL nor $EDITOR, so an EDITOR="kelmo --edit" (or a script
// around it) runs kelmo once more and then a real editor, never itself again.
inline constexpr const char* kEditingVariable = "KELMO_EDITING";

// The editor's command: `option` (--editor), else $VISUAL, else $EDITOR,
// else vi. A value that is unset, empty or only blanks counts as none.
// Arguments are the variables' values, null when unset.
std::string ChooseEditor(const std::optional<std::string>& option, const char* visual, const char* editor,
                         const char* kelmo_editing);

// Runs `command` through "sh -c '<command> "$@"'" with `args` as its
// positional parameters, on kelmo's own terminal, and waits for it. kelmo
// ignores SIGINT and SIGQUIT meanwhile (a Ctrl-C is the editor's); the
// editor gets them as kelmo was given them.
//
// The result is kelmo's exit status when the editor did not succeed: its own
// non-zero status, 128 + the signal that killed it, or 127 when it could not
// be started. Empty when it exited with 0. When a signal ends the shell but
// not the editor it started, kelmo waits for the editor as well.
std::optional<int> RunEditor(const std::string& command, const std::vector<std::string>& args);

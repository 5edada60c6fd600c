// Which bytes of a terminal are which PC key: the key pairs of typed
// characters, and the sequences of the extended keys, from the terminal's
// terminfo entry and from the forms that terminals commonly send besides.
#pragma once

#include <cwchar>
#include <optional>
#include <vector>

#include "base/key_pair.h"
#include "platform/key_decoder.h"

// The sequences that the current terminfo entry (set up by ncurses) names for
// the PC's extended keys.
std::vector<KeyBinding> TerminfoKeyBindings();
// The sequences that terminals send whatever their terminfo entry says: the
// cursor keys in both keypad modes, Home and End in several dialects, the
// function keys of xterm and the VT220, and the application keypad.
std::vector<KeyBinding> CommonKeyBindings();
// The pair of a typed character; none for one that CP437 cannot hold.
std::optional<KeyPair> TypedKeyPair(wint_t ch);

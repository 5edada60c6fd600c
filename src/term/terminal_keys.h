// Which bytes of a terminal are which PC key: the key pairs of typed
// characters, and the sequences of the extended keys, from the terminal's
// terminfo entry and from the forms that terminals commonly send besides.
#pragma once

#include <optional>
#include <vector>

#include "base/key_pair.h"
#include "term/key_decoder.h"

// The sequences that the current terminfo entry (set up by ncurses) names for
// the PC's extended keys.
std::vector<KeyBinding> TerminfoKeyBindings();
// The sequences that terminals send whatever their terminfo entry says: the
// cursor keys in both keypad modes, Home and End in several dialects, the
// function keys of xterm and the VT220, and the application keypad.
std::vector<KeyBinding> CommonKeyBindings();
// The pair of a typed character: CR and LF are Enter, DEL and BS Backspace;
// every other character is itself. None for a code point that is no
// character (a surrogate, beyond U+10FFFF).
std::optional<KeyPair> TypedKeyPair(char32_t ch);

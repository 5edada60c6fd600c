// The keys of an ordinary keyboard, as ncurses reports them, turned into the
// key pairs of the PC keyboard: (character, 0) or (0, scan code).
#pragma once

#include <cwchar>
#include <optional>

#include "platform/screen.h"

// Teaches the current ncurses screen the sequences terminals send for the PC
// keys besides the ones their terminfo entry names.
void DefineKeyAliases();
// The pair of a function key (KEY_UP, KEY_F(10), ...); none for a key the PC
// keyboard does not have.
std::optional<KeyPair> FunctionKeyPair(wint_t key);
// The pair of a typed character; none for one that CP437 cannot hold.
std::optional<KeyPair> TypedKeyPair(wint_t ch);

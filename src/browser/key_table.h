// The browser's keys: the one table of what a key does in the list.
//
// Adding a key: add its row to kKeyTable in key_table.cpp and describe it in
// the key list of README.md ("Keys in the list") and in the KEYS section of
// doc/kelmo.1; a test compares both documents with this table.
#pragma once

#include <span>

#include "base/key_pair.h"
#include "browser/browser_state.h"
#include "browser/run.h"

using KeyAction = void (*)(Run& run, BrowserState& state);

struct BrowserKey {
  KeyPair Key;  // (character, 0) for an ordinary key, (0, scan code) for an extended one
  KeyAction Action;
};

// `key` as a key table holds it: for an ordinary key only the character
// counts, for an extended one the scan code.
constexpr KeyPair TableKey(KeyPair key) { return key.KeyChar == 0 ? key : KeyPair{key.KeyChar, 0}; }

// Every key the list acts on, one row each.
std::span<const BrowserKey> BrowserKeys();

// What `key` does in the list, or nullptr for a key that does nothing of its
// own (the rows are drawn again after it like after any other).
KeyAction ActionFor(KeyPair key);

// The search and new-tagline dialogs over the marked row.
#pragma once

#include <cstdint>
#include <string_view>

#include "browser/browser_state.h"
#include "browser/run.h"

// How an input box ended: the ending key's character.
inline constexpr std::uint8_t kEndedByCr = 13;
inline constexpr std::uint8_t kEndedByEsc = 27;
inline constexpr std::uint8_t kEndedByF10 = 0;  // only when F10 is allowed

// The top line of a box whose F10 stores the text: F10 in the list, F4.
inline constexpr std::string_view kStoringBoxKeys = "CR-accept  F10-accept/store  ESC-abord";

// Draws the input box over the marked row and edits `buffer` there; returns
// the ending key: kEndedByCr, kEndedByEsc or kEndedByF10 (only when f10_allowed).
std::uint8_t InputBox(Run& run, BrowserState& state, InputText& buffer, bool f10_allowed, std::string_view top_text);
// A confirmed search without a hit shows "No match" and leaves the marker.
void SearchDialog(Run& run, BrowserState& state);
// Moves Current to the previous (-1) or next (+1) tagline holding SearchText.
// False when there is none (an empty SearchText is in none): Current stays.
bool SearchStep(BrowserState& state, int step);
// F10 on a full list shows "Tagfile is full"; NewLine keeps the typed text. A
// text already in the tagfile is not stored again (same_tagline.h).
void NewTaglineDialog(Run& run, BrowserState& state, std::string_view tagfile_path);

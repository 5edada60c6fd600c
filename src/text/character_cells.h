// How many cells of a terminal a character takes, and which characters from
// a file must not reach the terminal at all.
#pragma once

// 1 or 2 (East Asian wide characters, most emoji); 0 for a character that is
// never shown as itself: C0 and C1 controls, DEL, the bidirectional controls
// and every character of no width (joiners, combining marks, format
// characters) or of no assigned width. Such a character is shown as U+FFFD,
// so nothing a file holds can act on the terminal or reorder what it shows.
// The same in every locale: the widths are those of Unicode.
int CharacterCells(char32_t code_point);

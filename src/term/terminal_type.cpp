/*
 * Loads the entry for TERM briefly and reads cursor_address through cur_term before freeing it; an
 * absent string is null, a cancelled one -1.
 */
#include "term/terminal_type.h"

#include <curses.h>
#include <term.h>

TerminalFitness CheckTerminalType(int fd) {
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK) return TerminalFitness::Unknown;
  const bool places_cursor = cursor_address != nullptr && cursor_address != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return places_cursor ? TerminalFitness::Usable : TerminalFitness::CannotPlaceCursor;
}

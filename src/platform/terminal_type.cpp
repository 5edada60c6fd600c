/*
 * Probes terminfo with setupterm, whose status argument makes failure return, not exit.
 */
#include "platform/terminal_type.h"

#include <curses.h>
#include <term.h>

bool KnownTerminalType(int fd) {
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK) return false;
  del_curterm(cur_term);
  return true;
}

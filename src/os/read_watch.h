// What a read that may take long asks between its blocks, and after a signal
// or a key has interrupted one that blocked, so that it can be stopped: while
// the full screen runs, the terminal backend acts there on a signal as it
// would in a key wait, and ESC or Ctrl-C stop the read as ESC ends the list.
#pragma once

class ReadWatch {
 public:
  // May end the process; false when the read is to stop (the user pressed
  // ESC or Ctrl-C, or the terminal is gone), true when it may go on.
  virtual bool WhileReading() = 0;
  // The terminal whose input should interrupt a read that blocks, or -1.
  virtual int InterruptingInput() const { return -1; }

 protected:
  ~ReadWatch() = default;
};

// What a read that may take long asks between its blocks, so that it can be
// stopped: while the full screen runs, the terminal backend acts there on a
// signal as it would in a key wait, and on ESC or Ctrl-C as on SIGINT.
#pragma once

class ReadWatch {
 public:
  // May end the process; returns when the read may go on.
  virtual void WhileReading() = 0;

 protected:
  ~ReadWatch() = default;
};

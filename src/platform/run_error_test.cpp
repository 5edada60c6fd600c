/*
 * Pins down how a failed file step becomes a run-time error: errno and step choose the code,
 * operation and file name form the location, and the report line joins both.
 */
#include "platform/run_error.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(RunError, ReportNamesCodeAndLocation) {
  EXPECT_EQ(RunErrorReport(RunError{2, "ReadConfigFile (kelmo.cfg)"}).view(),
            "Runtime error 2 at ReadConfigFile (kelmo.cfg)");
  EXPECT_EQ(RunErrorReport(RunError{101, "TagMessage (MSG.TMP)"}).view(), "Runtime error 101 at TagMessage (MSG.TMP)");
}

TEST(RunError, CodesFollowTheFailedStep) {
  struct Case {
    int errno_value;
    FileStep step;
    int code;
  };
  // The step matters as well as the errno: EISDIR gives 5 at Open but 100 at Read, while ENOSPC
  // gives 101 even at Open. A read that fails with errno 0 still gets 100.
  const Case cases[] = {
      {ENOENT, FileStep::Open, 2},       {ENOTDIR, FileStep::Open, 2},   {ELOOP, FileStep::Open, 2},
      {ENAMETOOLONG, FileStep::Open, 2}, {EACCES, FileStep::Open, 5},    {EPERM, FileStep::Open, 5},
      {EROFS, FileStep::Open, 5},        {EISDIR, FileStep::Open, 5},    {ETXTBSY, FileStep::Open, 5},
      {ENOSPC, FileStep::Open, 101},     {EIO, FileStep::Read, 100},     {EISDIR, FileStep::Read, 100},
      {0, FileStep::Read, 100},          {ENOSPC, FileStep::Write, 101}, {EDQUOT, FileStep::Write, 101},
      {EFBIG, FileStep::Write, 101},     {EIO, FileStep::Write, 101},    {EBADF, FileStep::Write, 101},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunErrorCode(c.errno_value, c.step), c.code) << "errno " << c.errno_value << " step " << int(c.step);
}

TEST(RunError, ThrowFileErrorNamesOperationAndFile) {
  try {
    ThrowFileError(EACCES, FileStep::Open, "StoreTagfile", "tagfile.txt");
    // Without this, a call that returned normally would skip the catch block and pass unchecked.
    FAIL() << "nothing thrown";
  } catch (const RunError& error) {
    EXPECT_EQ(error.code, 5);
    EXPECT_EQ(error.location.view(), "StoreTagfile (tagfile.txt)");
  }
}

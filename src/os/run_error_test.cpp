/*
 * Pins the report line, the mapping from errno and step to a code, and the error that
 * ThrowFileError builds from both. The mapping is a table of rows, so a new errno value needs one
 * more row.
 */
#include "os/run_error.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(RunError, ReportNamesCodeAndLocation) {
  EXPECT_EQ(RunErrorReport(RunError{2, "ReadConfigFile (kelmo.cfg)"}).View(),
            "Runtime error 2 at ReadConfigFile (kelmo.cfg)");
  EXPECT_EQ(RunErrorReport(RunError{101, "TagMessage (MSG.TMP)"}).View(), "Runtime error 101 at TagMessage (MSG.TMP)");
}

TEST(RunError, CodesFollowTheFailedStep) {
  struct Case {
    int ErrnoValue;
    FileStep Step;
    int Code;
  };
  // errno matters for Open alone: EISDIR gives 5 there but 100 for Read, and a Read with errno 0
  // still gives 100. ENOSPC gives 101 for both Open and Write.
  const Case cases[] = {
      {ENOENT, FileStep::Open, 2},       {ENOTDIR, FileStep::Open, 2},   {ELOOP, FileStep::Open, 2},
      {ENAMETOOLONG, FileStep::Open, 2}, {EACCES, FileStep::Open, 5},    {EPERM, FileStep::Open, 5},
      {EROFS, FileStep::Open, 5},        {EISDIR, FileStep::Open, 5},    {ETXTBSY, FileStep::Open, 5},
      {ENOSPC, FileStep::Open, 101},     {EIO, FileStep::Read, 100},     {EISDIR, FileStep::Read, 100},
      {0, FileStep::Read, 100},          {ENOSPC, FileStep::Write, 101}, {EDQUOT, FileStep::Write, 101},
      {EFBIG, FileStep::Write, 101},     {EIO, FileStep::Write, 101},    {EBADF, FileStep::Write, 101},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunErrorCode(c.ErrnoValue, c.Step), c.Code) << "errno " << c.ErrnoValue << " step " << int(c.Step);
}

TEST(RunError, ThrowFileErrorNamesOperationAndFile) {
  try {
    ThrowFileError(EACCES, FileStep::Open, "StoreTagfile", "tagfile.txt");
    // Reached only if the call returns, which would otherwise pass unnoticed.
    FAIL() << "nothing thrown";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Code, 5);
    EXPECT_EQ(error.Location.View(), "StoreTagfile (tagfile.txt)");
  }
}

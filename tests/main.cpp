// The tests' entry point: before any test runs, HOME, the XDG folders and the
// pictures folder are the run's own, whatever the environment says, so no
// test (nor the programs the tests start) touches a user's files.
#include <gtest/gtest.h>

#include "engine/platform/engine_side.h"
#include "pollywick/paths.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  pw::OwnFolders own("pollywick-tests");
  return RUN_ALL_TESTS();
}

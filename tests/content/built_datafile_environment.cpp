// The content tests read the game's files as the game does: from the datafile
// that the build packs. Reading and checking that file takes its whole size
// (over a hundred megabytes), so it is done once per test process, before the
// first test, and kept for all of them; the game library, for the datafile
// reader, is started once without a display.
#include <cerrno>
#include <cstdlib>

#include <gtest/gtest.h>

#include <allegro.h>

#include "engine/resources/resource.h"

namespace {

class BuiltDatafileEnvironment : public testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0) << allegro_error;
        orvel::SetDatafilePath(GEARHAVEN_BUILT_DATAFILE);
    }
    void TearDown() override { orvel::ClearDatafilePath(); }
};

testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new BuiltDatafileEnvironment);

}  // namespace

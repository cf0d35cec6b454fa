#pragma once

#include <gtest/gtest.h>

// Opens the test process's one OpenGL context: an 800x600 AllegroGL window on
// an X display of the process's own (an Xvfb started here, which DISPLAY then
// names for the rest of the process). Later calls do nothing. Fails the
// calling test when no context can be made.
void EnsureGlContext();

// Base of every test that draws or makes textures.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
};

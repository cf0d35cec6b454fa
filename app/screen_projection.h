#pragma once

// The projection every screen is drawn with: one unit a pixel over width x
// height, the origin at the bottom left and y upwards, and depth from 0.01 to
// 1000 in front of the eye (the main loop moves the model-view matrix three
// units in before each draw, so that the plane z = 0 is seen). The projection
// matrix is left the current one.
void SetScreenProjection(int width, int height);

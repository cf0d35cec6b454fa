/*
 * Sets an orthographic projection for every screen, so that drawing coordinates are pixels.
 */
#include "app/screen_projection.h"

#include <GL/gl.h>

namespace {

const double NEAR_PLANE = 0.01;
const double FAR_PLANE = 1000.0;

}  // namespace

void SetScreenProjection(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, NEAR_PLANE, FAR_PLANE);
}

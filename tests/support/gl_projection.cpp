/*
 * Loads an orthographic projection over a viewport on the whole test window, then switches back to
 * the model-view matrix for drawing.
 */
#include "tests/support/gl_projection.h"

#include <GL/gl.h>

namespace {

// Kept equal to the 800x600 window that EnsureGlContext opens, so the viewport covers exactly that
// window.
const int DISPLAY_WIDTH = 800;
const int DISPLAY_HEIGHT = 600;

}  // namespace

void SetPixelProjection(double nearPlane, double farPlane) {
    glViewport(0, 0, DISPLAY_WIDTH, DISPLAY_HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, DISPLAY_WIDTH, 0, DISPLAY_HEIGHT, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
}

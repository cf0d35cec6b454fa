#pragma once

// The GL tests' view of the 800x600 test display: the viewport on all of it,
// one unit a pixel with the origin at the bottom left and y upwards, and
// depth from nearPlane to farPlane in front of the eye (negative values lie
// behind it, so a range about 0 shows what is drawn at z = 0 without a move).
// The model-view matrix is the current one afterwards.
void SetPixelProjection(double nearPlane, double farPlane);

#pragma once

// The geometry of the play field. The game always runs in an 800x600 window;
// the play field fills it above the minimap strip at the bottom, and the
// view scrolls horizontally only, so the play height always fits the screen.
const int SCREEN_WIDTH = 800;
const int SCREEN_HEIGHT = 600;
const int MINIMAP_HEIGHT = 100;
const int PLAY_HEIGHT = SCREEN_HEIGHT - MINIMAP_HEIGHT;

// The widest level: the minimap shows the whole level across the screen at
// MINIMAP_HEIGHT / PLAY_HEIGHT of its size.
const int MAX_LEVEL_WIDTH = SCREEN_WIDTH * PLAY_HEIGHT / MINIMAP_HEIGHT;

// The display's top panel (resources/UI/backdrop.bbq, drawn by
// tools/art/draw_hud.py) covers the top of the play field this many pixels
// deep, and an airship's picture reaches up to this many pixels above the
// top of its hull, the highest point that touches the ceiling.
const int TOP_PANEL_HEIGHT = 84;
const int AIRSHIP_PICTURE_ABOVE_HULL = 20;
// The ceiling's lower face, in pixels above the ground line: an airship
// pressed against it still shows whole below the top panel, since the view
// does not follow it up.
const int CEILING_HEIGHT = PLAY_HEIGHT - TOP_PANEL_HEIGHT - AIRSHIP_PICTURE_ABOVE_HULL;

// Pixels per world unit: level files and object definitions are in pixels,
// the physics world in world units.
const float WORLD_SCALE = 30.0f;

// The sides.
const int TEAM_GOOD = 1;
const int TEAM_BAD = -1;
const int TEAM_NONE = 0;

// Seconds per unit of the computer's buying timer in skirmish mode.
const float SKIRMISH_PURCHASE_TIME_PER_UNIT = 6.0f;

// Where the view stands: 0 shows the level's left end, 1 its right end. The
// view keeps the airship (x in pixels) centred until it comes within half a
// screen of either end. A level no wider than the screen does not scroll.
float ScrollFraction(float levelWidth, float airshipX);

// How far the world is drawn shifted left, in pixels, at a scroll fraction:
// the part of the level that lies beyond the screen times the fraction.
float ScrollOffset(float levelWidth, float fraction);

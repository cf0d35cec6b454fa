#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/exception.h"
#include "engine/core/properties.h"
#include "engine/core/property_key.h"
#include "engine/resources/picture_limits.h"
#include "game/play/level_loading_stopped.h"
#include "game/play/play_field.h"
#include "game/play/product.h"

// One object that a level places: a unit or a building spawned from its
// object definition when the level loads.
struct PlacedObject {
    int team = TEAM_NONE;
    PropertyKey type;
    int priority = 0;  // draw priority handed to the unit's sprites; 0 keeps its own
    // Rows are the axes, the fourth row the position, in play-field pixels.
    float matrix[16] = {};
};

// The products of one side's factory: a menu value per buyable unit type in
// product order; 0 keeps the type off the menu.
typedef std::array<int, PRODUCT_UNIT_COUNT> PurchaseMenu;

// Everything "level.txt" says, checked and in plain form. Levels are files
// that players write themselves (the skirmish "extra levels"), so the reader
// checks every key the game relies on before anything of the level is built:
// a level either reads whole or fails with a message naming the file and
// the key, and a failure leaves nothing behind.
struct LevelFile {
    std::string path;                 // the file read
    std::string folder;               // the level's folder; every file name below lies in it
    orvel::PropertiesPtr properties;  // the parsed file, kept for the life of the level

    std::string music;                    // empty when the level has none
    std::string skyLayer;                 // empty when the level has none
    std::string mountainsLayer;           // empty when the level has none
    std::vector<std::string> foreground;  // tile sprites, left to right
    std::vector<std::string> midground;   // tile sprites, left to right
    float midgroundScrollRatio = 0.3f;

    std::vector<int> nodeHeights;  // terrain heights in pixels, one per node
    int nodeSpacing = 0;           // pixels between two nodes

    std::vector<PlacedObject> placedObjects;
    size_t goodFactory = 0;  // index in placedObjects of side 1's factory
    size_t badFactory = 0;   // index in placedObjects of side 2's factory

    PurchaseMenu goodPurchaseMenu = {};
    PurchaseMenu badPurchaseMenu = {};

    bool enemyAirship = true;
    // Read only when the level says whether side 2 has an airship, outside
    // skirmish mode; empty otherwise.
    orvel::PropertiesPtr aiCapabilities;
    // Seconds of the computer's buying timer per unit; skirmish uses its own.
    float purchaseTimePerUnit = SKIRMISH_PURCHASE_TIME_PER_UNIT;
    bool enemyBuy = true;
    // Side 2's purchase groups as product indices; skirmish mode reads the
    // skirmish groups instead.
    std::vector<std::vector<int>> purchaseGroups;
};

// The object type of the building that makes a side's units.
extern const PropertyKey STATIC_FACTORY;

// The keys of "level.txt" that name the level's pictures.
extern const PropertyKey SKY_LAYER_KEY;
extern const PropertyKey MOUNTAINS_LAYER_KEY;
extern const PropertyKey FOREGROUND_KEY;
extern const PropertyKey MIDGROUND_KEY;

// The largest level file: the widest level with a node every pixel, its
// objects and its comments stay far below it. A larger file is refused
// unread, so that no file can hold the game up or fill its memory.
const size_t MAX_LEVEL_FILE_BYTES = size_t(1) << 20;

// The largest picture of each kind that a level shows, from our own with
// room to spare: skies and mountains of 1024x512, tiles of 512x384 and
// previews of 780x86 (the skirmish list's "preview.jpg" beside
// "level.txt"). Either side may grow a good deal as long as the pixels stay
// within about four times ours. A tile's bound holds for every frame of its
// sprite, and its frames together hold at most orvel::MAX_SHEET_PIXELS.
const orvel::PictureLimits SKY_PICTURE_LIMITS = {2048, 2048, 2048 * 1024};
const orvel::PictureLimits MOUNTAINS_PICTURE_LIMITS = {4096, 2048, 2048 * 1024};
const orvel::PictureLimits TILE_PICTURE_LIMITS = {2048, 2048, 1024 * 1024};
const orvel::PictureLimits PREVIEW_PICTURE_LIMITS = {2048, 512, 1024 * 256};

// Parses a level file (or another file of the levels' form) that is at most
// MAX_LEVEL_FILE_BYTES long; a file that is longer, loose or in the
// datafile, is refused by its size before any of it is read. Throws orvel::ExceptionGeneral naming
// the file when it is longer or its syntax is broken; orvel::ExceptionFileNotFound when it is
// missing.
orvel::PropertiesPtr ParseLevelFile(const std::string& path);

// Reads and checks "level.txt" of a level folder. Throws orvel::ExceptionGeneral
// naming the file and the key for every missing, mistyped or out-of-range
// value, for a level without exactly one factory per side, for terrain of
// more nodes or a wider spacing than the widest level (MAX_LEVEL_WIDTH) can
// use, for an object placed outside the level the terrain spans or with a
// matrix that does not stand it upright in the play field at its own size
// (an axis scaled, sheared or turned out of the plane) and for a negative midground scroll ratio;
// orvel::ExceptionFileNotFound when the file is missing.
LevelFile ReadLevelFile(const std::string& folder, bool skirmishMode);

// A level's pictures together. Each picture is bounded by its kind's limits
// above, but a level may name many: the budget bounds the pixels decoded
// for all of them together (the sky, the mountains and each tile's sheet
// once), the frames of all its tiles and the tiles of each row. Our largest
// levels have a sky and mountains of 1024x512 and eleven tiles of 512x384,
// 3,211,264 pixels, seven tiles in the foreground and four in the
// midground; the budget is about five times the pixels, and holds a sky,
// mountains and a tile's sheet each at its kind's limit besides a row of
// tiles.
const uint64_t MAX_LEVEL_PICTURE_PIXELS = uint64_t(1) << 24;
// The bytes of the files that a level's pictures are read from together
// (the sky, the mountains, each tile's sprite description and each frame's
// picture once), which the checks and the loads read: ours are at most
// 10,796,363 bytes.
const uint64_t MAX_LEVEL_PICTURE_FILE_BYTES = uint64_t(64) << 20;
const size_t MAX_LEVEL_TILE_FRAMES = 256;
const size_t MAX_ROW_TILES = 64;

// What the headers of a level's tiles say of its rows, in pixels.
struct TileRowWidths {
    uint32_t foreground = 0;
    uint32_t midground = 0;
};

// Checks each file that the level names (its music, sky, mountains and the
// tiles of both rows) before any picture is decoded, and returns the rows'
// widths from the tiles' headers. Each file is opened as the reader of its
// kind opens it, without blocking, and checked once however often the
// level names it; of a picture no more is read than its header needs: the
// first bytes of a .bbq, the markers of a JPEG up to the end of its image
// or its scans beyond the most. A tile's sprite description is read for
// the pictures of its frames. `stopRequested` is asked before each file,
// and LevelLoadingStopped thrown once it is true.
//
// Throws orvel::ExceptionGeneral naming the level file, the key (and a
// tile's place in its row) and the file for one that is missing, is no
// regular file (a folder, a FIFO, a device), is larger than its kind's
// reader reads (orvel::MaxImageFileBytes, orvel::MaxSpriteFileBytes,
// orvel::OggPlayer::MAX_FILE_BYTES), is a picture larger than its kind's
// limits (SKY_PICTURE_LIMITS and the others), of more than
// orvel::MAX_JPEG_SCANS scans or cut short, is a tile whose frames differ
// in size or hold more than orvel::MAX_SHEET_PIXELS in all, or cannot be
// read as its kind; and naming the level file and what is over for a
// level over its budget (MAX_LEVEL_PICTURE_PIXELS,
// MAX_LEVEL_PICTURE_FILE_BYTES, MAX_LEVEL_TILE_FRAMES, MAX_ROW_TILES) or
// whose foreground is wider than MAX_LEVEL_WIDTH.
TileRowWidths CheckNamedFiles(const LevelFile& level, StopRequestedCheck stopRequested);

// Checks a level folder as far as it can be without building the level:
// parses its "level.txt" as ParseLevelFile does and checks the files that
// its keys name as CheckNamedFiles does. A key that is absent names no file
// here; ReadLevelFile says which keys a level needs. Throws as those two do.
void CheckLevelFolder(const std::string& folder, StopRequestedCheck stopRequested);

// Checks the level's ground against the width of its foreground tiles
// (pixels), which are drawn to follow the nodes: the last node must lie at
// the tiles' right end or less than one spacing beyond it, and the tiles
// may be no wider than MAX_LEVEL_WIDTH. Throws orvel::ExceptionGeneral
// naming the file and the key.
void CheckGroundFitsTiles(const LevelFile& level, uint32_t levelWidth);

// Checks that the midground row, `midgroundWidth` pixels wide, covers its
// scrolling over a level `levelWidth` pixels wide at the level's scroll
// ratio (RequiredMidgroundWidth). Throws orvel::ExceptionGeneral naming the
// file.
void CheckMidgroundCovers(const LevelFile& level, float levelWidth, float midgroundWidth);

// Where messages point for a file that the level names at `key`: the key
// in quotes and, for a tile (`tile` counted from 1), its place in the row.
std::string NamedFilePlace(PropertyKey key, size_t tile = 0);

// Refuses the level for the file at `place` that its reader refused: the
// orvel::ExceptionGeneral names the level file, the place and, through
// `refusal`, the file and what is wrong.
[[noreturn]] void RefuseNamedFile(const LevelFile& level, const std::string& place,
                                  const orvel::Exception& refusal);

// Reads the purchase groups of a property file whose one key is
// "purchaseGroups" (the skirmish groups), checked like a level's.
std::vector<std::vector<int>> ReadPurchaseGroupsFile(const std::string& path);

// The width that the midground row must have so that its scrolling at the
// given ratio stays covered by tiles; a level of 1024 pixels or less needs
// 1024 whatever the ratio.
float RequiredMidgroundWidth(float levelWidth, float scrollRatio);

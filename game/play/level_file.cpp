#include "game/play/level_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

#include "engine/core/exception.h"
#include "engine/core/property_file.h"
#include "engine/resources/frame_sheet.h"
#include "engine/resources/picture_limits.h"
#include "engine/resources/resource.h"
#include "engine/sound/ogg_player.h"
#include "engine/sprites/sprite_file.h"
#include "game/play/level_loading_stopped.h"

const PropertyKey STATIC_FACTORY("Static_Factory");
const PropertyKey SKY_LAYER_KEY("skyLayer");
const PropertyKey MOUNTAINS_LAYER_KEY("mountainsLayer");
const PropertyKey FOREGROUND_KEY("foreground");
const PropertyKey MIDGROUND_KEY("midground");

namespace {

const PropertyKey KEY_MUSIC("music");
const PropertyKey KEY_MIDGROUND_SCROLL_RATIO("midgroundScrollRatio");
const PropertyKey KEY_NODE_HEIGHTS("nodeHeights");
const PropertyKey KEY_NODE_SPACING("nodeSpacing");
const PropertyKey KEY_PLACED_OBJECTS("placedObjects");
const PropertyKey KEY_TEAM_NAME("teamName");
const PropertyKey KEY_TYPE("type");
const PropertyKey KEY_PRIORITY("priority");
const PropertyKey KEY_MATRIX("matrix");
const PropertyKey KEY_GOOD_PURCHASE_MENU("goodPurchaseMenu");
const PropertyKey KEY_BAD_PURCHASE_MENU("badPurchaseMenu");
const PropertyKey KEY_ENEMY_AIRSHIP("enemyAirship");
const PropertyKey KEY_AI_CAPABILITIES("AI_COMPONENT_Capabilities");
const PropertyKey KEY_PURCHASE_TIME_PER_UNIT("purchaseTimePerUnit");
const PropertyKey KEY_ENEMY_BUY("enemyBuy");
const PropertyKey KEY_PURCHASE_GROUPS("purchaseGroups");

const char TEAM_GOOD_NAME[] = "team_good";
const char TEAM_BAD_NAME[] = "team_bad";
const char LEVEL_FILE_NAME[] = "level.txt";

// The narrowest midground: the widest screen that levels were made for.
const float MIDGROUND_BASE_WIDTH = 1024.0f;

const char* TypeName(orvel::PropertyType type) {
    static const char* const names[] = {"struct", "list", "string", "int",    "float",
                                        "colour", "bool", "point",  "pointf", "nothing"};
    return type <= orvel::PROPERTY_UNSET ? names[type] : "nothing";
}

// Reads the keys of one property set of a level file. Every failure becomes
// an orvel::ExceptionGeneral naming the file, the place in it and the key,
// because whoever wrote the file must be able to find the mistake from the
// message alone.
class KeyReader {
public:
    KeyReader(const std::string& file, const orvel::Properties& set, const std::string& place)
        : file(file), set(set), place(place) {}

    bool Has(PropertyKey key) const { return set.HasProperty(key); }

    std::string String(PropertyKey key) const {
        return boost::any_cast<std::string>(Value(key, orvel::PROPERTY_STRING));
    }
    int Int(PropertyKey key) const {
        return boost::any_cast<int32_t>(Value(key, orvel::PROPERTY_INT));
    }
    float Float(PropertyKey key) const {
        return boost::any_cast<float>(Value(key, orvel::PROPERTY_FLOAT));
    }
    bool Bool(PropertyKey key) const {
        return boost::any_cast<int32_t>(Value(key, orvel::PROPERTY_BOOL)) != 0;
    }
    orvel::PropertiesPtr Struct(PropertyKey key) const {
        return boost::any_cast<orvel::PropertiesPtr>(Value(key, orvel::PROPERTY_STRUCT));
    }
    orvel::AnyVectorPtr List(PropertyKey key) const {
        return boost::any_cast<orvel::AnyVectorPtr>(Value(key, orvel::PROPERTY_LIST));
    }

    // The elements of a list as one type; `what` names the list in messages.
    std::vector<std::string> Strings(const orvel::AnyVector& list, const std::string& what) const {
        std::vector<std::string> values;
        for (size_t i = 0; i < list.Size(); ++i) {
            values.push_back(
                boost::any_cast<std::string>(Element(list, i, orvel::PROPERTY_STRING, what)));
        }
        return values;
    }
    std::vector<int> Ints(const orvel::AnyVector& list, const std::string& what) const {
        std::vector<int> values;
        for (size_t i = 0; i < list.Size(); ++i) {
            values.push_back(boost::any_cast<int32_t>(Element(list, i, orvel::PROPERTY_INT, what)));
        }
        return values;
    }
    std::vector<float> Floats(const orvel::AnyVector& list, const std::string& what) const {
        std::vector<float> values;
        for (size_t i = 0; i < list.Size(); ++i) {
            values.push_back(boost::any_cast<float>(Element(list, i, orvel::PROPERTY_FLOAT, what)));
        }
        return values;
    }
    const boost::any& Element(const orvel::AnyVector& list, size_t index, orvel::PropertyType type,
                              const std::string& what) const {
        const orvel::Property& element = list.At(index);
        if (element.type != type) {
            Fail("element " + std::to_string(index + 1) + " of " + what + " must be " +
                 Article(type) + ", not " + Article(element.type) + ".");
        }
        return element.value;
    }

    [[noreturn]] void Fail(const std::string& what) const { FailIn(file, place + what); }

    static std::string Quoted(PropertyKey key) { return "\"" + key.GetName() + "\""; }

    [[noreturn]] static void FailIn(const std::string& file, const std::string& what) {
        throw orvel::ExceptionGeneral("Level file \"" + file + "\": " + what);
    }

private:
    static std::string Article(orvel::PropertyType type) {
        const std::string name = TypeName(type);
        return (type == orvel::PROPERTY_INT ? "an " : "a ") + name;
    }

    const boost::any& Value(PropertyKey key, orvel::PropertyType type) const {
        const orvel::Properties::Map::const_iterator found = set.Find(key);
        if (found == set.end()) {
            Fail(Quoted(key) + " is missing.");
        }
        if (found->second.type != type) {
            Fail(Quoted(key) + " must be " + Article(type) + ", not " +
                 Article(found->second.type) + ".");
        }
        return found->second.value;
    }

    const std::string& file;
    const orvel::Properties& set;
    std::string place;
};

// A number as "%g" prints it: 0.5 reads 0.5, 1e30 reads 1e+30, and a zero
// of either sign 0.
std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value + 0.0);
    return text;
}

[[noreturn]] void FailLargerThanAnyLevel(const std::string& path) {
    KeyReader::FailIn(path, "the file is larger than " + std::to_string(MAX_LEVEL_FILE_BYTES) +
                                " bytes, more than any level needs.");
}

// The file is measured on the opened file, and one larger than any level is
// refused before a byte of it is read, however large it is or grows.
std::string ReadBoundedText(const std::string& path) {
    std::vector<char> bytes;
    try {
        bytes = orvel::ReadResource(path, MAX_LEVEL_FILE_BYTES);
    } catch (const orvel::ExceptionFileTooLarge&) {
        FailLargerThanAnyLevel(path);
    }
    return std::string(bytes.begin(), bytes.end());
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

// A file that the level names, in the one spelling by which it is read:
// "a/../t.bbq" and "./t.bbq" are "t.bbq", so that the checks, the caches
// and the loads know a file named in several ways as one.
std::string NamedFile(const std::string& folder, const std::string& name) {
    return orvel::NormaliseResourceName(InFolder(folder, name));
}

std::vector<std::string> TileNames(const KeyReader& reader, const std::string& folder,
                                   PropertyKey key) {
    std::vector<std::string> names = reader.Strings(*reader.List(key), KeyReader::Quoted(key));
    if (names.empty()) {
        reader.Fail(KeyReader::Quoted(key) + " names no tile.");
    }
    for (std::string& name : names) {
        name = NamedFile(folder, name);
    }
    return names;
}

// The files that the level names, in its folder. The tile rows are needed
// for play; `tilesNeeded` false passes over a row whose key is absent.
void ReadNamedFiles(const KeyReader& reader, bool tilesNeeded, LevelFile& level) {
    if (reader.Has(KEY_MUSIC)) {
        level.music = NamedFile(level.folder, reader.String(KEY_MUSIC));
    }
    if (reader.Has(SKY_LAYER_KEY)) {
        level.skyLayer = NamedFile(level.folder, reader.String(SKY_LAYER_KEY));
    }
    if (reader.Has(MOUNTAINS_LAYER_KEY)) {
        level.mountainsLayer = NamedFile(level.folder, reader.String(MOUNTAINS_LAYER_KEY));
    }
    if (tilesNeeded || reader.Has(FOREGROUND_KEY)) {
        level.foreground = TileNames(reader, level.folder, FOREGROUND_KEY);
    }
    if (tilesNeeded || reader.Has(MIDGROUND_KEY)) {
        level.midground = TileNames(reader, level.folder, MIDGROUND_KEY);
    }
}

// The most bytes that the reader of a file's kind reads of it.
typedef uint64_t (*FileBound)(const std::string& file);

// The walk over the files that a level names, made before any picture is
// decoded. Each file is checked once under its one name, however often the
// level names it. What the level's pictures take is added up as their
// files are opened and their headers read, and the level is refused as soon
// as it is over its budget: the bytes of the files that its pictures are
// read from, the pixels of all its pictures, the frames of all its tiles
// and the tiles of each row. The stop check is asked before each file.
class NamedFileCheck {
public:
    NamedFileCheck(const LevelFile& level, StopRequestedCheck stopRequested)
        : level(level), stopRequested(stopRequested) {}

    // Opens the file as its reader will, bounded by `maxBytes` of its
    // kind, reads none of it, and returns its size.
    uint64_t CheckFile(const std::string& what, const std::string& file, FileBound maxBytes) {
        StopIfRequested();
        try {
            return orvel::CheckResource(file, maxBytes(file));
        } catch (const orvel::Exception& refusal) {
            RefuseNamedFile(level, what, refusal);
        }
    }

    // A picture shown whole: the sky or the mountains.
    void CheckPicture(const std::string& what, const std::string& file,
                      const orvel::PictureLimits& limits) {
        if (!file.empty()) {
            const orvel::PictureHeader& header = Header(what, file, limits);
            AddPixels(what, uint64_t(header.width) * header.height);
        }
    }

    // Checks the tiles of the row at `key` in turn and returns the row's
    // width; refuses the row as soon as it is wider than `maxWidth`.
    uint32_t CheckRow(PropertyKey key, const std::vector<std::string>& tiles, uint64_t maxWidth) {
        if (tiles.size() > MAX_ROW_TILES) {
            KeyReader::FailIn(level.path, KeyReader::Quoted(key) + " names " +
                                              std::to_string(tiles.size()) +
                                              " tiles; a row holds at most " +
                                              std::to_string(MAX_ROW_TILES) + ".");
        }
        uint64_t width = 0;
        for (size_t i = 0; i < tiles.size(); ++i) {
            width += TileWidth(NamedFilePlace(key, i + 1), tiles[i]);
            if (width > maxWidth) {
                KeyReader::FailIn(level.path, "the " + KeyReader::Quoted(key) + " tiles 1 to " +
                                                  std::to_string(i + 1) + " are " +
                                                  std::to_string(width) +
                                                  " pixels wide; the widest level is " +
                                                  std::to_string(maxWidth) + " pixels.");
            }
        }
        return uint32_t(width);
    }

private:
    void StopIfRequested() const {
        if (stopRequested()) {
            throw LevelLoadingStopped();
        }
    }

    // A file that the level's pictures are read from, counted once.
    void CountFile(const std::string& what, const std::string& file, FileBound maxBytes) {
        if (!countedFiles.insert(file).second) {
            return;
        }
        fileBytes += CheckFile(what, file, maxBytes);
        if (fileBytes > MAX_LEVEL_PICTURE_FILE_BYTES) {
            KeyReader::FailIn(level.path, what + ": the files of the level's pictures up to " +
                                              "here hold " + std::to_string(fileBytes) +
                                              " bytes; a level's pictures are read from at most " +
                                              std::to_string(MAX_LEVEL_PICTURE_FILE_BYTES) + ".");
        }
    }

    // The header of picture `file`, read once; refuses the level when the
    // picture cannot be read as its kind, or exceeds `limits`.
    const orvel::PictureHeader& Header(const std::string& what, const std::string& file,
                                       const orvel::PictureLimits& limits) {
        auto found = headers.find(file);
        if (found == headers.end()) {
            CountFile(what, file, orvel::MaxImageFileBytes);
        }
        try {
            if (found == headers.end()) {
                found = headers.emplace(file, orvel::ReadPictureHeader(file)).first;
            }
            orvel::CheckPictureHeader(file, found->second, limits);
        } catch (const orvel::Exception& refusal) {
            RefuseNamedFile(level, what, refusal);
        }
        return found->second;
    }

    void AddPixels(const std::string& what, uint64_t count) {
        pixels += count;
        if (pixels > MAX_LEVEL_PICTURE_PIXELS) {
            KeyReader::FailIn(level.path, what + ": the level's pictures up to here hold " +
                                              std::to_string(pixels) +
                                              " pixels in all; a level's pictures hold at most " +
                                              std::to_string(MAX_LEVEL_PICTURE_PIXELS) + ".");
        }
    }

    // A tile is a sprite: a picture, or a description of frames of one
    // size, whose sheet holds every frame, a picture named again too. Its
    // width is that of its frames.
    uint32_t TileWidth(const std::string& what, const std::string& tile) {
        const auto known = tileWidths.find(tile);
        if (known != tileWidths.end()) {
            return known->second;
        }
        CountFile(what, tile, orvel::MaxSpriteFileBytes);
        std::vector<std::string> frames;
        try {
            frames = orvel::ReadSpriteDescription(tile).frameNames;
        } catch (const orvel::Exception& refusal) {
            RefuseNamedFile(level, what, refusal);
        }
        tileFrames += frames.size();
        if (tileFrames > MAX_LEVEL_TILE_FRAMES) {
            KeyReader::FailIn(level.path, what + ": the tiles up to here have " +
                                              std::to_string(tileFrames) +
                                              " frames in all; a level's tiles have at most " +
                                              std::to_string(MAX_LEVEL_TILE_FRAMES) + ".");
        }
        uint64_t sheetPixels = 0;
        orvel::PictureHeader first;
        for (size_t i = 0; i < frames.size(); ++i) {
            const orvel::PictureHeader& frame = Header(what, frames[i], TILE_PICTURE_LIMITS);
            if (i == 0) {
                first = frame;
            } else if (frame.width != first.width || frame.height != first.height) {
                KeyReader::FailIn(level.path, what + ": frame " + std::to_string(i + 1) + ", \"" +
                                                  frames[i] + "\", is " + SizeText(frame) +
                                                  " pixels where the first is " + SizeText(first) +
                                                  "; a tile's frames are of one size.");
            }
            sheetPixels += uint64_t(frame.width) * frame.height;
        }
        try {
            orvel::CheckSheetPixels(tile, sheetPixels);
        } catch (const orvel::Exception& refusal) {
            RefuseNamedFile(level, what, refusal);
        }
        AddPixels(what, sheetPixels);
        tileWidths.emplace(tile, first.width);
        return first.width;
    }

    static std::string SizeText(const orvel::PictureHeader& header) {
        return std::to_string(header.width) + "x" + std::to_string(header.height);
    }

    const LevelFile& level;
    StopRequestedCheck stopRequested;
    std::map<std::string, orvel::PictureHeader> headers;
    std::map<std::string, uint32_t> tileWidths;
    std::set<std::string> countedFiles;
    uint64_t fileBytes = 0;
    uint64_t pixels = 0;
    size_t tileFrames = 0;
};

void ReadScrollRatio(const KeyReader& reader, LevelFile& level) {
    if (!reader.Has(KEY_MIDGROUND_SCROLL_RATIO)) {
        return;
    }
    level.midgroundScrollRatio = reader.Float(KEY_MIDGROUND_SCROLL_RATIO);
    if (!(level.midgroundScrollRatio >= 0.0f)) {
        reader.Fail(KeyReader::Quoted(KEY_MIDGROUND_SCROLL_RATIO) + " must be 0 or more, not " +
                    NumberText(level.midgroundScrollRatio) + ".");
    }
}

// The spacing is read first: it bounds the nodes that a level can use, and
// those are counted before any is read.
void ReadTerrain(const KeyReader& reader, LevelFile& level) {
    level.nodeSpacing = reader.Int(KEY_NODE_SPACING);
    if (level.nodeSpacing <= 0) {
        reader.Fail(KeyReader::Quoted(KEY_NODE_SPACING) + " must be above 0, not " +
                    std::to_string(level.nodeSpacing) + ".");
    }
    if (level.nodeSpacing > MAX_LEVEL_WIDTH) {
        reader.Fail(KeyReader::Quoted(KEY_NODE_SPACING) + " of " +
                    std::to_string(level.nodeSpacing) + " pixels is wider than the widest level, " +
                    std::to_string(MAX_LEVEL_WIDTH) + " pixels.");
    }
    const orvel::AnyVectorPtr nodes = reader.List(KEY_NODE_HEIGHTS);
    const size_t usable = size_t(MAX_LEVEL_WIDTH / level.nodeSpacing) + 1;
    if (nodes->Size() > usable) {
        reader.Fail(KeyReader::Quoted(KEY_NODE_HEIGHTS) + " holds " +
                    std::to_string(nodes->Size()) + " nodes; at a " +
                    KeyReader::Quoted(KEY_NODE_SPACING) + " of " +
                    std::to_string(level.nodeSpacing) + " a level uses at most " +
                    std::to_string(usable) + ".");
    }
    level.nodeHeights = reader.Ints(*nodes, KeyReader::Quoted(KEY_NODE_HEIGHTS));
    if (level.nodeHeights.size() < 2) {
        reader.Fail(KeyReader::Quoted(KEY_NODE_HEIGHTS) + " needs at least two nodes.");
    }
    for (size_t i = 0; i < level.nodeHeights.size(); ++i) {
        const int height = level.nodeHeights[i];
        if (height < 0 || height > PLAY_HEIGHT) {
            reader.Fail("node " + std::to_string(i + 1) + " of " +
                        KeyReader::Quoted(KEY_NODE_HEIGHTS) + " is " + std::to_string(height) +
                        " pixels high; heights run from 0 to " + std::to_string(PLAY_HEIGHT) + ".");
        }
    }
}

// The pixels from the first node to the last.
int64_t GroundSpan(const LevelFile& level) {
    return int64_t(level.nodeHeights.size() - 1) * level.nodeSpacing;
}

int TeamOfName(const std::string& name) {
    if (name == TEAM_GOOD_NAME) {
        return TEAM_GOOD;
    }
    if (name == TEAM_BAD_NAME) {
        return TEAM_BAD;
    }
    return TEAM_NONE;
}

// An object must stand where the player can reach it: within the ground's
// span, between the bottom of the play field and its top.
void CheckInsideLevel(const KeyReader& reader, const PlacedObject& object, int64_t span) {
    const float x = object.matrix[12];
    const float y = object.matrix[13];
    if (x >= 0.0f && x <= float(span) && y >= 0.0f && y <= float(PLAY_HEIGHT)) {
        return;
    }
    reader.Fail("the object at (" + NumberText(x) + ", " + NumberText(y) +
                ") lies outside the level, which runs from (0, 0) to (" + std::to_string(span) +
                ", " + std::to_string(PLAY_HEIGHT) + ").");
}

// How far a placed object's axes may be from unit length and from square
// to each other: numbers written with two decimals are near enough.
const float AXIS_TOLERANCE = 0.01f;

// The matrix that stands an object as a level can: its x axis (a, b) turned
// in the play field's plane at the object's own size, facing the viewer or,
// turned about its upright axis, away (z axis (0, 0, -1)), with its z
// position in the plane. The physics keeps a body rigid, its own size, and
// in that plane; anything else would be drawn other than it collides.
// `length` is that of the matrix's x axis, near 1.
std::vector<float> UprightMatrix(const float* m, double length) {
    const float a = float(m[0] / length);
    const float b = float(m[1] / length);
    const float facing = m[10] < 0.0f ? -1.0f : 1.0f;
    return {a,    b,    0.0f,   0.0f, -facing * b, facing * a, 0.0f, 0.0f,
            0.0f, 0.0f, facing, 0.0f, m[12],       m[13],      0.0f, 1.0f};
}

void CheckUpright(const KeyReader& reader, const PlacedObject& object) {
    const float* m = object.matrix;
    const double length = std::hypot(double(m[0]), double(m[1]));
    if (std::fabs(length - 1.0) > AXIS_TOLERANCE) {
        reader.Fail(KeyReader::Quoted(KEY_MATRIX) + " numbers 1 and 2, the object's x axis, have " +
                    "a length of " + NumberText(length) +
                    "; a placed object keeps its own size, a length of 1.");
    }
    const std::vector<float> upright = UprightMatrix(m, length);
    for (size_t i = 0; i < upright.size(); ++i) {
        if (std::fabs(m[i] - upright[i]) > AXIS_TOLERANCE) {
            reader.Fail("number " + std::to_string(i + 1) + " of " + KeyReader::Quoted(KEY_MATRIX) +
                        " is " + NumberText(m[i]) + " where " + NumberText(upright[i]) +
                        " stands the object upright in the play field at its own size: the rows " +
                        "read (c, s, 0, 0), (-s, c, 0, 0), (0, 0, 1, 0), (x, y, 0, 1), or, " +
                        "facing the other way, (c, s, 0, 0), (s, -c, 0, 0), (0, 0, -1, 0), " +
                        "(x, y, 0, 1), with c * c + s * s = 1.");
        }
    }
}

PlacedObject ReadPlacedObject(const std::string& path, const orvel::Properties& entry, size_t index,
                              int64_t span) {
    const KeyReader reader(
        path, entry,
        KeyReader::Quoted(KEY_PLACED_OBJECTS) + " entry " + std::to_string(index + 1) + ": ");
    PlacedObject object;
    if (reader.Has(KEY_TEAM_NAME)) {
        object.team = TeamOfName(reader.String(KEY_TEAM_NAME));
    }
    const std::string type = reader.String(KEY_TYPE);
    if (type.empty()) {
        reader.Fail(KeyReader::Quoted(KEY_TYPE) + " is empty.");
    }
    object.type = PropertyKey(type);
    if (reader.Has(KEY_PRIORITY)) {
        object.priority = reader.Int(KEY_PRIORITY);
    }
    const std::vector<float> matrix =
        reader.Floats(*reader.List(KEY_MATRIX), KeyReader::Quoted(KEY_MATRIX));
    if (matrix.size() != 16) {
        reader.Fail(KeyReader::Quoted(KEY_MATRIX) + " must hold 16 numbers, not " +
                    std::to_string(matrix.size()) + ".");
    }
    std::copy(matrix.begin(), matrix.end(), object.matrix);
    CheckUpright(reader, object);
    CheckInsideLevel(reader, object, span);
    return object;
}

// Finds the one factory of a side; a level needs exactly one per side.
size_t FindFactory(const std::string& path, const std::vector<PlacedObject>& objects, int team,
                   const char* teamName) {
    size_t found = objects.size();
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].type != STATIC_FACTORY || objects[i].team != team) {
            continue;
        }
        if (found != objects.size()) {
            KeyReader::FailIn(path, "\"placedObjects\" entries " + std::to_string(found + 1) +
                                        " and " + std::to_string(i + 1) + " are both a " +
                                        STATIC_FACTORY.GetName() + " of " + teamName +
                                        "; a side has one factory.");
        }
        found = i;
    }
    if (found == objects.size()) {
        KeyReader::FailIn(path, "\"placedObjects\" holds no " + STATIC_FACTORY.GetName() + " of " +
                                    teamName + "; each side needs one.");
    }
    return found;
}

void ReadPlacedObjects(const KeyReader& reader, LevelFile& level) {
    if (reader.Has(KEY_PLACED_OBJECTS)) {
        const orvel::AnyVectorPtr entries = reader.List(KEY_PLACED_OBJECTS);
        for (size_t i = 0; i < entries->Size(); ++i) {
            const boost::any& entry = reader.Element(*entries, i, orvel::PROPERTY_STRUCT,
                                                     KeyReader::Quoted(KEY_PLACED_OBJECTS));
            level.placedObjects.push_back(ReadPlacedObject(
                level.path, *boost::any_cast<orvel::PropertiesPtr>(entry), i, GroundSpan(level)));
        }
    }
    level.goodFactory = FindFactory(level.path, level.placedObjects, TEAM_GOOD, TEAM_GOOD_NAME);
    level.badFactory = FindFactory(level.path, level.placedObjects, TEAM_BAD, TEAM_BAD_NAME);
}

PurchaseMenu ReadPurchaseMenu(const std::string& path, const KeyReader& reader, PropertyKey key) {
    const orvel::PropertiesPtr menu = reader.Struct(key);
    const KeyReader menuReader(path, *menu, KeyReader::Quoted(key) + ": ");
    PurchaseMenu values = {};
    for (int product = 0; product < PRODUCT_UNIT_COUNT; ++product) {
        values[product] = menuReader.Int(PropertyKey(ProductMenuKey(product)));
    }
    return values;
}

std::vector<std::vector<int>> ReadPurchaseGroups(const KeyReader& reader) {
    const orvel::AnyVectorPtr groups = reader.List(KEY_PURCHASE_GROUPS);
    std::vector<std::vector<int>> result;
    for (size_t i = 0; i < groups->Size(); ++i) {
        const std::string what =
            "group " + std::to_string(i + 1) + " of " + KeyReader::Quoted(KEY_PURCHASE_GROUPS);
        const boost::any& group = reader.Element(*groups, i, orvel::PROPERTY_LIST,
                                                 KeyReader::Quoted(KEY_PURCHASE_GROUPS));
        std::vector<int> products;
        for (const std::string& entry :
             reader.Strings(*boost::any_cast<orvel::AnyVectorPtr>(group), what)) {
            products.push_back(ProductOfGroupEntry(entry));
        }
        result.push_back(products);
    }
    return result;
}

void ReadSideTwo(const KeyReader& reader, bool skirmishMode, LevelFile& level) {
    if (reader.Has(KEY_ENEMY_AIRSHIP) && !skirmishMode) {
        level.enemyAirship = reader.Bool(KEY_ENEMY_AIRSHIP);
        if (reader.Has(KEY_AI_CAPABILITIES)) {
            level.aiCapabilities = reader.Struct(KEY_AI_CAPABILITIES);
        }
    }
    if (!skirmishMode) {
        level.purchaseTimePerUnit = reader.Float(KEY_PURCHASE_TIME_PER_UNIT);
    }
    if (reader.Has(KEY_ENEMY_BUY)) {
        level.enemyBuy = reader.Bool(KEY_ENEMY_BUY);
    }
    if (!skirmishMode) {
        level.purchaseGroups = ReadPurchaseGroups(reader);
    }
}

}  // namespace

orvel::PropertiesPtr ParseLevelFile(const std::string& path) {
    const std::string text = ReadBoundedText(path);
    try {
        return orvel::ParsePropertyString(text, path);
    } catch (const orvel::ExceptionSyntax& error) {
        KeyReader::FailIn(path,
                          "line " + std::to_string(error.GetLine()) + ": " + error.GetMessage());
    }
}

LevelFile ReadLevelFile(const std::string& folder, bool skirmishMode) {
    LevelFile level;
    level.folder = folder;
    level.path = InFolder(folder, LEVEL_FILE_NAME);
    level.properties = ParseLevelFile(level.path);
    const KeyReader reader(level.path, *level.properties, "");

    ReadNamedFiles(reader, true, level);
    ReadScrollRatio(reader, level);
    ReadTerrain(reader, level);
    ReadPlacedObjects(reader, level);
    level.goodPurchaseMenu = ReadPurchaseMenu(level.path, reader, KEY_GOOD_PURCHASE_MENU);
    level.badPurchaseMenu = ReadPurchaseMenu(level.path, reader, KEY_BAD_PURCHASE_MENU);
    ReadSideTwo(reader, skirmishMode, level);
    return level;
}

TileRowWidths CheckNamedFiles(const LevelFile& level, StopRequestedCheck stopRequested) {
    NamedFileCheck check(level, stopRequested);
    if (!level.music.empty()) {
        check.CheckFile(KeyReader::Quoted(KEY_MUSIC), level.music,
                        [](const std::string&) { return orvel::OggPlayer::MAX_FILE_BYTES; });
    }
    check.CheckPicture(NamedFilePlace(SKY_LAYER_KEY), level.skyLayer, SKY_PICTURE_LIMITS);
    check.CheckPicture(NamedFilePlace(MOUNTAINS_LAYER_KEY), level.mountainsLayer,
                       MOUNTAINS_PICTURE_LIMITS);
    TileRowWidths widths;
    widths.foreground = check.CheckRow(FOREGROUND_KEY, level.foreground, uint64_t(MAX_LEVEL_WIDTH));
    widths.midground = check.CheckRow(MIDGROUND_KEY, level.midground, UINT64_MAX);
    return widths;
}

void CheckLevelFolder(const std::string& folder, StopRequestedCheck stopRequested) {
    LevelFile level;
    level.folder = folder;
    level.path = InFolder(folder, LEVEL_FILE_NAME);
    level.properties = ParseLevelFile(level.path);
    ReadNamedFiles(KeyReader(level.path, *level.properties, ""), false, level);
    CheckNamedFiles(level, stopRequested);
}

void CheckGroundFitsTiles(const LevelFile& level, uint32_t levelWidth) {
    if (levelWidth > uint32_t(MAX_LEVEL_WIDTH)) {
        KeyReader::FailIn(level.path, "the " + KeyReader::Quoted(FOREGROUND_KEY) +
                                          " tiles make the level " + std::to_string(levelWidth) +
                                          " pixels wide; the widest level is " +
                                          std::to_string(MAX_LEVEL_WIDTH) + " pixels.");
    }
    const int64_t span = GroundSpan(level);
    if (span >= int64_t(levelWidth) && span - level.nodeSpacing < int64_t(levelWidth)) {
        return;
    }
    KeyReader::FailIn(
        level.path, KeyReader::Quoted(KEY_NODE_SPACING) + " of " +
                        std::to_string(level.nodeSpacing) + " does not fit the tiles: the " +
                        std::to_string(level.nodeHeights.size()) + " nodes span " +
                        std::to_string(span) + " pixels and the " +
                        KeyReader::Quoted(FOREGROUND_KEY) + " tiles " + std::to_string(levelWidth) +
                        "; the last node must lie at the tiles' right end or less "
                        "than one spacing beyond it.");
}

void CheckMidgroundCovers(const LevelFile& level, float levelWidth, float midgroundWidth) {
    if (RequiredMidgroundWidth(levelWidth, level.midgroundScrollRatio) > midgroundWidth) {
        KeyReader::FailIn(level.path, "The midground scroll ratio of " +
                                          NumberText(level.midgroundScrollRatio) +
                                          " is too high for the number of midground tiles there "
                                          "are.");
    }
}

std::string NamedFilePlace(PropertyKey key, size_t tile) {
    const std::string quoted = KeyReader::Quoted(key);
    return tile == 0 ? quoted : quoted + " tile " + std::to_string(tile);
}

void RefuseNamedFile(const LevelFile& level, const std::string& place,
                     const orvel::Exception& refusal) {
    KeyReader::FailIn(level.path, place + ": " + refusal.What());
}

std::vector<std::vector<int>> ReadPurchaseGroupsFile(const std::string& path) {
    const orvel::PropertiesPtr file = ParseLevelFile(path);
    return ReadPurchaseGroups(KeyReader(path, *file, ""));
}

float RequiredMidgroundWidth(float levelWidth, float scrollRatio) {
    const float beyond =
        levelWidth > MIDGROUND_BASE_WIDTH ? levelWidth - MIDGROUND_BASE_WIDTH : 0.0f;
    return beyond * scrollRatio + MIDGROUND_BASE_WIDTH;
}

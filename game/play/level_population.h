#pragma once

#include "engine/core/properties.h"
#include "engine/core/watcher.h"
#include "engine/physics/mechanica.h"
#include "engine/sound/sound_manager.h"
#include "engine/sprites/sprite_manager.h"
#include "game/play/level_file.h"
#include "game/units/component_body.h"
#include "game/units/components/factory_component.h"
#include "game/units/unit_stats.h"

// A side's factory as the level placed it; both empty while it has none.
struct PlacedFactory {
    ComponentBody* body = nullptr;
    FactoryComponent* factory = nullptr;
};

// Both sides' factories, side 1 first.
struct LevelFactories {
    PlacedFactory good;
    PlacedFactory bad;
};

// Where a side's lost airship comes out again once its factory has built it
// anew, in world units: over the factory's door, at the height at which the
// airships start the level, or higher where the ground under its hull would
// come nearer than a margin to its lowest point. It waits there for its
// pilot.
orvel::Vector4 AirshipReturnPoint(const LevelFile& level, const PlacedFactory& factory,
                                  const ComponentBody& airship);

// Fills a level's world with the units it starts with: the objects that the
// level file places and the two airships, each made from its definition,
// placed, added to the world (which owns it) and counted in the level's
// statistics. `watcher` (the in-game state) is told of each side's factory,
// whose fall decides the match, and of each airship. The population keeps
// nothing of its own: it is made for the load and dropped after it.
class LevelPopulation {
public:
    LevelPopulation(orvel::Mechanica& world, orvel::SpriteManager& sprites,
                    orvel::SoundManager& sounds, orvel::PropertiesPtr objectProperties,
                    UnitStats& unitStats, orvel::Watcher& watcher);

    // Places the level's objects in list order. A side-2 turret or bunker
    // gets its engineer inside, who holds it for that side. Throws the
    // engine's exception of an object that fails, naming the level file and
    // the entry, and of a side's factory without a factory component.
    LevelFactories PlaceObjects(const LevelFile& level);
    // Side 1's airship, steered by the player when `playerSteered`, else by
    // the computer, held where it starts.
    ComponentBodyPtr SpawnGoodAirship(bool playerSteered);
    ComponentBodyPtr SpawnBadAirship();

private:
    void PlaceObject(const PlacedObject& object, LevelFactories& factories);
    ComponentBodyPtr SpawnUnit(PropertyKey type, int team, const orvel::Matrix4& matrix);
    void KeepFactory(const PlacedObject& object, ComponentBody* body, LevelFactories& factories);
    ComponentBodyPtr SpawnAirship(PropertyKey type, int team, float x);

    orvel::Mechanica& world;
    orvel::SpriteManager& sprites;
    orvel::SoundManager& sounds;
    orvel::PropertiesPtr objectProperties;
    UnitStats& unitStats;
    orvel::Watcher& watcher;
};

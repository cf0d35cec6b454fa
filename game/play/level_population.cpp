#include "game/play/level_population.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "engine/core/exception.h"
#include "engine/physics/collision.h"
#include "game/play/play_field.h"
#include "game/units/components/goto_component.h"
#include "game/units/unit_event.h"
#include "game/units/unit_message.h"

namespace {

const PropertyKey FACTORY_COMPONENT("FactoryComponent");
const PropertyKey GOTO_COMPONENT("GotoComponent");
const PropertyKey ENGINEER("Engineer");
const PropertyKey GOOD_AIRSHIP("GoodAirShip");
const PropertyKey GOOD_AIRSHIP_AI("GoodAirShip_AI");
const PropertyKey BAD_AIRSHIP("BadAirShip");
// Buildings that a bad side's engineer inside holds for it.
const PropertyKey MANNED_BUILDINGS[] = {PropertyKey("Static_AntiAirTurret"),
                                        PropertyKey("Static_ArtilleryTurret"),
                                        PropertyKey("Static_Bunker")};

// Where the airships start, in pixels, and how high above a manned
// building its engineer starts.
const float GOOD_AIRSHIP_X = 560.0f;
const float BAD_AIRSHIP_X = 1560.0f;
const float AIRSHIP_Y = 300.0f;
const float ENGINEER_RISE = 50.0f;
// The least room between the ground and the lowest point of an airship
// that its factory builds again, in pixels.
const float AIRSHIP_CLEARANCE = 30.0f;

// The level's ground height at x, pixels; the ends of the ground reach on
// past either end of the level.
float GroundAt(const LevelFile& level, float x) {
    const size_t last = level.nodeHeights.size() - 1;
    const float node = std::min(std::max(x / float(level.nodeSpacing), 0.0f), float(last));
    const size_t i = std::min(size_t(node), last - 1);
    const float t = node - float(i);
    return float(level.nodeHeights[i]) * (1.0f - t) + float(level.nodeHeights[i + 1]) * t;
}

// The highest the level's ground rises from x0 to x1, pixels: at either end
// or at a node between them, since it runs straight from node to node.
float HighestGround(const LevelFile& level, float x0, float x1) {
    float highest = std::max(GroundAt(level, x0), GroundAt(level, x1));
    for (size_t i = 0; i < level.nodeHeights.size(); ++i) {
        const float x = float(level.nodeSpacing) * float(i);
        if (x > x0 && x < x1) {
            highest = std::max(highest, float(level.nodeHeights[i]));
        }
    }
    return highest;
}

}  // namespace

LevelPopulation::LevelPopulation(orvel::Mechanica& world, orvel::SpriteManager& sprites,
                                 orvel::SoundManager& sounds, orvel::PropertiesPtr objectProperties,
                                 UnitStats& unitStats, orvel::Watcher& watcher)
    : world(world),
      sprites(sprites),
      sounds(sounds),
      objectProperties(std::move(objectProperties)),
      unitStats(unitStats),
      watcher(watcher) {}

LevelFactories LevelPopulation::PlaceObjects(const LevelFile& level) {
    LevelFactories factories;
    for (size_t i = 0; i < level.placedObjects.size(); ++i) {
        try {
            PlaceObject(level.placedObjects[i], factories);
        } catch (const orvel::Exception& error) {
            // A level names its objects; say which entry of which level failed.
            throw orvel::ExceptionGeneral("Level file \"" + level.path +
                                          "\": \"placedObjects\" entry " + std::to_string(i + 1) +
                                          ": " + error.What());
        }
    }
    return factories;
}

void LevelPopulation::PlaceObject(const PlacedObject& object, LevelFactories& factories) {
    orvel::Matrix4 matrix;
    std::copy(object.matrix, object.matrix + 16, matrix.m);
    for (int i = 12; i < 15; ++i) {
        matrix.m[i] /= WORLD_SCALE;
    }
    int team = object.team;
    const bool manned = std::find(std::begin(MANNED_BUILDINGS), std::end(MANNED_BUILDINGS),
                                  object.type) != std::end(MANNED_BUILDINGS);
    if (manned && team == TEAM_BAD) {
        orvel::Matrix4 above = orvel::Matrix4::Identity();
        above.SetPosition(
            orvel::Vector4(matrix.m[12], matrix.m[13] + ENGINEER_RISE / WORLD_SCALE, matrix.m[14]));
        SpawnUnit(ENGINEER, TEAM_BAD, above);
        unitStats.Increment(UnitStats::KIND_GOT, ENGINEER, TEAM_BAD);
        team = TEAM_NONE;
    }
    const ComponentBodyPtr body = SpawnUnit(object.type, team, matrix);
    if (int16_t(object.priority) != 0) {
        body->HandleEvent(EVENT_REBUILD_SPRITE, int16_t(object.priority), nullptr);
    }
    if (object.type == STATIC_FACTORY && team != TEAM_NONE) {
        KeepFactory(object, body.get(), factories);
    }
}

ComponentBodyPtr LevelPopulation::SpawnUnit(PropertyKey type, int team,
                                            const orvel::Matrix4& matrix) {
    const ComponentBodyPtr body = std::make_shared<ComponentBody>();
    body->SpawnUnit(&world, &sprites, &sounds, objectProperties, type, team);
    body->SetFacingMatrix(matrix);
    world.AddBody(body);
    body->SendMessage(MESSAGE_SET_ARMED, 0, nullptr);
    return body;
}

// A side's factory decides the match when it falls, so the watcher hears of it.
void LevelPopulation::KeepFactory(const PlacedObject& object, ComponentBody* body,
                                  LevelFactories& factories) {
    FactoryComponent* factory =
        static_cast<FactoryComponent*>(body->GetComponent(FACTORY_COMPONENT));
    if (factory == nullptr) {
        throw orvel::ExceptionGeneral("the " + object.type.GetName() +
                                      " of a side is no factory: its definition has no " +
                                      FACTORY_COMPONENT.GetName() + ".");
    }
    body->AddWatcher(&watcher);
    PlacedFactory& side = object.team == TEAM_GOOD ? factories.good : factories.bad;
    side.body = body;
    side.factory = factory;
}

ComponentBodyPtr LevelPopulation::SpawnGoodAirship(bool playerSteered) {
    const ComponentBodyPtr airship =
        SpawnAirship(playerSteered ? GOOD_AIRSHIP : GOOD_AIRSHIP_AI, TEAM_GOOD, GOOD_AIRSHIP_X);
    if (auto* steering = static_cast<GotoComponent*>(airship->GetComponent(GOTO_COMPONENT))) {
        const orvel::Vector4 start = airship->GetPosition();
        steering->SetTargetPoint(start.x, start.y);
    }
    return airship;
}

ComponentBodyPtr LevelPopulation::SpawnBadAirship() {
    return SpawnAirship(BAD_AIRSHIP, TEAM_BAD, BAD_AIRSHIP_X);
}

ComponentBodyPtr LevelPopulation::SpawnAirship(PropertyKey type, int team, float x) {
    const ComponentBodyPtr airship = std::make_shared<ComponentBody>();
    airship->SpawnUnit(&world, &sprites, &sounds, objectProperties, type, team);
    airship->SetPosition(orvel::Vector4(x / WORLD_SCALE, AIRSHIP_Y / WORLD_SCALE, 0.0f));
    airship->AddWatcher(&watcher);
    world.AddBody(airship);
    unitStats.Increment(UnitStats::KIND_GOT, airship->GetObjectName(), airship->GetTeam());
    return airship;
}

// The airship's middle lies within its shape, so nothing of it reaches
// further below its middle than the shape's whole height.
orvel::Vector4 AirshipReturnPoint(const LevelFile& level, const PlacedFactory& factory,
                                  const ComponentBody& airship) {
    const float x = factory.body->GetPosition().x + factory.factory->GetSpawnPoint().x;
    const orvel::Vector4 extent = airship.GetCollision()->GetExtent();
    const float halfWidth = extent.x * WORLD_SCALE / 2.0f;
    const float ground =
        HighestGround(level, x * WORLD_SCALE - halfWidth, x * WORLD_SCALE + halfWidth);
    const float y = std::max(AIRSHIP_Y, ground + extent.y * WORLD_SCALE + AIRSHIP_CLEARANCE);
    return orvel::Vector4(x, y / WORLD_SCALE, 0.0f);
}

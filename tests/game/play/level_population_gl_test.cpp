/*
 * Tests that LevelPopulation, built on the world of a level PlayFixture has already started, turns
 * a level file's placed objects into bodies. The fixture snapshots the world's body list before
 * each test places anything. Added then returns only the bodies the test's PlaceObjects call
 * created, and Find picks one of them by object name and team. The unit stats and watcher handed
 * to LevelPopulation belong to the fixture, so the tests read counts and signal totals straight
 * from them. population is released before the base fixture's TearDown runs, since it was built on
 * that fixture's world and managers.
 */
#include "game/play/level_population.h"

#include <algorithm>
#include <vector>

#include "tests/game/play/play_fixture.h"

namespace {

const PropertyKey ENGINEER("Engineer");

// Builds a placed object with an identity 4x4 matrix, where indexes 0, 5, 10 and 15 (i * 5) form
// the diagonal, and writes the pixel position into indexes 12 and 13, the same slots the level
// text's matrix uses for x and y.
PlacedObject Placed(int team, const char* type, float x, float y) {
    PlacedObject object;
    object.team = team;
    object.type = PropertyKey(type);
    for (int i = 0; i < 4; ++i) {
        object.matrix[i * 5] = 1.0f;
    }
    object.matrix[12] = x;
    object.matrix[13] = y;
    return object;
}

// Populates the world of a running level a second time, from a level file
// written here, and looks at the bodies that this adds.
class LevelPopulationTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        StartLevel();
        // The engineer type is added to the stats before population is built, so the KIND_GOT
        // count the bunker test reads for it has an entry.
        stats.AddUnitType(ENGINEER);
        population.reset(new LevelPopulation(World(), *game->GetSpriteManager(),
                                             *game->GetSoundManager(), game->GetObjectProperties(),
                                             stats, watcher));
        // Taken after StartLevel, so the bodies the running level placed itself never show up in
        // Added.
        World().CopyBodyList(before);
    }

    void TearDown() override {
        population.reset();
        PlayFixture::TearDown();
    }

    std::vector<ComponentBody*> Added() const {
        std::vector<std::shared_ptr<orvel::Body>> bodies;
        World().CopyBodyList(bodies);
        std::vector<ComponentBody*> added;
        for (const auto& body : bodies) {
            // A linear search of the snapshot for each current body; the result keeps the world
            // list's order.
            if (std::find(before.begin(), before.end(), body) == before.end()) {
                added.push_back(static_cast<ComponentBody*>(body.get()));
            }
        }
        return added;
    }

    // Returns the first body matching both name and team, or nullptr when none does.
    static const ComponentBody* Find(const std::vector<ComponentBody*>& bodies, const char* type,
                                     int team) {
        for (const ComponentBody* body : bodies) {
            if (body->GetObjectName() == PropertyKey(type) && body->GetTeam() == team) {
                return body;
            }
        }
        return nullptr;
    }

    UnitStats stats;
    orvel::Watcher watcher;
    std::unique_ptr<LevelPopulation> population;
    std::vector<std::shared_ptr<orvel::Body>> before;
};

// The bunker of side 2 is side 2's through the engineer inside: the bunker
// itself belongs to nobody, the engineer starts 50 pixels above it. Side
// 1's bunker has nobody inside.
TEST_F(LevelPopulationTest, ASide2BunkerIsHeldByAnEngineerInside) {
    LevelFile level;
    level.placedObjects = {Placed(TEAM_BAD, "Static_Bunker", 1200.0f, 40.0f),
                           Placed(TEAM_GOOD, "Static_Bunker", 800.0f, 40.0f)};
    // One bunker is placed per side, and no factory.
    const LevelFactories factories = population->PlaceObjects(level);
    const std::vector<ComponentBody*> added = Added();
    EXPECT_EQ(
        std::count_if(added.begin(), added.end(),
                      [](const ComponentBody* body) { return body->GetObjectName() == ENGINEER; }),
        1);
    const ComponentBody* engineer = Find(added, "Engineer", TEAM_BAD);
    ASSERT_NE(engineer, nullptr);
    EXPECT_NEAR(engineer->GetPosition().x * WORLD_SCALE, 1200.0f, 0.01f);
    // The bunker sits at 40 pixels and the engineer starts 50 above it, so 40 + 50 = 90; positions
    // are world units, which WORLD_SCALE turns back into pixels.
    EXPECT_NEAR(engineer->GetPosition().y * WORLD_SCALE, 90.0f, 0.01f);
    EXPECT_NE(Find(added, "Static_Bunker", TEAM_NONE), nullptr);
    EXPECT_NE(Find(added, "Static_Bunker", TEAM_GOOD), nullptr);
    EXPECT_EQ(stats.Get(UnitStats::KIND_GOT, ENGINEER, TEAM_BAD), 1);
    // With no factory in the level, both returned slots stay empty.
    EXPECT_EQ(factories.good.body, nullptr);
    EXPECT_EQ(factories.bad.body, nullptr);
    EXPECT_EQ(watcher.GetSignalCount(), 0u) << "only factories and airships are watched";
}

TEST_F(LevelPopulationTest, EachSidesFactoryIsHandedBackAndWatched) {
    LevelFile level;
    level.placedObjects = {Placed(TEAM_BAD, "Static_Factory", 1800.0f, 40.0f),
                           Placed(TEAM_NONE, "Static_Factory", 1300.0f, 40.0f),
                           Placed(TEAM_GOOD, "Static_Factory", 300.0f, 40.0f)};
    const LevelFactories factories = population->PlaceObjects(level);
    ASSERT_NE(factories.good.body, nullptr);
    ASSERT_NE(factories.bad.body, nullptr);
    EXPECT_EQ(factories.good.body->GetTeam(), TEAM_GOOD);
    EXPECT_EQ(factories.bad.body->GetTeam(), TEAM_BAD);
    EXPECT_EQ(factories.good.factory,
              factories.good.body->GetComponent(PropertyKey("FactoryComponent")));
    EXPECT_EQ(factories.bad.factory,
              factories.bad.body->GetComponent(PropertyKey("FactoryComponent")));
    // The event and going-away signals of the two sides' factories: a
    // factory of nobody decides nothing.
    EXPECT_EQ(watcher.GetSignalCount(), 4u);
}

}  // namespace

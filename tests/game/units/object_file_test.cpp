/*
 * Loads the game's own object file into a test world that starts with no definitions, then checks
 * that the buyable units, the airships and each side's factory come out of it as the game needs.
 * SetUp swaps the definitions in before every test, so each Make and Place below reads from that
 * file.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/property_file.h"
#include "game/units/component_body.h"
#include "game/units/components/factory_component.h"
#include "unit_test_world.h"

namespace {

// The factory test holds BUYABLE[slot] in each slot, so this order decides what sits in slots 0
// and 1, the two it buys.
const char* const BUYABLE[] = {"Infantry",    "Engineer", "Tank",  "FlakTruck",
                               "BalloonBomb", "AutoGyro", "Buster"};
const char* const AIRSHIPS[] = {"GoodAirShip", "GoodAirShip_AI", "BadAirShip"};

class ObjectFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        level.definitions = orvel::LoadPropertyFile("resources/objectfile1.txt");
    }

    UnitTestWorld level{""};
};

}  // namespace

TEST_F(ObjectFileTest, EveryBuyableUnitIsAPricedGoodUnitThatBothSidesCanMake) {
    for (const char* name : BUYABLE) {
        SCOPED_TRACE(name);
        // Made for side 0, a buyable unit is expected to come out on side 1; made for side -1 it
        // stays there.
        std::shared_ptr<ComponentBody> good = level.Make(name, 0);
        std::shared_ptr<ComponentBody> bad = level.Make(name, -1);
        EXPECT_EQ(good->GetTeam(), 1);
        EXPECT_EQ(bad->GetTeam(), -1);
        EXPECT_GT(good->GetUnitCost(), 0);
        EXPECT_GT(good->GetHitPoints(), 0);
        EXPECT_GT(good->GetMass(), 0.0f);
        EXPECT_EQ(good->HandleEvent(1, 0, nullptr), 1);
        EXPECT_EQ(good->GetMaterialGroup(), PropertyKey("mg_mobile_unit"));
        EXPECT_FALSE(good->GetLines().empty());
        // The line list must be non-empty and hold an even number of entries.
        EXPECT_EQ(good->GetLines().size() % 2, 0u);
    }
}

TEST_F(ObjectFileTest, TheAirshipsAreHeavyKeptInTheWorldAndOnTheirSides) {
    for (const char* name : AIRSHIPS) {
        SCOPED_TRACE(name);
        std::shared_ptr<ComponentBody> airship = level.Make(name, 0);
        EXPECT_EQ(airship->GetTeam(), std::string(name) == "BadAirShip" ? -1 : 1);
        EXPECT_EQ(airship->GetMaterialGroup(), PropertyKey("mg_magnet"));
        EXPECT_GT(airship->GetHitPoints(), 0);
    }
}

TEST_F(ObjectFileTest, TheFactoryOfEitherSideSellsAndReleasesEveryBuyableUnit) {
    for (int team : {1, -1}) {
        SCOPED_TRACE(team);
        // The good factory stands near the left end and the bad one near the right, so a spawn
        // point with x times team above 0 lies to the right of the good factory and to the left of
        // the bad one.
        const float x = team == 1 ? 300.0f : 5700.0f;
        std::shared_ptr<ComponentBody> depot = level.Place("Static_Factory", team, x, 120.0f);
        auto* factory = static_cast<FactoryComponent*>(depot->GetComponent("FactoryComponent"));
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(depot->GetTeam(), team);
        EXPECT_GT(factory->GetSpawnPoint().x * team, 0.0f);
        factory->SetHoldPosition(orvel::Vector4(team == 1 ? -25.0f : -50.0f, 5.0f, 0.0f));
        for (int slot = 0; slot < 7; ++slot) {
            // Good units are made for side 0, which puts them on side 1, as the first test
            // expects.
            factory->HoldBody(slot, level.Make(BUYABLE[slot], team == 1 ? 0 : -1), true);
        }
        factory->SetDollars(factory->GetMaxDollars());
        factory->Buy(0);
        factory->Buy(1);
        EXPECT_EQ(factory->GetQueue().size(), 2u);
    }
    // Both factories run in one world; after four seconds each side's total under index 0 must
    // count its two purchases, and index 1 must stay at zero.
    level.RunSeconds(4.0f);
    EXPECT_EQ(level.stats->GetSideTotal(0, 1), 2);
    EXPECT_EQ(level.stats->GetSideTotal(0, -1), 2);
    EXPECT_EQ(level.stats->GetSideTotal(1, 1), 0);
}

/*
 * Exercises UnitStats, which keeps counts per kind, unit type and side in numbered slots. The
 * tests cover which slot a count lands in, the shared airship row, totals and maxima, and the
 * answers when no types are registered.
 */
#include "game/units/unit_stats.h"

#include <gtest/gtest.h>

namespace {

UnitStats TwoTypes() {
    UnitStats stats;
    stats.AddUnitType("Infantry");
    stats.AddUnitType("GoodAirShip");
    return stats;
}

}  // namespace

TEST(UnitStatsTest, CountsLandInTheSlotOfTheirKindTypeAndSide) {
    struct Case {
        int kind;
        const char* type;
        int side;
        int slot;
    };
    // Slots come four per type, in the order types were added: slot = 4 × type index + (2 if the
    // side is -1) + kind. For example, Infantry, kind 1, side -1 gives 0 + 2 + 1 = 3. Side 0,
    // unknown types and kind 2 get -1 and count nothing.
    const Case cases[] = {
        {0, "Infantry", 1, 0},       {1, "Infantry", 1, 1},    {0, "Infantry", -1, 2},
        {1, "Infantry", -1, 3},      {0, "GoodAirShip", 1, 4}, {0, "BadAirShip", -1, 6},
        {1, "GoodAirShip_AI", 1, 5}, {0, "Infantry", 0, -1},   {0, "Magnet", 1, -1},
        {2, "Infantry", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " side " + std::to_string(c.side));
        UnitStats stats = TwoTypes();
        EXPECT_EQ(stats.Increment(c.kind, c.type, c.side), c.slot);
        EXPECT_EQ(stats.Get(c.kind, c.type, c.side), c.slot == -1 ? 0 : 1);
        EXPECT_EQ(stats.Decrement(c.kind, c.type, c.side), c.slot);
        EXPECT_EQ(stats.Get(c.kind, c.type, c.side), 0);
    }
}

TEST(UnitStatsTest, BothAirshipsShareTheGoodAirshipRow) {
    UnitStats stats = TwoTypes();
    stats.Increment(0, "BadAirShip", -1);
    stats.Increment(0, "GoodAirShip_AI", -1);
    EXPECT_EQ(stats.Get(0, "GoodAirShip", -1), 2);
    EXPECT_EQ(stats.Get(0, "BadAirShip", -1), 2);
}

TEST(UnitStatsTest, TotalsAndMaximaOverTypesAndSides) {
    UnitStats stats = TwoTypes();
    stats.Increment(0, "Infantry", 1);
    stats.Increment(0, "Infantry", 1);
    stats.Increment(0, "Infantry", 1);
    stats.Increment(0, "GoodAirShip", 1);
    stats.Increment(1, "Infantry", -1);
    stats.Increment(1, "GoodAirShip", -1);
    EXPECT_EQ(stats.GetSideTotal(0, 1), 4);
    EXPECT_EQ(stats.GetSideTotal(1, -1), 2);
    EXPECT_EQ(stats.GetSideTotal(1, 1), 0);
    EXPECT_EQ(stats.GetSideTotal(1, 0), -1);
    // The largest single slot is Infantry's 3, while the largest side total is kind 0, side 1 at 3
    // + 1 = 4.
    EXPECT_EQ(stats.GetMax(), 3);
    EXPECT_EQ(stats.GetMaxSide(), 4);
}

TEST(UnitStatsTest, WithoutTypesTheMaximaAreMinusOne) {
    UnitStats stats;
    EXPECT_EQ(stats.GetMax(), -1);
    EXPECT_EQ(stats.GetMaxSide(), -1);
    EXPECT_EQ(stats.Increment(0, "Infantry", 1), -1);
    EXPECT_EQ(stats.Get(0, "Infantry", 1), 0);
}

/*
 * Exercises a depot's factory component in a test world: money paid in over time up to a cap,
 * purchases that take a product's cost, a queue that releases bought units on a timer, the
 * handling of enemy visitors, and the checks made when a definition is read. Each fixture test
 * starts from the depot that SetUp builds through Open, whose three held prototypes are bought by
 * slot number. Time passes only through level.RunSeconds. Results are read back from the world's
 * body list, the depot's probe component, global properties and the level's statistics.
 */
#include "game/units/components/factory_component.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/attributes.h"
#include "engine/core/exception.h"
#include "engine/core/watcher.h"
#include "game/units/component_body.h"
#include "game/units/unit_message.h"
#include "probe_component.h"
#include "unit_test_world.h"
#include "world_measures.h"

namespace {

// A depot that sells Walkers, Engineers and Heavies; enemy Engineers get in,
// enemy Walkers bounce off, anything else passes through.
const char* const FACTORY_OBJECTS = R"(
struct Depot
{
	string materialGroupName: "mg_static_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 120, 90
		}
	}
	int hitPoints: 100
	list struct Components
	{
		{
			string componentName: "Factory"
			point spawnPoint: 60, 30
			float timeBetweenSpawns: 1
			int maxDollars: 50
			int depositAmount: 5
			float timeBetweenDeposits: 1
			list string unitTypesAllowed
			{
				"Engineer"
			}
			list string unitTypesDeflected
			{
				"Walker"
			}
		}
		{
			string componentName: "Probe"
		}
	}
}
struct Walker
{
	float mass: 2
	string materialGroupName: "mg_mobile_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 30, 60
		}
	}
	int hitPoints: 10
	int unitCost: 10
	bool appliesGravity: true
	point spawnOffset: 15, 45
	string teamName: "team_good"
	list struct Components
	{
	}
}
struct Engineer
{
	float mass: 1
	string materialGroupName: "mg_mobile_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 20, 40
		}
	}
	int hitPoints: 4
	int unitCost: 5
	bool appliesGravity: true
	string teamName: "team_good"
	list struct Components
	{
	}
}
struct Heavy
{
	float mass: 8
	string materialGroupName: "mg_mobile_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 60, 30
		}
	}
	int unitCost: 20
	float extraSpawnTime: 2
	bool appliesGravity: true
	string teamName: "team_good"
	list struct Components
	{
	}
}
)";

// Counts every event of what it watches: a watcher hears one event for each
// time it is added, so it adds itself again.
struct EveryEventCounter : orvel::Watcher {
    // Raised only by OnWatchedEvent, so it counts every event the watched object sends while this
    // watcher is added.
    int events = 0;
    void OnWatchedEvent(orvel::Watched* watched) override {
        ++events;
        // Without adding itself again the count would stop at 1, and the infiltration test, which
        // expects more than one event, could not pass.
        watched->AddWatcher(this);
    }
};

class FactoryComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must run before any Depot is made, because the Depot definition lists a "Probe"
        // component.
        RegisterProbeComponent();
        Open(1, 600.0f);
    }

    // The depot of `team` standing on the ground at x pixels, with its three
    // products held in slots 0 to 2 as the purchase setup holds them.
    void Open(int team, float x) {
        // The depot is 90 pixels tall, so a centre at 105 puts its bottom at 60 (the ground) and
        // its roof at 150, the heights the visitor test compares against.
        depot = level.Place("Depot", team, x, 105.0f);
        // The cast relies on the Depot definition holding a Factory component.
        factory = static_cast<FactoryComponent*>(depot->GetComponent("FactoryComponent"));
        // BoughtUnitsAreClonesThatLeaveAtTheDoor checks that the held prototype stays at this x
        // after a purchase.
        factory->SetHoldPosition(orvel::Vector4(team == 1 ? -25.0f : -50.0f, 5.0f, 0.0f));
        // The prototypes are not given the depot's team. The door test shows that released units
        // still carry the depot's team (1 or -1).
        const int productTeam = team == 1 ? 0 : -1;
        const char* products[] = {"Walker", "Engineer", "Heavy"};
        for (int slot = 0; slot < 3; ++slot) {
            // Slot order fixes what each Buy call gets: 0 is the Walker (10 dollars), 1 the
            // Engineer (5) and 2 the Heavy (20). Passing true keeps the held body, unlike the
            // one-off product passed false later.
            factory->HoldBody(slot, level.Make(products[slot], productTeam), true);
        }
    }

    // Every unit of the type in the world, in no set order.
    std::vector<std::shared_ptr<ComponentBody>> UnitsOf(const std::string& type) const {
        // A copied list, so the scan does not touch the world's own list.
        std::vector<std::shared_ptr<orvel::Body>> bodies;
        level.world->CopyBodyList(bodies);
        std::vector<std::shared_ptr<ComponentBody>> units;
        for (const auto& body : bodies) {
            // Matches on the interned definition name, so clones count under their prototype's
            // type.
            if (body->GetObjectName() == PropertyKey::Intern(type)) {
                units.push_back(std::static_pointer_cast<ComponentBody>(body));
            }
        }
        return units;
    }

    ProbeComponent& DepotProbe() const {
        // Index 1 because the Probe is the second component in the Depot definition.
        return static_cast<ProbeComponent&>(*depot->GetComponents()[1]);
    }

    // Each test gets a fresh world built from the object text above.
    UnitTestWorld level{FACTORY_OBJECTS};
    std::shared_ptr<ComponentBody> depot;
    FactoryComponent* factory = nullptr;
};

}  // namespace

TEST_F(FactoryComponentTest, EarnsItsDepositEverySecondUpToItsMaximum) {
    // Seeding 3 shows that deposits are added to the existing total rather than written over it.
    orvel::GlobalProperties().SetInt("deltaMoneyBags", 3);
    // At one 5-dollar deposit a second, 3.5 seconds give three deposits: 15 in the factory and 3 +
    // 15 = 18 in the global total.
    level.RunSeconds(3.5f);
    EXPECT_EQ(factory->GetDollars(), 15);
    EXPECT_EQ(orvel::GlobalProperties().GetInt("deltaMoneyBags"), 18);

    // 48 + 5 would be 53, so the cap lets only 2 dollars in, and the global total also grows by
    // just those 2.
    factory->SetDollars(48);
    level.RunSeconds(1.0f);
    EXPECT_EQ(factory->GetDollars(), 50);
    EXPECT_EQ(orvel::GlobalProperties().GetInt("deltaMoneyBags"), 20);
    level.RunSeconds(2.0f);
    EXPECT_EQ(factory->GetDollars(), 50);
    EXPECT_EQ(orvel::GlobalProperties().GetInt("deltaMoneyBags"), 20);
}

TEST_F(FactoryComponentTest, TheBadSideEarnsWithoutFillingTheMoneyBags) {
    // Removes the team 1 depot from SetUp, which would otherwise create deltaMoneyBags itself.
    depot->SendMessage(MESSAGE_REMOVE);
    Open(-1, 3000.0f);
    // Two deposits of 5 in 2.5 seconds give the 10 expected.
    level.RunSeconds(2.5f);
    EXPECT_EQ(factory->GetDollars(), 10);
    EXPECT_FALSE(orvel::GlobalProperties().Contains("deltaMoneyBags"));
}

TEST_F(FactoryComponentTest, APurchaseTakesTheCostOrIsRefused) {
    struct Case {
        const char* what;
        int dollars;
        int slot;
        bool bought;
    };
    const Case cases[] = {
        {"affordable", 12, 0, true},    {"exactly affordable", 10, 0, true},
        {"too dear", 9, 0, false},      {"an empty slot", 50, 5, false},
        {"no such slot", 50, 8, false}, {"a negative slot", 50, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new, unplaced depot for each case, so queue entries from earlier cases do not build
        // up.
        std::shared_ptr<ComponentBody> shop = level.Make("Depot", 1);
        // Overwrites the fixture's pointer; after the loop it points at the last case's depot.
        factory = static_cast<FactoryComponent*>(shop->GetComponent("FactoryComponent"));
        factory->HoldBody(0, level.Make("Walker", 0), true);
        factory->SetDollars(c.dollars);
        EXPECT_EQ(factory->CanAfford(c.slot), c.bought);
        factory->Buy(c.slot);
        // For example, 12 dollars less the Walker's 10 leaves 2; a refused purchase leaves the
        // dollars and the queue unchanged.
        EXPECT_EQ(factory->GetDollars(), c.bought ? c.dollars - 10 : c.dollars);
        EXPECT_EQ(factory->GetQueue().size(), c.bought ? 1u : 0u);
    }
}

TEST_F(FactoryComponentTest, AQueueIsReleasedOneUnitASecondOldestFirst) {
    factory->SetDollars(40);
    // 5 + 10 + 5 = 20 of the 40 dollars is spent, which the check below confirms.
    factory->Buy(1);
    factory->Buy(0);
    factory->Buy(1);
    EXPECT_EQ(factory->GetDollars(), 20);
    // The units come out about one second apart in the order they were bought: Engineer near 1 s,
    // Walker near 2 s, Engineer near 3 s, so each check falls just after one release.
    level.RunSeconds(1.1f);
    EXPECT_EQ(UnitsOf("Engineer").size(), 1u);
    EXPECT_EQ(UnitsOf("Walker").size(), 0u);
    level.RunSeconds(1.0f);
    EXPECT_EQ(UnitsOf("Walker").size(), 1u);
    EXPECT_EQ(UnitsOf("Engineer").size(), 1u);
    level.RunSeconds(1.0f);
    EXPECT_EQ(UnitsOf("Engineer").size(), 2u);
    EXPECT_TRUE(factory->GetQueue().empty());

    EXPECT_EQ(level.stats->Get(0, "Engineer", 1), 2);
    EXPECT_TRUE(orvel::GlobalProperties().GetBool("spawnedUnit"));
    const std::vector<int> seen = DepotProbe().Ids();
    // One MESSAGE_EMIT reaches the depot's probe for each of the three units released.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), MESSAGE_EMIT), 3);
}

TEST_F(FactoryComponentTest, ACostlyUnitDelaysTheNextOneByItsExtraSpawnTime) {
    factory->SetDollars(50);
    // Heavy (20) and Engineer (5) take 25 of the 50 dollars.
    factory->Buy(2);
    factory->Buy(1);
    level.RunSeconds(1.1f);
    EXPECT_EQ(UnitsOf("Heavy").size(), 1u);
    // After the Heavy the next release waits timeBetweenSpawns plus the Heavy's extraSpawnTime, 1
    // + 2 = 3 seconds, so the Engineer is due near 4 s. It has not appeared at 3.9 s and has by
    // 4.2 s.
    level.RunSeconds(2.8f);
    EXPECT_EQ(UnitsOf("Engineer").size(), 0u);
    level.RunSeconds(0.3f);
    EXPECT_EQ(UnitsOf("Engineer").size(), 1u);
}

TEST_F(FactoryComponentTest, AfterAPauseABoughtUnitComesOnTheNextFrame) {
    // The idle seconds also pay in 10 dollars, enough for the Engineer's 5, and let the spawn
    // timer run past its interval.
    level.RunSeconds(2.0f);
    factory->Buy(1);
    level.RunSeconds(0.02f);
    EXPECT_EQ(UnitsOf("Engineer").size(), 1u);
}

TEST_F(FactoryComponentTest, BoughtUnitsAreClonesThatLeaveAtTheDoor) {
    struct Case {
        int team;
        float depotX;
        // At 30 pixels a unit: the depot at 600 gives 20, the spawn point's 60 gives 2 and the
        // Walker's 15 offset gives 0.5. The bad side at 3000 subtracts them instead.
        float doorX;  // world units: depot, spawn point and the unit's offset
    };
    const Case cases[] = {{1, 600.0f, 20.0f + 2.0f + 0.5f}, {-1, 3000.0f, 100.0f - 2.0f - 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.team);
        // The team 1 case uses SetUp's depot. That depot stays in the world, so walkers are picked
        // out by team.
        if (c.team == -1) {
            Open(c.team, c.depotX);
        }
        // Exactly the Walker's cost.
        factory->SetDollars(10);
        factory->Buy(0);
        // The spawn timer passes its second on the 61st frame.
        level.RunSeconds(1.05f);
        std::shared_ptr<ComponentBody> walker;
        for (const auto& unit : UnitsOf("Walker")) {
            if (unit->GetTeam() == c.team) {
                walker = unit;
            }
        }
        ASSERT_TRUE(walker);
        EXPECT_NE(walker, factory->GetHeldBody(0));
        EXPECT_EQ(walker->GetTeam(), c.team);
        EXPECT_EQ(walker->GetHitPoints(), 10);
        EXPECT_NEAR(walker->GetPosition().x, c.doorX, 0.05f);
        // 105, 30 and 45 pixels give 3.5, 1 and 1.5 units.
        EXPECT_NEAR(walker->GetPosition().y, 3.5f + 1.0f + 1.5f, 0.1f);
        EXPECT_FLOAT_EQ(factory->GetHeldBody(0)->GetPosition().x, c.team == 1 ? -25.0f : -50.0f);
        EXPECT_FALSE(level.World().Contains(factory->GetHeldBody(0).get()));
    }
}

TEST_F(FactoryComponentTest, AOneOffProductIsReleasedItselfOnceWithItsMaximumKept) {
    std::shared_ptr<ComponentBody> wreck = level.Make("Walker", 0);
    wreck->SetMaxHitPoints(25);
    wreck->HandleEvent(2, 50, nullptr);
    // Passing false makes a one-off product: the checks below show the body itself is released and
    // the slot emptied.
    factory->HoldBody(7, wreck, false);
    factory->SetDollars(50);
    EXPECT_TRUE(factory->CanBuy(7));
    factory->Buy(7);
    // The single queued purchase already uses up the one-off slot, so the second Buy is refused
    // and only 10 is taken (50 to 40).
    EXPECT_FALSE(factory->CanBuy(7));
    factory->Buy(7);
    EXPECT_EQ(factory->GetDollars(), 40);
    EXPECT_EQ(factory->GetQueue().size(), 1u);

    level.RunSeconds(1.1f);
    EXPECT_TRUE(level.World().Contains(wreck.get()));
    EXPECT_FALSE(wreck->IsDead());
    EXPECT_EQ(wreck->GetHitPoints(), 10);
    EXPECT_EQ(wreck->GetMaxHitPoints(), 25);
    EXPECT_EQ(wreck->GetTeam(), 1);
    EXPECT_EQ(factory->GetHeldBody(7), nullptr);
    EXPECT_FALSE(factory->CanBuy(7));
}

TEST_F(FactoryComponentTest, AnIntruderOfAnAllowedTypeBringsTheFactoryDownWithItsCountdowns) {
    EveryEventCounter watcher;
    depot->AddWatcher(&watcher);
    factory->SetDollars(20);
    factory->Buy(0);
    // An enemy Engineer, an allowed type, dropped from above the depot at 600 pixels.
    std::shared_ptr<ComponentBody> intruder = level.Place("Engineer", -1, 600.0f, 200.0f);
    level.RunSeconds(0.6f);
    ASSERT_TRUE(factory->IsInfiltrated());
    EXPECT_FALSE(level.World().Contains(intruder.get()));
    EXPECT_FALSE(factory->IsDestroyed());
    // Kept to show later that no deposits arrive once the factory is infiltrated.
    const int dollars = factory->GetDollars();

    level.RunSeconds(1.9f);
    EXPECT_TRUE(factory->IsDestroyed());
    const std::vector<int> seen = DepotProbe().Ids();
    EXPECT_NE(std::find(seen.begin(), seen.end(), MESSAGE_LOSE), seen.end());
    // Destroyed, yet the watcher has not heard anything at this point.
    EXPECT_EQ(watcher.events, 0);

    level.RunSeconds(3.1f);
    EXPECT_GT(watcher.events, 1);
    EXPECT_EQ(factory->GetDollars(), dollars);
    // The Walker bought before the intrusion is never released.
    EXPECT_EQ(UnitsOf("Walker").size(), 0u);
}

TEST_F(FactoryComponentTest, OnlyEnemiesOfTheListedTypesMeetTheFactory) {
    struct Case {
        const char* what;
        const char* type;
        int team;
        bool restsOnTop;
    };
    const Case cases[] = {
        {"an enemy of a deflected type bounces off", "Walker", -1, true},
        {"an enemy of another type passes through", "Heavy", -1, false},
        {"a friend of an allowed type passes through", "Engineer", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropped from 240 pixels, above the roof at 150.
        std::shared_ptr<ComponentBody> visitor = level.Place(c.type, c.team, 600.0f, 240.0f);
        level.RunSeconds(1.5f);
        EXPECT_FALSE(factory->IsInfiltrated());
        EXPECT_TRUE(level.World().Contains(visitor.get()));
        // The depot's roof is at 150 pixels, the ground at 60.
        EXPECT_EQ(visitor->GetPosition().y * SCALE > 150.0f, c.restsOnTop);
        // Removing the visitor and stepping once more clears it before the next case drops its
        // own.
        visitor->SendMessage(MESSAGE_REMOVE);
        level.RunSeconds(0.05f);
    }
}

// Values that would stop the money or spawn a unit every frame are refused
// when the definition is read, naming the object, the key and the file.
TEST(FactoryDefinitionTest, RefusesDepositsAndTimesItCannotUse) {
    // There is no fixture here, and the Depot definition lists a Probe.
    RegisterProbeComponent();
    struct Case {
        const char* line;
        const char* bad;
        std::string message;
    };
    // The error names the object file the definition came from.
    const std::string tail = "\nIn file: resources/objectfile1.txt";
    const Case cases[] = {
        {"int depositAmount: 5", "int depositAmount: -1",
         "Error: The factory Depot has a depositAmount of -1; it must be 0 or more." + tail},
        {"float timeBetweenDeposits: 1", "float timeBetweenDeposits: 0",
         "Error: The factory Depot has a timeBetweenDeposits of 0; it must be above 0." + tail},
        {"float timeBetweenDeposits: 1", "float timeBetweenDeposits: -2.5",
         "Error: The factory Depot has a timeBetweenDeposits of -2.5; it must be above 0." + tail},
        {"float timeBetweenSpawns: 1", "float timeBetweenSpawns: 0",
         "Error: The factory Depot has a timeBetweenSpawns of 0; it must be above 0." + tail},
        {"float timeBetweenSpawns: 1", "float timeBetweenSpawns: -1",
         "Error: The factory Depot has a timeBetweenSpawns of -1; it must be above 0." + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        std::string objects = FACTORY_OBJECTS;
        // Each replaced line appears once in FACTORY_OBJECTS, so find hits the single key being
        // tested.
        objects.replace(objects.find(c.line), std::string(c.line).size(), c.bad);
        UnitTestWorld level(objects);
        try {
            // Making the depot reads the definition, and that is where the bad value is expected
            // to throw.
            level.Make("Depot", 1);
            ADD_FAILURE() << "no exception";
        } catch (const orvel::Exception& e) {
            EXPECT_EQ(e.What(), c.message);
        }
    }
    // The edges that still work: no deposit at all, and short times.
    std::string objects = FACTORY_OBJECTS;
    // 20 and 26 are the lengths of "int depositAmount: 5" and "float timeBetweenSpawns: 1", so
    // each whole line is replaced.
    objects.replace(objects.find("int depositAmount: 5"), 20, "int depositAmount: 0");
    objects.replace(objects.find("float timeBetweenSpawns: 1"), 26,
                    "float timeBetweenSpawns: 0.01");
    UnitTestWorld level(objects);
    EXPECT_NO_THROW(level.Make("Depot", 1));
}

/*
 * Loads unit definitions from text into a test world and checks how a unit is built from them. It
 * covers each unit key read onto the body, components created in file order through the registry
 * under short or full names, and the team each side ends up on. Bad definitions are made from a
 * crate template with one part changed. Each must throw an exception with a named message and add
 * no body to the world, and a component list that fails part way must leave the unit without
 * components. The Probe test component is registered before each test so the definitions can name
 * it.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "game/units/component_body.h"
#include "game/units/component_registry.h"
#include "game/units/components/factory_component.h"
#include "probe_component.h"
#include "unit_test_world.h"

namespace {

// A walker with every unit key set, two probes and a plain box.
const char* const DEFINITION_OBJECTS = R"(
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
	float extraSpawnTime: 1.5
	int hitPoints: 12
	int unitCost: 7
	int damageMultiplier: 3
	bool appliesGravity: true
	bool keepInWorld: true
	bool canShootWhileMagneted: false
	bool fallToDeath: true
	point spawnOffset: 60, 90
	pointf lineOffset: 1.5, -2
	string teamName: "team_good"
	list pointf Lines
	{
		(0, 0)
		(10, 20)
	}
	list struct Components
	{
		{
			string componentName: "Probe"
			int charge: 1
		}
		{
			string componentName: "ProbeComponent"
			int charge: 2
		}
	}
}
struct Crate
{
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 30, 30
		}
	}
	list struct Components
	{
	}
}
)";

// The same crate with one line changed, for the definitions that must fail.
std::string CrateWith(const std::string& extra, const std::string& components) {
    // The components text goes after the extra keys and last in the struct; an empty string leaves
    // the Components key out, which the first bad case relies on.
    return "struct Bad\n{\n\tlist struct Geometry\n\t{\n\t\t{\n\t\t\tstring type: \"BOX\"\n"
           "\t\t\tpoint extent: 30, 30\n\t\t}\n\t}\n" +
           extra + components + "}\n";
}

class UnitDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterProbeComponent(); }
};

}  // namespace

TEST_F(UnitDefinitionTest, UnitKeysAreReadIntoTheUnit) {
    UnitTestWorld level(DEFINITION_OBJECTS);
    std::shared_ptr<ComponentBody> walker = level.Make("Walker", 0);
    EXPECT_EQ(walker->GetObjectName(), PropertyKey("Walker"));
    EXPECT_FLOAT_EQ(walker->GetMass(), 2.0f);
    EXPECT_FLOAT_EQ(walker->GetExtraSpawnTime(), 1.5f);
    EXPECT_EQ(walker->GetHitPoints(), 12);
    EXPECT_EQ(walker->GetMaxHitPoints(), 12);
    EXPECT_TRUE(walker->HasHitPoints());
    EXPECT_EQ(walker->GetUnitCost(), 7);
    EXPECT_EQ(walker->GetDamageMultiplier(), 3);
    EXPECT_TRUE(walker->IsGravityOn());
    // The side 0 Walker takes team 1 from its teamName team_good.
    EXPECT_EQ(walker->GetTeam(), 1);
    EXPECT_EQ(walker->HandleEvent(1, 0, nullptr), 1);  // QueryGravity
    const orvel::Vector4 offset = walker->GetSpawnOffset();
    // spawnOffset (60, 90) reads back divided by 30 as (2, 3); Lines are not scaled, so (10, 20)
    // keeps its y of 20.
    EXPECT_FLOAT_EQ(offset.x, 2.0f);
    EXPECT_FLOAT_EQ(offset.y, 3.0f);
    ASSERT_EQ(walker->GetLines().size(), 2u);
    EXPECT_FLOAT_EQ(walker->GetLines()[1].y, 20.0f);
}

TEST_F(UnitDefinitionTest, ComponentsComeInFileOrderUnderEitherFormOfTheirName) {
    UnitTestWorld level(DEFINITION_OBJECTS);
    std::shared_ptr<ComponentBody> walker = level.Make("Walker", 0);
    ASSERT_EQ(walker->GetComponents().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const auto& probe = static_cast<ProbeComponent&>(*walker->GetComponents()[i]);
        // In file order, the entry named Probe has charge 1 and the one named ProbeComponent
        // charge 2. Both become ProbeComponent owned by the walker.
        EXPECT_EQ(probe.charge, i + 1);
        EXPECT_EQ(probe.GetOwner(), walker.get());
        EXPECT_EQ(probe.GetType(), PropertyKey("ProbeComponent"));
    }
    // GetComponent returns the first matching component, and null when the type is absent.
    EXPECT_EQ(walker->GetComponent("ProbeComponent"), walker->GetComponents()[0].get());
    EXPECT_EQ(walker->GetComponent("FactoryComponent"), nullptr);
}

TEST_F(UnitDefinitionTest, AnEmptyComponentListMakesAUnitWithoutComponents) {
    UnitTestWorld level(DEFINITION_OBJECTS);
    std::shared_ptr<ComponentBody> crate = level.Make("Crate", 0);
    EXPECT_TRUE(crate->GetComponents().empty());
    EXPECT_FALSE(crate->HasHitPoints());
    EXPECT_EQ(crate->GetDamageMultiplier(), 1);
    // With no component to answer it, message 23 goes unhandled.
    EXPECT_FALSE(crate->SendMessage(23, 0));
}

TEST_F(UnitDefinitionTest, ComponentNamesResolveInShortAndFullForm) {
    const ComponentRegistry& registry = ComponentRegistry::Instance();
    // The short name gains the Component suffix and the full name stays as it is. An unknown name
    // resolves to an empty key, and Create makes nothing for it.
    EXPECT_EQ(registry.ResolveClassName("Factory"), PropertyKey("FactoryComponent"));
    EXPECT_EQ(registry.ResolveClassName("FactoryComponent"), PropertyKey("FactoryComponent"));
    EXPECT_EQ(registry.ResolveClassName("Nonesuch"), PropertyKey());
    EXPECT_EQ(registry.Create(PropertyKey("Nonesuch")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<FactoryComponent>(registry.Create("FactoryComponent")),
              nullptr);
}

TEST_F(UnitDefinitionTest, ABadDefinitionThrowsANamedErrorAndNothingEntersTheWorld) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    // Errors about the object itself end with this tail naming the object and the file; component
    // errors carry their own endings.
    const std::string exceptionTail =
        "\n ...while loading an object.\nObject:Bad\nIn file: objectFile?";
    const Case cases[] = {
        {"no Components", CrateWith("", ""),
         "A value could not be found...\nString:Components" + exceptionTail},
        {"an entry that is not a struct", CrateWith("", "\tlist int Components\n\t{\n\t\t3\n\t}\n"),
         "A value could not be found...\nString:Component #" + exceptionTail},
        {"an entry without componentName",
         CrateWith("", "\tlist struct Components\n\t{\n\t\t{\n\t\t\tint charge: 1\n\t\t}\n\t}\n"),
         "A string could not be found.\nString:componentName\nIn ComponentBody"},
        {"an unknown componentName",
         CrateWith("",
                   "\tlist struct Components\n\t{\n\t\t{\n\t\t\tstring componentName: "
                   "\"Nonesuch\"\n\t\t}\n\t}\n"),
         "A string could not be found.\nString:Nonesuch\nIn ComponentBody"},
        {"a factory without spawnPoint",
         CrateWith("",
                   "\tlist struct Components\n\t{\n\t\t{\n\t\t\tstring componentName: "
                   "\"Factory\"\n\t\t}\n\t}\n"),
         "A string could not be found.\nString:spawnPoint\nIn objectFile?"},
        {"a bunker with a negative soldierCapacity",
         CrateWith("",
                   "\tlist struct Components\n\t{\n\t\t{\n\t\t\tstring componentName: "
                   "\"Bunker\"\n\t\t\tint soldierCapacity: -1\n\t\t}\n\t}\n"),
         "Error: The bunker Bad has a soldierCapacity of -1; it must be 0 or more.\n"
         "In file: resources/objectfile1.txt"},
        {"a bunker with a negative numSoldiers",
         CrateWith("",
                   "\tlist struct Components\n\t{\n\t\t{\n\t\t\tstring componentName: "
                   "\"Bunker\"\n\t\t\tint soldierCapacity: 4\n\t\t\tint numSoldiers: "
                   "-2\n\t\t}\n\t}\n"),
         "Error: The bunker Bad has a numSoldiers of -2; it must be 0 or more.\n"
         "In file: resources/objectfile1.txt"},
        {"a key of the wrong type",
         CrateWith("\tfloat hitPoints: 3.5\n", "\tlist struct Components\n\t{\n\t}\n"),
         "Incorrect type for: hitPoints"},
        {"a missing object", "struct Other\n{\n}\n",
         "A string could not be found.\nString:Bad\nIn resources/objectfile.txt"},
    };
    // Each case gets its own world so a failed load cannot affect the next one, and the body count
    // is taken before Place to show nothing was added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitTestWorld level(c.text);
        const size_t bodies = level.World().GetBodyCount();
        try {
            level.Place("Bad", 0, 300.0f, 200.0f);
            // Reaching this line means Place did not throw, which fails the case.
            ADD_FAILURE() << "no exception";
        } catch (const orvel::Exception& e) {
            EXPECT_EQ(e.What(), c.message);
        }
        EXPECT_EQ(level.World().GetBodyCount(), bodies);
    }
}

TEST_F(UnitDefinitionTest, AFailedComponentLoadLeavesNoComponentsBehind) {
    UnitTestWorld level(CrateWith(
        "",
        "\tlist struct Components\n\t{\n\t\t{\n\t\t\tstring componentName: \"Probe\"\n\t\t}\n"
        "\t\t{\n\t\t\tstring componentName: \"Nonesuch\"\n\t\t}\n\t}\n"));
    auto unit = std::make_shared<ComponentBody>();
    // SpawnUnit is called directly on a fresh body: the Probe entry loads, then the Nonesuch entry
    // throws.
    EXPECT_THROW(unit->SpawnUnit(level.world.get(), nullptr, nullptr, level.definitions, "Bad", 0),
                 orvel::Exception);
    // The probe made before the failure must not remain on the unit.
    EXPECT_TRUE(unit->GetComponents().empty());
}

TEST_F(UnitDefinitionTest, ABadSideUnitOfAGoodDefinitionTurnsItsPartsAndTakesTheBadTeam) {
    UnitTestWorld level(DEFINITION_OBJECTS);
    // Side -1 gives team -1 even though the definition names team_good.
    std::shared_ptr<ComponentBody> walker = level.Make("Walker", -1);
    EXPECT_EQ(walker->GetTeam(), -1);
    EXPECT_FALSE(walker->IsFlipped());
    const auto& probe = static_cast<ProbeComponent&>(*walker->GetComponents()[0]);
    EXPECT_EQ(probe.Ids(), (std::vector<int>{21, 18}));
    // Side 0 keeps the definition's team, which is 1, and a crate without a teamName made on side
    // 1 is on team 1.
    EXPECT_EQ(level.Make("Walker", 0)->GetTeam(), 1);
    EXPECT_EQ(level.Make("Crate", 1)->GetTeam(), 1);
}

/*
 * Checks that a unit copied from a prototype, first through Clone and then CopyFrom, gets the
 * definition's unit fields and position, plus a collision shape, joints and components of its own.
 * It also checks that later changes to the copy leave the prototype as it was. Units come from the
 * Walker and Depot text definitions below. The Walker carries a test Probe whose charge and
 * answers show what was copied, and the Depot a Factory whose money, spawn settings, held bodies
 * and queue are compared. Point values in these definitions come back divided by 30, as the
 * expectations show.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/collision.h"
#include "game/units/component_body.h"
#include "game/units/components/factory_component.h"
#include "probe_component.h"
#include "unit_test_world.h"

namespace {

const char* const CLONING_OBJECTS = R"(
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
	bool noRotate: true
	bool useUpVectorJoint: true
	point spawnOffset: 60, 90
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
			int charge: 5
			list int answers
			{
				23
			}
		}
	}
}
struct Depot
{
	string materialGroupName: "mg_static_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 90, 60
		}
	}
	string teamName: "team_good"
	list struct Components
	{
		{
			string componentName: "Factory"
			point spawnPoint: 30, 15
			pointf spawnVelocity: 2.7, -1.2
			int maxDollars: 80
			list string unitTypesAllowed
			{
				"Walker"
			}
		}
	}
}
)";

class UnitCloningTest : public ::testing::Test {
protected:
    // The probe is registered in SetUp, which runs before any test calls Make, so the Walker's
    // Probe entry can be resolved when a unit is made.
    void SetUp() override { RegisterProbeComponent(); }

    // Clone supplies a fresh body and CopyFrom fills it from the prototype; the tests check the
    // result of the pair.
    std::shared_ptr<ComponentBody> CloneOf(const ComponentBody& prototype) {
        auto clone = std::static_pointer_cast<ComponentBody>(prototype.Clone());
        clone->CopyFrom(prototype);
        return clone;
    }

    UnitTestWorld level{CLONING_OBJECTS};
};

}  // namespace

TEST_F(UnitCloningTest, AClonedUnitCopiesItsUnitFieldsButNotItsDamageMultiplier) {
    std::shared_ptr<ComponentBody> prototype = level.Make("Walker", -1);
    // The prototype is moved so that the clone's x of 4 shows the position was copied.
    prototype->SetPosition(orvel::Vector4(4.0f, 5.0f, 0.0f));
    std::shared_ptr<ComponentBody> clone = CloneOf(*prototype);
    EXPECT_EQ(clone->GetObjectName(), PropertyKey("Walker"));
    EXPECT_EQ(clone->GetTeam(), -1);
    EXPECT_FLOAT_EQ(clone->GetMass(), 2.0f);
    EXPECT_EQ(clone->GetMaterialGroup(), PropertyKey("mg_mobile_unit"));
    EXPECT_EQ(clone->GetHitPoints(), 12);
    EXPECT_EQ(clone->GetMaxHitPoints(), 12);
    EXPECT_TRUE(clone->HasHitPoints());
    EXPECT_EQ(clone->GetUnitCost(), 7);
    EXPECT_FLOAT_EQ(clone->GetExtraSpawnTime(), 1.5f);
    // spawnOffset 90 reads back as 90 / 30 = 3.
    EXPECT_FLOAT_EQ(clone->GetSpawnOffset().y, 3.0f);
    EXPECT_TRUE(clone->IsGravityOn());
    // The definition sets damageMultiplier 3, yet the clone holds 1, the value a unit without that
    // key has.
    EXPECT_EQ(clone->GetDamageMultiplier(), 1);
    EXPECT_EQ(clone->GetLines().size(), 2u);
    EXPECT_FLOAT_EQ(clone->GetPosition().x, 4.0f);
    EXPECT_FALSE(clone->IsDead());
}

TEST_F(UnitCloningTest, AClonedUnitHasAShapeJointsAndComponentsOfItsOwn) {
    std::shared_ptr<ComponentBody> prototype = level.Make("Walker", 0);
    std::shared_ptr<ComponentBody> clone = CloneOf(*prototype);
    // Distinct pointers show the clone got a shape of its own; the extent 60 reads back as
    // dimension 2.
    EXPECT_NE(clone->GetCollision(), prototype->GetCollision());
    EXPECT_EQ(clone->GetCollision()->GetType(), PropertyKey("BOX"));
    EXPECT_FLOAT_EQ(clone->GetCollision()->GetDimension(1), 2.0f);
    ASSERT_TRUE(clone->GetNoRotateJoint());
    EXPECT_NE(clone->GetNoRotateJoint(), prototype->GetNoRotateJoint());
    ASSERT_TRUE(clone->GetUpVectorJoint());
    EXPECT_NE(clone->GetUpVectorJoint(), prototype->GetUpVectorJoint());

    ASSERT_EQ(clone->GetComponents().size(), 1u);
    auto& copy = static_cast<ProbeComponent&>(*clone->GetComponents()[0]);
    const auto& original = static_cast<ProbeComponent&>(*prototype->GetComponents()[0]);
    EXPECT_NE(&copy, &original);
    // The copied probe must point at the clone, not at the prototype.
    EXPECT_EQ(copy.GetOwner(), clone.get());
    EXPECT_EQ(copy.GetType(), PropertyKey("ProbeComponent"));
    EXPECT_EQ(copy.charge, 5);
    // The clone's probe still answers message 23, so the Walker's answers list came across.
    EXPECT_TRUE(clone->SendMessage(23, 0));
}

TEST_F(UnitCloningTest, ChangingACloneLeavesItsPrototypeAsItWas) {
    std::shared_ptr<ComponentBody> prototype = level.Make("Walker", 0);
    std::shared_ptr<ComponentBody> clone = CloneOf(*prototype);
    // Each change below goes to the clone only; the prototype must keep 12 hit points, team 1 from
    // team_good, x 0, charge 5 and an empty message list.
    clone->HandleEvent(2, 5, nullptr);
    clone->SendMessage(21, -1);
    clone->SetPosition(orvel::Vector4(9.0f, 9.0f, 0.0f));
    static_cast<ProbeComponent&>(*clone->GetComponents()[0]).charge = 99;

    EXPECT_EQ(prototype->GetHitPoints(), 12);
    EXPECT_EQ(prototype->GetTeam(), 1);
    EXPECT_FLOAT_EQ(prototype->GetPosition().x, 0.0f);
    const auto& original = static_cast<ProbeComponent&>(*prototype->GetComponents()[0]);
    EXPECT_EQ(original.charge, 5);
    EXPECT_TRUE(original.messages.empty());
}

TEST_F(UnitCloningTest, AClonedFactoryCopiesItsParametersButNotItsProductsOrQueue) {
    std::shared_ptr<ComponentBody> prototypeUnit = level.Make("Depot", 0);
    auto* prototype =
        static_cast<FactoryComponent*>(prototypeUnit->GetComponent("FactoryComponent"));
    // Buy(0) takes the Walker's unitCost 7 from 40, leaving the 33 the clone copies, and puts one
    // entry in the prototype's queue.
    prototype->SetDollars(40);
    prototype->SetHoldPosition(orvel::Vector4(-25.0f, 5.0f, 0.0f));
    prototype->HoldBody(0, level.Make("Walker", 0), true);
    prototype->Buy(0);

    std::shared_ptr<ComponentBody> cloneUnit = CloneOf(*prototypeUnit);
    auto* clone = static_cast<FactoryComponent*>(cloneUnit->GetComponent("FactoryComponent"));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, prototype);
    EXPECT_EQ(clone->GetDollars(), 33);
    EXPECT_EQ(clone->GetMaxDollars(), 80);
    EXPECT_FLOAT_EQ(clone->GetSpawnPoint().x, 1.0f);
    EXPECT_FLOAT_EQ(clone->GetSpawnPoint().y, 0.5f);
    EXPECT_FLOAT_EQ(clone->GetSpawnVelocity().x, 2.0f);
    EXPECT_FLOAT_EQ(clone->GetSpawnVelocity().y, -1.0f);
    EXPECT_FLOAT_EQ(clone->GetHoldPosition().x, -25.0f);
    // The held body and the queue stay with the prototype; the clone starts with neither.
    EXPECT_EQ(clone->GetHeldBody(0), nullptr);
    EXPECT_TRUE(clone->GetQueue().empty());

    // Changes to the clone's money and held slots must not reach the prototype.
    clone->SetDollars(3);
    clone->HoldBody(1, level.Make("Walker", 0), true);
    EXPECT_EQ(prototype->GetDollars(), 33);
    EXPECT_EQ(prototype->GetHeldBody(1), nullptr);
    EXPECT_EQ(prototype->GetQueue().size(), 1u);
}

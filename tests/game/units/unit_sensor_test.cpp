/*
 * Checks that the sensor part of a walking unit keeps the unit's own transform as the unit walks,
 * is moved by hand and turns round. Mender and Fan come from one walker template that differs only
 * in its sensor part, a Fixer or a Pusher. Each case reaches that part's sensor through its own
 * accessor, which casts the component found by name to its class.
 */
#include "game/units/components/unit_sensor.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/units/component_body.h"
#include "game/units/components/fixer_component.h"
#include "game/units/components/pusher_component.h"
#include "game/units/unit_message.h"
#include "unit_test_world.h"

namespace {

// A walking Mender with a repair sensor and a walking Fan with a push
// sensor, each sensor reaching out in front of its unit.
std::string Walker(const char* name, const char* part, const char* partKeys) {
    // partKeys is pasted in verbatim between the component name and its sensor geometry, so it
    // must bring its own tabs and end with a newline. The sensor box is 60 by 36, placed 30 ahead
    // of the unit.
    return std::string("struct ") + name + R"(
{
	float mass: 1
	string materialGroupName: "mg_mobile_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 12, 30
		}
	}
	int hitPoints: 2
	bool appliesGravity: true
	bool noRotate: true
	string teamName: "team_good"
	list struct Components
	{
		{
			string componentName: "Mover"
			float maxVelocity: 2
			bool moveOnContact: true
			string moveOnContactWithMG: "mg_terrain"
		}
		{
			string componentName: ")" +
           part + R"("
)" + partKeys +
           R"(
			list struct Geometry
			{
				{
					string type: "BOX"
					point extent: 60, 36
					point position: 30, 0
				}
			}
			string materialGroupName: "mg_all_unit_sensor"
		}
	}
}
)";
}

const std::string SENSOR_OBJECTS =
    Walker("Mender", "Fixer", "\t\t\tint fixPoints: 2\n\t\t\tfloat timeBetweenFixes: 1\n") +
    Walker("Fan", "Pusher", "\t\t\tfloat pushMagnitude: 10\n");

struct Case {
    const char* type;
    orvel::MultiSensorBody* (*sensorOf)(const ComponentBody& unit);
};

orvel::MultiSensorBody* FixerSensor(const ComponentBody& unit) {
    return static_cast<FixerComponent*>(unit.GetComponent("FixerComponent"))->GetSensor().get();
}

orvel::MultiSensorBody* PusherSensor(const ComponentBody& unit) {
    return static_cast<PusherComponent*>(unit.GetComponent("PusherComponent"))->GetSensor().get();
}

const Case CASES[] = {{"Mender", &FixerSensor}, {"Fan", &PusherSensor}};

// The sensor sits where its unit is, turned as its unit is.
void ExpectOnItsUnit(const orvel::MultiSensorBody& sensor, const ComponentBody& unit) {
    const orvel::Matrix4 expected = unit.GetMatrix();
    const orvel::Matrix4 actual = sensor.GetMatrix();
    // All 16 elements must match. The sensor's forward offset of 30 is in its geometry, and its
    // matrix is expected to be exactly the unit's.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4f) << "element " << i;
    }
}

}  // namespace

TEST(UnitSensorTest, ASensorFollowsItsUnitWhereverItGoes) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.type);
        UnitTestWorld level(SENSOR_OBJECTS);
        std::shared_ptr<ComponentBody> unit = level.Place(c.type, 1, 600.0f, 76.0f);
        const orvel::MultiSensorBody& sensor = *c.sensorOf(*unit);
        ExpectOnItsUnit(sensor, *unit);

        // It walks 2 units a second on the ground.
        level.RunSeconds(1.5f);
        // At 2 units a second, 1.5 seconds could take it up to 3 units. The check only asks for
        // more than 1 past its start at 600 / 30 = 20.
        ASSERT_GT(unit->GetPosition().x, 600.0f / UnitTestWorld::SCALE + 1.0f);
        ExpectOnItsUnit(sensor, *unit);

        // Moved by hand to 50 world units across and 3 up.
        unit->SetPosition(orvel::Vector4(1500.0f / UnitTestWorld::SCALE, 3.0f, 0.0f));
        ExpectOnItsUnit(sensor, *unit);

        // Turned round, the sensor reaches out on the other side.
        unit->SendMessage(MESSAGE_TURN_AROUND);
        ExpectOnItsUnit(sensor, *unit);
        // A negative first element shows that the unit's x axis now points the other way.
        EXPECT_LT(unit->GetMatrix().m[0], 0.0f);
        level.RunSeconds(1.0f);
        ExpectOnItsUnit(sensor, *unit);
    }
}

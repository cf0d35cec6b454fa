#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/units/component.h"
#include "game/units/component_body.h"
#include "game/units/component_registry.h"
#include "game/units/components/bunker_component.h"
#include "game/units/components/magnet_component.h"
#include "game/units/unit_message.h"
#include "unit_test_world.h"

// Units that end in the same frame as a unit that points at them: what a
// walker stands on, what a magnet holds, what a bunker watches. The world
// walks its units in the order they were made, so each pair is made in both
// orders, and each end is a death or a removal. The tests keep no unit
// alive themselves: a removed unit is freed at once, and the sanitizers
// catch any later read of it.

namespace {

// A part for these tests: on its unit's next update it sends its unit the
// message it was given (Die or Remove).
class FateComponent : public Component {
public:
    void Load(const orvel::PropertiesPtr&) override {}
    void Update() override {
        const int message = fate;
        fate = 0;
        if (message != 0) {
            SendOwnerMessage(message);
        }
    }
    ComponentPtr Clone() const override { return std::make_shared<FateComponent>(); }

    int fate = 0;
};

const char* const LIFETIME_OBJECTS = R"(
struct Slab
{
	string materialGroupName: "mg_static_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 300, 20
		}
	}
	int hitPoints: 5
	list struct Components
	{
		{
			string componentName: "Fate"
		}
	}
}
struct Walker
{
	float mass: 1
	string materialGroupName: "mg_mobile_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 20, 20
		}
	}
	int hitPoints: 3
	bool appliesGravity: true
	list struct Components
	{
		{
			string componentName: "Mover"
			bool moveOnContact: true
			string moveOnContactWithMG: "mg_static_unit"
		}
		{
			string componentName: "Fate"
		}
	}
}
struct Crane
{
	float mass: 5
	string materialGroupName: "mg_magnet"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 160, 20
		}
	}
	int hitPoints: 5
	list struct Components
	{
		{
			string componentName: "Magnet"
			struct ContactSensor
			{
				string contactMaterialGroupName: "mg_unit_sensor"
				list struct Geometry
				{
					{
						string type: "BOX"
						point extent: 160, 20
						point position: 0, -20
					}
				}
			}
		}
		{
			string componentName: "Fate"
		}
	}
}
struct Crate
{
	float mass: 1
	string materialGroupName: "mg_mobile_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 20, 20
		}
	}
	int hitPoints: 5
	bool appliesGravity: true
	list struct Components
	{
		{
			string componentName: "Fate"
		}
	}
}
struct Pillbox
{
	string materialGroupName: "mg_static_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 64, 48
		}
	}
	list struct Components
	{
		{
			string componentName: "Bunker"
			int soldierCapacity: 4
			list string unitTypesFatal
			{
				"Buster"
			}
		}
		{
			string componentName: "Fate"
		}
	}
}
struct Buster
{
	float mass: 2
	string materialGroupName: "mg_mobile_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 30, 30
		}
	}
	int hitPoints: 1
	bool appliesGravity: true
	list struct Components
	{
		{
			string componentName: "Fate"
		}
	}
}
)";

struct Placing {
    const char* type;
    float x;
    float y;
};

// One pair: the unit pointed at, the unit that points at it, the message
// that makes the pointer (none when standing or touching is enough), and
// whether the pointer is the holder's link 1 (what it stands on).
struct Pair {
    const char* what;
    Placing target;
    Placing holder;
    int setUp;
    bool linked;
};

const Pair PAIRS[] = {
    {"a walker on a slab", {"Slab", 600.0f, 70.0f}, {"Walker", 600.0f, 92.0f}, 0, true},
    {"a crane holding a crate",
     {"Crate", 600.0f, 71.0f},
     {"Crane", 600.0f, 100.0f},
     MESSAGE_FIRE,
     false},
    {"a buster at a bunker", {"Buster", 955.0f, 76.0f}, {"Pillbox", 1000.0f, 84.0f}, 0, false},
};

struct Ending {
    const char* what;
    int target;
    int holder;
    // The holder's end comes a frame after the target's.
    bool holderLater;
};

const Ending ENDINGS[] = {
    {"both removed", MESSAGE_REMOVE, MESSAGE_REMOVE, false},
    {"the target removed, the holder dies", MESSAGE_REMOVE, MESSAGE_DIE, false},
    {"the target dies, the holder is removed", MESSAGE_DIE, MESSAGE_REMOVE, false},
    {"both die", MESSAGE_DIE, MESSAGE_DIE, false},
    {"the target removed, the holder dies a frame later", MESSAGE_REMOVE, MESSAGE_DIE, true},
};

FateComponent& FateOf(const ComponentBody& unit) {
    return static_cast<FateComponent&>(*unit.GetComponent("FateComponent"));
}

class UnitLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Instance().Register<FateComponent>("FateComponent");
    }

    static std::weak_ptr<ComponentBody> Place(UnitTestWorld& level, const Placing& placing) {
        return level.Place(placing.type, 1, placing.x, placing.y);
    }

    // Makes the pair in the order asked, lets it settle, then ends both as
    // `ending` says and runs on until both are gone.
    static void Run(const Pair& pair, const Ending& ending, bool targetFirst) {
        UnitTestWorld level(LIFETIME_OBJECTS);
        std::weak_ptr<ComponentBody> target;
        std::weak_ptr<ComponentBody> holder;
        if (targetFirst) {
            target = Place(level, pair.target);
            holder = Place(level, pair.holder);
        } else {
            holder = Place(level, pair.holder);
            target = Place(level, pair.target);
        }
        if (pair.setUp != 0) {
            holder.lock()->SendMessage(pair.setUp);
        }
        level.RunSeconds(0.5f);
        ASSERT_FALSE(target.expired());
        ASSERT_FALSE(holder.expired());
        if (pair.linked) {
            ASSERT_EQ(holder.lock()->GetLink(1), reinterpret_cast<intptr_t>(target.lock().get()));
        }

        FateOf(*target.lock()).fate = ending.target;
        if (ending.holderLater) {
            level.RunSeconds(orvel::Mechanica::kStep);
        }
        if (std::shared_ptr<ComponentBody> unit = holder.lock()) {
            FateOf(*unit).fate = ending.holder;
        }
        level.RunSeconds(orvel::Mechanica::kStep);
        // A target that outlived its holder is not held (a crate by its
        // crane), and a holder that outlived its target no longer stands on
        // it (a walker on its slab).
        {
            const std::shared_ptr<ComponentBody> targetLeft = target.lock();
            const std::shared_ptr<ComponentBody> holderLeft = holder.lock();
            if (targetLeft && !holderLeft) {
                EXPECT_FALSE(targetLeft->IsMagneted());
            }
            if (holderLeft && !targetLeft && pair.linked) {
                EXPECT_EQ(holderLeft->GetLink(1), 0);
            }
        }
        // The dead lie for their corpse time and are then freed.
        level.RunSeconds(ComponentBody::kCorpseTime + 0.5f);
        EXPECT_TRUE(target.expired());
        EXPECT_TRUE(holder.expired());
    }
};

}  // namespace

TEST_F(UnitLifetimeTest, UnitsThatEndInTheSameFrameInAnyOrderReadNothingFreed) {
    for (const Pair& pair : PAIRS) {
        for (const Ending& ending : ENDINGS) {
            for (bool targetFirst : {true, false}) {
                SCOPED_TRACE(std::string(pair.what) + ", " + ending.what +
                             (targetFirst ? ", the target made first" : ", the holder made first"));
                Run(pair, ending, targetFirst);
            }
        }
    }
}

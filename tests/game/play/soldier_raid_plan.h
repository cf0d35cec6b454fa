#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/key_codes.h"
#include "game/play/mechanica_state.h"
#include "game/play/play_field.h"
#include "game/units/components/magnet_component.h"
#include "physics_sdk/phys.h"
#include "tests/game/play/buying_taps.h"

// The simplest plan that takes a factory, played with the keys of side 1: the
// buying of BuyingTaps (an engineer and an infantry every three seconds); the
// airship fetches the nearest of its soldiers (an engineer or an infantry,
// either takes a factory) with the magnet (Ctrl switches it) and carries him
// over the enemy's factory, where it lets go. It neither defends nor fights.
// Played by the campaign's play tests and measured on every level by
// bench/play's campaign_matches.
class SoldierRaidPlan {
public:
    // The keys held down in this frame (`frame` counts the frames played).
    std::set<int> Keys(const MechanicaState& game, long frame) {
        std::set<int> keys = Raid(game);
        const std::set<int> buying = BuyingTaps(frame);
        keys.insert(buying.begin(), buying.end());
        return keys;
    }

    // The flying and the magnet of the plan alone, without its buying.
    std::set<int> Raid(const MechanicaState& game) {
        // A fallen factory leaves the play to the end-of-level countdown.
        const ComponentBodyPtr& airship = game.GetGoodAirship();
        if (airship && airship->IsAlive() && game.GetGoodFactoryBody() &&
            game.GetBadFactoryBody()) {
            return HoldsSoldier(game) ? Carry(game) : Fetch(game);
        }
        return {};
    }

    // Arrow keys that steer the airship toward the play-field point.
    static std::set<int> SteerTo(const MechanicaState& game, float x, float y) {
        ComponentBody& airship = *game.GetGoodAirship();
        const orvel::Vector4 at = PixelsOf(airship);
        float velocity[3] = {};
        PhysBodyGetVelocity(airship.GetPhysBody(), velocity);
        std::set<int> keys;
        const int across = ThrustToward(x - at.x, velocity[0] * WORLD_SCALE);
        const int up = ThrustToward(y - at.y, velocity[1] * WORLD_SCALE);
        if (across != 0) {
            keys.insert(across > 0 ? orvel::KEY_SLOT_RIGHT : orvel::KEY_SLOT_LEFT);
        }
        if (up != 0) {
            keys.insert(up > 0 ? orvel::KEY_SLOT_UP : orvel::KEY_SLOT_DOWN);
        }
        return keys;
    }

private:
    // The highest the airship flies with its load: scraping the ceiling hurts
    // it, and an engineer on the magnet spends his repairs on it until he dies.
    static constexpr float CRUISE_CEILING = float(CEILING_HEIGHT) - 35.0f;

    static orvel::Vector4 PixelsOf(const orvel::Body& body) {
        const orvel::Vector4 p = body.GetPosition();
        return orvel::Vector4(p.x * WORLD_SCALE, p.y * WORLD_SCALE, 0.0f);
    }

    // One axis of the arrow-key pilot: thrust toward the speed that brings
    // the airship to its target and slows it down on the way in.
    static int ThrustToward(float offset, float speed) {
        const float wanted = std::max(-150.0f, std::min(150.0f, offset * 1.5f));
        if (speed < wanted - 10.0f) {
            return 1;
        }
        return speed > wanted + 10.0f ? -1 : 0;
    }

    static MagnetComponent& Magnet(const MechanicaState& game) {
        return *static_cast<MagnetComponent*>(
            game.GetGoodAirship()->GetComponent(PropertyKey("MagnetComponent")));
    }

    static bool Held(const MechanicaState& game, const ComponentBody* unit) {
        const std::vector<ComponentBody*>& held = Magnet(game).GetHeldBodies();
        return std::find(held.begin(), held.end(), unit) != held.end();
    }

    static bool IsSoldier(const ComponentBody& unit) {
        return unit.GetObjectName() == PropertyKey("Engineer") ||
               unit.GetObjectName() == PropertyKey("Infantry");
    }

    static bool HoldsSoldier(const MechanicaState& game) {
        for (const ComponentBody* held : Magnet(game).GetHeldBodies()) {
            if (IsSoldier(*held)) {
                return true;
            }
        }
        return false;
    }

    // Side 1's soldier closest to `from` that is not held, or null.
    static ComponentBody* NearestFreeSoldier(const MechanicaState& game,
                                             const orvel::Vector4& from) {
        std::vector<std::shared_ptr<orvel::Body>> bodies;
        game.GetWorld().CopyBodyList(bodies);
        ComponentBody* nearest = nullptr;
        float best = 1e9f;
        for (const auto& body : bodies) {
            auto* unit = dynamic_cast<ComponentBody*>(body.get());
            if (unit == nullptr || !unit->IsAlive() || unit->GetTeam() != TEAM_GOOD ||
                !IsSoldier(*unit) || Held(game, unit)) {
                continue;
            }
            const float distance = std::fabs(PixelsOf(*unit).x - from.x);
            if (distance < best) {
                best = distance;
                nearest = unit;
            }
        }
        return nearest;
    }

    std::set<int> Fetch(const MechanicaState& game) {
        const orvel::Vector4 at = PixelsOf(*game.GetGoodAirship());
        if (game.IsMagnetOn()) {
            // Caught nobody within a second: switch it off and try again.
            return ++magnetOnFrames > 60 ? MagnetTap() : std::set<int>();
        }
        magnetOnFrames = 0;
        const ComponentBody* soldier = NearestFreeSoldier(game, at);
        if (soldier == nullptr) {
            const orvel::Vector4 home = PixelsOf(*game.GetGoodFactoryBody());
            return SteerTo(game, home.x + 150.0f, home.y + 120.0f);
        }
        const orvel::Vector4 target = PixelsOf(*soldier);
        if (std::fabs(target.x - at.x) < 10.0f && std::fabs(target.y + 50.0f - at.y) < 15.0f) {
            return MagnetTap();
        }
        return SteerTo(game, target.x, target.y + 50.0f);
    }

    std::set<int> Carry(const MechanicaState& game) {
        const orvel::Vector4 at = PixelsOf(*game.GetGoodAirship());
        const orvel::Vector4 factory = PixelsOf(*game.GetBadFactoryBody());
        if (std::fabs(factory.x - at.x) < 15.0f && at.y > factory.y) {
            return MagnetTap();
        }
        return SteerTo(game, factory.x, std::min(factory.y + 160.0f, CRUISE_CEILING));
    }

    // Ctrl down this frame after a frame without it, so that each tap is one
    // press.
    std::set<int> MagnetTap() {
        std::set<int> keys;
        if (!ctrlDown) {
            keys.insert(orvel::KEY_SLOT_LEFT_CTRL);
        }
        ctrlDown = !ctrlDown;
        return keys;
    }

    bool ctrlDown = false;
    int magnetOnFrames = 0;
};

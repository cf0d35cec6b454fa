/*
 * Drives its owner with steam thrust and charges fuel against the owner's hit points. ApplyForces
 * turns four throttles into one force vector, capping sideways pushes at a maximum speed, and adds
 * it once. Update turns whole litres of litresUsed into damage on the owner, then zeroes all
 * throttles, so they must be set again before the next ApplyForces. PreStep drives a low-fuel
 * warning sound that grows louder as hit points fall. Death disables the thrust.
 */
#include "game/units/components/thruster_component.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/mechanica.h"
#include "engine/sound/sound.h"
#include "game/units/component_body.h"
#include "game/units/components/unit_physics.h"
#include "game/units/unit_message.h"

namespace {

const PropertyKey VERTICAL_THRUST("verticalThrust");
const PropertyKey HORIZONTAL_THRUST("horizontalThrust");
const PropertyKey MAX_VERTICAL_VELOCITY("maxVerticalVelocity");
const PropertyKey MAX_HORIZONTAL_VELOCITY("maxHorizontalVelocity");
const PropertyKey LITRES_PER_SECOND("litresPerSecond");
const PropertyKey LOW_STEAM_SOUND("lowSteamSound");

// A missing setting reads as the fallback, which is 0 for every setting here.
float FloatOr(const orvel::Properties& entry, PropertyKey key, float fallback) {
    return entry.HasProperty(key) ? entry.GetFloat(key) : fallback;
}

}  // namespace

ComponentPtr ThrusterComponent::Clone() const { return std::make_shared<ThrusterComponent>(); }

void ThrusterComponent::Load(const orvel::PropertiesPtr& entryPtr) {
    const orvel::Properties& entry = *entryPtr;
    verticalThrust = FloatOr(entry, VERTICAL_THRUST, 0.0f);
    horizontalThrust = FloatOr(entry, HORIZONTAL_THRUST, 0.0f);
    maxVerticalVelocity = FloatOr(entry, MAX_VERTICAL_VELOCITY, 0.0f);
    maxHorizontalVelocity = FloatOr(entry, MAX_HORIZONTAL_VELOCITY, 0.0f);
    litresPerSecond = FloatOr(entry, LITRES_PER_SECOND, 0.0f);
    lowSteamSound = LoadComponentSound(entry, LOW_STEAM_SOUND);
}

void ThrusterComponent::CopyFrom(const Component& prototypeComponent) {
    Component::CopyFrom(prototypeComponent);
    const auto& prototype = static_cast<const ThrusterComponent&>(prototypeComponent);
    verticalThrust = prototype.verticalThrust;
    horizontalThrust = prototype.horizontalThrust;
    maxVerticalVelocity = prototype.maxVerticalVelocity;
    maxHorizontalVelocity = prototype.maxHorizontalVelocity;
    litresPerSecond = prototype.litresPerSecond;
    // The throttles are copied too, even though Update zeroes them each frame.
    upThrottle = prototype.upThrottle;
    downThrottle = prototype.downThrottle;
    leftThrottle = prototype.leftThrottle;
    rightThrottle = prototype.rightThrottle;
    enabled = prototype.enabled;
    lowSteamSound = CopyComponentSound(prototype.lowSteamSound);
}

bool ThrusterComponent::HandleMessage(int id, intptr_t, void*) {
    if (id == MESSAGE_DIE) {
        // Of the messages handled here, only death changes thrust, and it turns thrust off.
        enabled = false;
        return true;
    }
    return false;
}

void ThrusterComponent::ApplyForces() {
    if (!enabled) {
        return;
    }
    ComponentBody& owner = *GetOwner();
    const float dt = GetWorld()->GetTimeStep();
    const float m = owner.GetMass();
    const orvel::Vector4 v = VelocityOf(owner);
    orvel::Vector4 f(0.0f, 0.0f, 0.0f, 0.0f);
    if (upThrottle != 0.0f) {
        float carried = 0.0f;
        // Receivers add to carried, which starts at 0, so with nothing carried the extra term is
        // zero.
        SendOwnerMessage(MESSAGE_ADD_CARRIED_MASS, reinterpret_cast<intptr_t>(&carried), this);
        const orvel::Vector4& gravity = GetWorld()->GetGravity();
        // Lift scales with the owner's mass, so verticalThrust works like an acceleration.
        f.y += verticalThrust * upThrottle * m;
        // Half the weight of the carried mass is cancelled: with 4 carried and gravity (0, -10,
        // 0), f.y gains 20.
        f.x -= 0.5f * carried * gravity.x;
        f.y -= 0.5f * carried * gravity.y;
        f.z -= 0.5f * carried * gravity.z;
        Burn(upThrottle, dt);
    }
    if (downThrottle != 0.0f) {
        f.y -= m * verticalThrust * downThrottle;
        Burn(downThrottle, dt);
    }
    if (leftThrottle != 0.0f) {
        // The push is capped at the force that brings v.x to -maxHorizontalVelocity in one step.
        // With m 2, thrust 5 and throttle 1 the push is 10; at v.x -3, a limit of 4 and dt 0.1 the
        // cap is 20, so 10 is used. At the limit the cap is 0, and past it the term pushes back.
        f.x -=
            std::min(m * horizontalThrust * leftThrottle, m * (v.x + maxHorizontalVelocity) / dt);
        Burn(leftThrottle, dt);
    }
    if (rightThrottle != 0.0f) {
        // This mirrors the left case and caps at the force that brings v.x up to
        // +maxHorizontalVelocity.
        f.x +=
            std::min(m * horizontalThrust * rightThrottle, m * (maxHorizontalVelocity - v.x) / dt);
        Burn(rightThrottle, dt);
    }
    // All directions go in one call, so opposite throttles cancel within the same force.
    AddForceNow(owner, f);
}

void ThrusterComponent::Update() {
    // Only whole litres are charged and the fraction carries over: 2.7 used deals 2 damage and
    // leaves 0.7, while exactly 1.0 waits until more is used.
    if (litresUsed > 1.0f) {
        const float whole = std::floor(litresUsed);
        litresUsed -= whole;
        const int32_t litres = static_cast<int32_t>(whole);
        // outOfFuel is set, before the damage is sent, when this charge takes every remaining hit
        // point.
        if (GetOwner()->GetHitPoints() <= litres) {
            outOfFuel = 1.0f;
        }
        SendOwnerMessage(MESSAGE_DAMAGE, litres, this);
    }
    // Throttles last one frame.
    upThrottle = downThrottle = leftThrottle = rightThrottle = 0.0f;
}

void ThrusterComponent::PreStep() {
    if (lowSteamSound) {
        SoundLowFuel();
    }
}

// A unit without a tank (no maximum) never warns: there is no fraction to
// warn about. A stopped sound keeps its voice (it still counts as playing),
// so whether the warning runs is remembered here; a voice taken by another
// sound starts it again.
void ThrusterComponent::SoundLowFuel() {
    const ComponentBody& owner = *GetOwner();
    const int32_t maxHitPoints = owner.GetMaxHitPoints();
    const int32_t hitPoints = owner.GetHitPoints();
    const float r = maxHitPoints > 0 ? float(hitPoints) / float(maxHitPoints) : 1.0f;
    if (maxHitPoints > 0 && r <= kLowFuel && owner.IsAlive() && hitPoints >= 1) {
        if (!warning || !lowSteamSound->IsPlaying()) {
            lowSteamSound->Play();
            warning = true;
        }
        // The volume grows as fuel falls: r of 0.4 gives 0, 0.2 gives 0.5 and 0.1 gives 0.75.
        lowSteamSound->SetVolumeScale(1.0f - 2.5f * r);
    } else if (warning) {
        lowSteamSound->Stop();
        warning = false;
    }
}

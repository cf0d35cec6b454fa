/*
 * Makes its owner a charge that, once armed, either strikes the first body it touches or explodes
 * over everything its sensor holds, dealing hit points, healing or a throwing impulse. Contacts
 * and messages only record what happened (the struck body, a requested explosion, permission to
 * arm), and Update acts on them in a fixed order: a requested explosion, then a strike, then a
 * life that has run out. The struck body and the firer are watched so their pointers are cleared
 * if they go away. The owner's freeze, unfreeze, transform and position are passed to the sensor.
 */
#include "game/units/components/warhead_component.h"

#include <cmath>

#include "engine/core/exception.h"
#include "engine/physics/mechanica.h"
#include "game/units/component_body.h"
#include "game/units/unit_event.h"
#include "game/units/unit_message.h"

namespace {

const PropertyKey LIFE("life");
const PropertyKey IMPULSE("impulse");
const PropertyKey START_ARMED("startArmed");
const PropertyKey CLEAR_BUNKERS("clearBunkers");
const PropertyKey ARM_ON_CONTACT_WITH_TERRAIN("armOnContactWithTerrain");
const PropertyKey HIT_POINTS("hitPoints");
const PropertyKey GEOMETRY("Geometry");

// Material groups checked during contact; NO_COLLIDE is set on a spent healing charge.
const PropertyKey TERRAIN("mg_terrain");
const PropertyKey MAGNET("mg_magnet");
const PropertyKey STATIC_UNIT("mg_static_unit");
const PropertyKey NO_COLLIDE("mg_no_collide");

// The blast centre lies this far down, so a throw always lifts.
const float BLAST_CENTRE_Y = -1.0f;
// The point of a throw is moved sideways by this share of the offset in
// pixels, which sets what is thrown spinning.
const float SPIN_PIXELS = 200.0f;

orvel::Vector4 Normalised(const orvel::Vector4& d) {
    // Without z the length is taken in the plane; a zero offset gives a zero direction, so a body
    // at the blast centre gets no push.
    const float length = d.z == 0.0f ? std::sqrt(d.x * d.x + d.y * d.y)
                                     : std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length == 0.0f) {
        return orvel::Vector4(0.0f, 0.0f, 0.0f, d.w);
    }
    return orvel::Vector4(d.x / length, d.y / length, d.z / length, d.w);
}

// Whether the sensor still holds the body: one that went away meanwhile has
// left its list.
bool StillSensed(const orvel::MultiSensorBody& sensor, const orvel::Body* body) {
    for (const orvel::SensedBody& record : sensor.GetSensed()) {
        if (record.body == body) {
            return true;
        }
    }
    return false;
}

}  // namespace

ComponentPtr WarheadComponent::Clone() const { return std::make_shared<WarheadComponent>(); }

void WarheadComponent::Load(const orvel::PropertiesPtr& entryPtr) {
    const orvel::Properties& entry = *entryPtr;
    if (!entry.HasProperty(LIFE)) {
        throw orvel::ExceptionStringNotFound(LIFE.GetName(), "objectFile?");
    }
    life = entry.GetFloat(LIFE);
    // A life of zero never runs out, because the countdown is off from the start.
    lifeCounting = life != 0.0f;
    if (entry.HasProperty(IMPULSE)) {
        impulse = entry.GetFloat(IMPULSE);
    }
    if (entry.HasProperty(START_ARMED)) {
        // startArmed is kept apart from armed, so a later copy starts from the loaded setting and
        // not from the prototype's current state.
        startArmed = armed = entry.GetBool(START_ARMED);
    }
    if (entry.HasProperty(CLEAR_BUNKERS)) {
        clearBunkers = entry.GetBool(CLEAR_BUNKERS);
    }
    if (entry.HasProperty(ARM_ON_CONTACT_WITH_TERRAIN)) {
        armOnContactWithTerrain = entry.GetBool(ARM_ON_CONTACT_WITH_TERRAIN);
    }
    if (entry.HasProperty(HIT_POINTS)) {
        hitPoints = entry.GetInt(HIT_POINTS);
    }
    if (entry.HasProperty(GEOMETRY)) {
        // The sensor's material group is read from this same entry.
        sensor = CreateSensorFromShape(*GetOwner(), entry.GetStruct(GEOMETRY), entry);
    }
}

void WarheadComponent::CopyFrom(const Component& prototypeComponent) {
    Component::CopyFrom(prototypeComponent);
    const auto& prototype = static_cast<const WarheadComponent&>(prototypeComponent);
    sensor = CopySensor(prototype.sensor);
    life = prototype.life;
    hitPoints = prototype.hitPoints;
    lifeCounting = prototype.lifeCounting;
    armOnContactWithTerrain = prototype.armOnContactWithTerrain;
    armPermitted = prototype.armPermitted;
    impulse = prototype.impulse;
    clearBunkers = prototype.clearBunkers;
    // A copy restarts from the configured arming; the struck body, firer and explosion state are
    // not carried over.
    startArmed = armed = prototype.startArmed;
}

bool WarheadComponent::HandleMessage(int id, intptr_t data, void* arg) {
    switch (id) {
        case MESSAGE_DIE:
            // With a sensor, the explosion is only requested here and happens at the next Update.
            NotifyOwnerWatchers();
            if (sensor) {
                explodeRequested = true;
            }
            return true;
        case MESSAGE_SET_ARMED:
            // This only grants permission; in terrain mode, arming happens at the next terrain
            // contact.
            armPermitted = data != 0;
            return true;
        case MESSAGE_SET_FIRER:
            // The firer is watched so its pointer is cleared if it goes away; Spares uses it to
            // leave the firer and its crew unhurt.
            firer = static_cast<orvel::Body*>(arg);
            firer->AddWatcher(this);
            return true;
        default:
            return false;
    }
}

bool WarheadComponent::AcceptContact(PhysMaterial*, orvel::Body* other) {
    // An unarmed charge collides normally; an armed one passes through its own team and through
    // static units of team 0.
    if (!armed) {
        return true;
    }
    if (other->GetTeam() == GetOwnerTeam()) {
        return false;
    }
    return !(other->GetMaterialGroup() == STATIC_UNIT && other->GetTeam() == 0);
}

bool WarheadComponent::OnContact(PhysMaterial*, PhysContact*, orvel::Body* other) {
    // Nothing reacts once the owner is dead or the charge is spent (hitPoints of zero).
    if (!IsOwnerAlive() || hitPoints == 0) {
        return false;
    }
    // In this mode, contact only arms the charge and never strikes: groups other than terrain and
    // magnets are ignored, and terrain arms the charge when permitted.
    if (armOnContactWithTerrain) {
        if (other->GetMaterialGroup() != TERRAIN) {
            return other->GetMaterialGroup() == MAGNET;
        }
        if (armPermitted) {
            // The owner's links record the terrain body before MESSAGE_AIM is sent, so they are in
            // place when it is handled.
            GetOwner()->SetLink(0, 1);
            GetOwner()->SetLink(1, reinterpret_cast<intptr_t>(other));
            SendOwnerMessage(MESSAGE_AIM, 0, this);
            armed = true;
        }
        return true;
    }
    if (!armed) {
        return true;
    }
    // Only the first body struck is kept until Update; later contacts still pass through.
    if (!struck) {
        Strike(other);
    }
    // An armed charge passes into what it hits; the hit is dealt after the step.
    return false;
}

void WarheadComponent::Strike(orvel::Body* body) {
    struck = body;
    body->AddWatcher(this);
}

void WarheadComponent::OnWatchedGoingAway(orvel::Watched* watched) {
    if (watched == struck) {
        struck = nullptr;
    }
    if (watched == firer) {
        firer = nullptr;
    }
}

bool WarheadComponent::Spares(orvel::Body& body) const {
    if (!firer) {
        return false;
    }
    if (&body == firer) {
        return true;
    }
    // Crew status is asked of the firer unit itself, so a firer that is not a ComponentBody spares
    // only itself.
    auto* unit = dynamic_cast<ComponentBody*>(firer);
    return unit && unit->SendMessage(MESSAGE_IS_CREW, 0, &body);
}

void WarheadComponent::OnFreeze() { FreezeSensor(sensor); }

void WarheadComponent::OnUnfreeze() { UnfreezeSensor(sensor); }

void WarheadComponent::OnTransform(const orvel::Matrix4& matrix) { MoveSensor(sensor, matrix); }

void WarheadComponent::OnSetPosition(const orvel::Vector4& position) {
    PlaceSensor(sensor, position);
}

void WarheadComponent::PreStep() {
    if (lifeCounting && armed) {
        // Life only runs down while armed, so an unarmed charge can wait indefinitely.
        life -= GetFrameTime();
    }
}

void WarheadComponent::HitOrHeal(orvel::Body& body, orvel::Body* sender) {
    // A positive value hits, and zero or a negative value heals by its size, so hitPoints of -5
    // heals 5.
    if (hitPoints > 0) {
        body.HandleEvent(EVENT_HIT, hitPoints, sender);
    } else {
        body.HandleEvent(EVENT_HEAL, -hitPoints, sender);
    }
}

void WarheadComponent::Update() {
    if (explodeRequested) {
        explodeRequested = false;
        Explode(nullptr);
    }
    if (armed && struck) {
        orvel::Body* target = struck;
        struck = nullptr;
        // Removes this strike's watch alone: a struck firer stays watched.
        target->RemoveWatcher(this);
        // With a sensor, a strike explodes around the struck body; without one, only that body is
        // hit or healed.
        if (sensor) {
            Explode(target);
        } else {
            HitOrHeal(*target, nullptr);
        }
        // Explode has already set hitPoints to 0, so a healing charge with a sensor also dies
        // here; only one without a sensor reaches the else branch.
        if (hitPoints >= 0) {
            hitPoints = 0;
            SendOwnerMessage(MESSAGE_DIE, 0, this);
        } else {
            // A healing charge that struck stays in the world, spent.
            GetOwner()->SetMaterialGroup(NO_COLLIDE);
        }
        hitPoints = 0;
        lifeCounting = false;
    }
    // Life runs out only if no strike in this update has already stopped the countdown.
    if (lifeCounting && armed && life <= 0.0f) {
        lifeCounting = false;
        SendOwnerMessage(MESSAGE_DIE, 0, this);
        if (sensor) {
            Explode(nullptr);
        }
    }
    if (sensor) {
        // The sensed list is emptied at every update, so an explosion sees only what the sensor
        // gathered since the previous update.
        sensor->ClearSensed();
    }
}

void WarheadComponent::Explode(orvel::Body* trigger) {
    // Only the first call blasts; callers reach this only when a sensor exists.
    if (exploded) {
        return;
    }
    exploded = true;
    // The list is copied: a body hit may die and leave the sensor's list.
    const std::vector<orvel::SensedBody> sensed = sensor->GetSensed();
    for (const orvel::SensedBody& record : sensed) {
        // The trigger is skipped in the loop and blasted once at the end, even if the sensor also
        // holds it.
        if (record.body != trigger && StillSensed(*sensor, record.body)) {
            Blast(*record.body);
        }
    }
    if (trigger) {
        Blast(*trigger);
    }
    GetOwner()->RecordInUnitStats();
    hitPoints = 0;
}

void WarheadComponent::Blast(orvel::Body& body) {
    if (Spares(body)) {
        return;
    }
    if (impulse == 0.0f) {
        HitOrHeal(body, GetOwner());
        return;
    }
    orvel::Vector4 centre = GetOwner()->GetPosition();
    // The centre keeps the owner's x but takes a fixed world y, so each offset is measured from
    // below.
    centre.y = BLAST_CENTRE_Y;
    orvel::Vector4 point = body.GetPosition();
    const orvel::Vector4 offset(point.x - centre.x, point.y - centre.y, point.z - centre.z,
                                point.w);
    // At scale 10, an x offset of 4 moves the point 0.2 toward the centre's side, off the body's
    // centre.
    point.x -= offset.x * GetWorld()->GetScale() / SPIN_PIXELS;
    const orvel::Vector4 direction = Normalised(offset);
    // The body is told it falls to death before it is thrown, and the push has no z.
    body.HandleEvent(EVENT_FALL_TO_DEATH, 0, GetOwner());
    body.AddImpulse(orvel::Vector4(direction.x * impulse, direction.y * impulse, 0.0f), point);
}

/*
 * Drives a unit along direction at speed, with optional contact-driven stop, start and death rules
 * that Load switches on. OnContact only records flags for the current step. ApplyForces consumes
 * them during the physics step, and Update consumes impactContact. PreStep ramps speed towards
 * maxVelocity, and messages such as MESSAGE_STOP, MESSAGE_TURN_AROUND and MESSAGE_SET_TARGET
 * change the speed, its sign or the direction. The unit's links 0, 1 and 2 carry the contact
 * state, the contact body and the fall-to-death mark.
 */
#include "game/units/components/mover_component.h"

#include "engine/core/exception.h"
#include "engine/physics/mechanica.h"
#include "game/units/component_body.h"
#include "game/units/components/unit_physics.h"
#include "game/units/unit_message.h"

namespace {

const PropertyKey MAX_VELOCITY("maxVelocity");
const PropertyKey MOVE_ON_UPRIGHT("moveOnUpright");
const PropertyKey MOVE_ON_CONTACT("moveOnContact");
const PropertyKey DIE_ON_IMPACT("dieOnImpact");
const PropertyKey MOVE_ON_CONTACT_WITH_MG("moveOnContactWithMG");
const PropertyKey DIE_ON_IMPACT_WITH_MG("dieOnImpactWithMG");
const PropertyKey IMPACT_VELOCITY("impactVelocity");
const PropertyKey STOP_ON_CONTACT("stopOnContact");
const PropertyKey STOP_ON_CONTACT_WITH_ENEMY_MG("stopOnContactWithEnemyMG");

const char* const WHERE = "MoverComponent";

// Upside down below this height of the up axis, on its side below its negation.
const float UPSIDE_DOWN = -0.25f;
// Example: an up value of 0.5 is upright, 0.1 is on its side and -0.5 is upside down.
const float ON_ITS_SIDE = 0.25f;

// A missing key gives the fallback, so an absent flag means off.
bool BoolOr(const orvel::Properties& entry, PropertyKey key, bool fallback) {
    return entry.HasProperty(key) ? entry.GetBool(key) : fallback;
}

// Throws with the key's name when it is absent; otherwise returns the same entry so a read can be
// chained after the check.
const orvel::Properties& Require(const orvel::Properties& entry, PropertyKey key) {
    if (!entry.HasProperty(key)) {
        throw orvel::ExceptionStringNotFound(key.GetName(), WHERE);
    }
    return entry;
}

PropertyKey RequiredGroup(const orvel::Properties& entry, PropertyKey key) {
    return PropertyKey::Intern(Require(entry, key).GetString(key));
}

}  // namespace

ComponentPtr MoverComponent::Clone() const { return std::make_shared<MoverComponent>(); }

void MoverComponent::Load(const orvel::PropertiesPtr& entryPtr) {
    const orvel::Properties& entry = *entryPtr;
    if (entry.HasProperty(MAX_VELOCITY)) {
        // speed starts at maxVelocity, so a loaded unit drives at full speed without ramping.
        maxVelocity = speed = entry.GetFloat(MAX_VELOCITY);
    }
    moveOnUpright = BoolOr(entry, MOVE_ON_UPRIGHT, false);
    moveOnContact = BoolOr(entry, MOVE_ON_CONTACT, false);
    dieOnImpact = BoolOr(entry, DIE_ON_IMPACT, false);
    // Each group key is required only when its behaviour is switched on; a switched-on behaviour
    // without its key makes Load throw.
    if (moveOnContact) {
        moveOnContactWithMG = RequiredGroup(entry, MOVE_ON_CONTACT_WITH_MG);
    }
    if (dieOnImpact) {
        dieOnImpactWithMG = RequiredGroup(entry, DIE_ON_IMPACT_WITH_MG);
        impactVelocity = Require(entry, IMPACT_VELOCITY).GetFloat(IMPACT_VELOCITY);
    }
    stopOnContact = BoolOr(entry, STOP_ON_CONTACT, false);
    if (stopOnContact) {
        stopOnContactWithEnemyMG = RequiredGroup(entry, STOP_ON_CONTACT_WITH_ENEMY_MG);
    }
}

void MoverComponent::CopyFrom(const Component& prototypeComponent) {
    Component::CopyFrom(prototypeComponent);
    const auto& prototype = static_cast<const MoverComponent&>(prototypeComponent);
    // Copies the configuration and the speed. Runtime flags such as enabled, moving and stopped,
    // the direction and the contact body keep this component's values.
    maxVelocity = prototype.maxVelocity;
    impactVelocity = prototype.impactVelocity;
    speed = prototype.speed;
    dieOnImpact = prototype.dieOnImpact;
    moveOnContact = prototype.moveOnContact;
    stopOnContact = prototype.stopOnContact;
    moveOnUpright = prototype.moveOnUpright;
    moveOnContactWithMG = prototype.moveOnContactWithMG;
    stopOnContactWithEnemyMG = prototype.stopOnContactWithEnemyMG;
    dieOnImpactWithMG = prototype.dieOnImpactWithMG;
}

bool MoverComponent::HandleMessage(int id, intptr_t data, void*) {
    switch (id) {
        case MESSAGE_STOP:
            // PreStep then ramps speed back up towards maxVelocity.
            speed = 0.0f;
            return true;
        case MESSAGE_MOVE:
            // Accepted, but it changes nothing here.
            return true;
        case MESSAGE_FALL:
            moving = false;
            return true;
        case MESSAGE_FALL_TO_DEATH:
            moving = false;
            enabled = false;
            // With dieOnImpact off, ApplyForces stops sending MESSAGE_FALL_TO_DEATH in later
            // steps.
            dieOnImpact = false;
            return true;
        case MESSAGE_DIE:
            enabled = false;
            return true;
        case MESSAGE_TURN_AROUND:
            // Both values flip, so PreStep keeps ramping towards the new sign: speed 2 of a
            // maximum of 3 becomes -2 of -3.
            maxVelocity = -maxVelocity;
            speed = -speed;
            return true;
        case MESSAGE_SET_TARGET:
            // Without a direction to read, the unit keeps its own.
            if (data != 0) {
                // data must point to at least two floats, which are read as x and y.
                const float* xy = reinterpret_cast<const float*>(data);
                direction = orvel::Vector4(xy[0], xy[1], 0.0f, 1.0f);
            }
            return true;
        default:
            return false;
    }
}

bool MoverComponent::OnContact(PhysMaterial*, PhysContact*, orvel::Body* other) {
    const PropertyKey group = other->GetMaterialGroup();
    // These are only flags; ApplyForces and Update read and clear them.
    if (moveOnContact && group == moveOnContactWithMG) {
        moveContactNow = true;
        contactBody.Set(other);
    }
    // Team 0 and the owner's own team never stop the unit.
    if (stopOnContact && group == stopOnContactWithEnemyMG && other->GetTeam() != 0 &&
        other->GetTeam() != GetOwnerTeam()) {
        stopContact = true;
    }
    if (dieOnImpact && group == dieOnImpactWithMG) {
        contactBody.Set(other);
        impactContact = true;
    }
    return true;
}

void MoverComponent::PreStep() {
    // Nothing is done at target speed. A maxVelocity of 0 leaves speed wherever MESSAGE_STOP or
    // Load put it.
    if (speed == maxVelocity || maxVelocity == 0.0f) {
        return;
    }
    // Example: maxVelocity 3, speed 0 and frame time 0.5 give 0.5, 1.0 and so on, reaching 3 after
    // six calls and clamped there. A negative maxVelocity counts down the same way.
    const float step = kAcceleration * GetFrameTime();
    if (maxVelocity > 0.0f) {
        speed = speed + step < maxVelocity ? speed + step : maxVelocity;
    } else {
        speed = speed - step > maxVelocity ? speed - step : maxVelocity;
    }
}

void MoverComponent::HandleStopContact() {
    // Edge triggered: MESSAGE_STOP or MESSAGE_MOVE goes out only when the state changes.
    // stopContact is cleared, so the contact must be reported again each step to keep the unit
    // stopped.
    if (stopContact && !stopped) {
        SendOwnerMessage(MESSAGE_STOP, 0, this);
        stopped = true;
    } else if (!stopContact && stopped) {
        SendOwnerMessage(MESSAGE_MOVE, 0, this);
        stopped = false;
    }
    stopContact = false;
}

bool MoverComponent::HandleMoveContact() {
    // With no ground contact this step, moving goes false so that the next landing counts as a
    // start.
    if (!moveContactNow) {
        moving = false;
        return false;
    }
    if (!moving) {
        SendOwnerMessage(MESSAGE_MOVE, 0, this);
        moving = true;
    }
    moveContactNow = false;
    contactBody.Set(nullptr);
    return true;
}

void MoverComponent::ApplyForces() {
    ComponentBody& owner = *GetOwner();
    const float mass = owner.GetMass();
    // A massless owner gets no force; the scale below would be zero anyway.
    if (mass == 0.0f) {
        return;
    }
    const orvel::Vector4 v = VelocityOf(owner);
    // The links are rewritten only when the contact state differs from moving, which is checked
    // before HandleMoveContact updates moving.
    if (moveContactNow != moving) {
        owner.SetLink(0, moveContactNow ? 1 : 0);
        owner.SetLink(1, reinterpret_cast<intptr_t>(contactBody.Get()));
    }
    // Falling faster than impactVelocity sets link 2, which Update needs before an impact can kill
    // the unit.
    if (dieOnImpact && v.y < impactVelocity) {
        owner.SetLink(2, 1);
        SendOwnerMessage(MESSAGE_FALL_TO_DEATH, 0, this);
    }
    if (!enabled) {
        return;
    }
    // The step in which the unit stops for an enemy skips the ground check
    // and pushes it to a halt.
    bool stoppedNow = false;
    if (stopOnContact) {
        const bool wasStopped = stopped;
        HandleStopContact();
        stoppedNow = stopped && !wasStopped;
    }
    if (moveOnContact && !stoppedNow && !HandleMoveContact()) {
        return;
    }
    const float along = v.x * direction.x + v.y * direction.y + v.z * direction.z;
    // The force changes the velocity along direction to speed in one time step. Example: speed 3,
    // along 1, mass 2 and time step 0.02 give scale 200, and 200 times 0.02 divided by 2 adds the
    // missing 2.
    const float scale = (speed - along) * mass / GetWorld()->GetTimeStep();
    AddForceNow(
        owner, orvel::Vector4(direction.x * scale, direction.y * scale, direction.z * scale, 0.0f));
}

void MoverComponent::Update() {
    ComponentBody& owner = *GetOwner();
    // Magneted units are exempt, so a carried unit may hang at any angle.
    if (moving && moveOnUpright && !owner.IsMagneted()) {
        // m[5] is read as the height of the unit's up axis.
        const float up = owner.GetMatrix().m[5];
        if (up < UPSIDE_DOWN) {
            SendOwnerMessage(MESSAGE_DIE, 0, this);
            return;
        }
        if (up < ON_ITS_SIDE) {
            // Returning here also skips the impact check and leaves impactContact set for the next
            // Update.
            return;
        }
    }
    // Death needs an impact contact in this step and the fall mark that ApplyForces put in link 2.
    if (dieOnImpact && impactContact && owner.GetLink(2) != 0) {
        owner.SetLink(0, 1);
        owner.SetLink(1, reinterpret_cast<intptr_t>(contactBody.Get()));
        SendOwnerMessage(MESSAGE_DIE, 0, this);
    }
    impactContact = false;
}

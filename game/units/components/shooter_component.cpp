/*
 * Spawns shot units from a point on its owner. With a sensor it aims at the target the sensor
 * reports; without one it fires straight up on a timer. PreStep advances shotTimer and Fire resets
 * it, so timeBetweenShots paces the shots. With stopOnStatic, contacts with enemy static units
 * hold the owner with MESSAGE_STOP, and after enough contact points a stopped flag and position
 * are written to the global properties. Fire sets up each shot's team, position, direction and
 * firer before adding it to the world, then plays a sound and applies recoil when configured.
 */
#include "game/units/components/shooter_component.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/attributes.h"
#include "engine/core/exception.h"
#include "engine/physics/mechanica.h"
#include "engine/sound/sound.h"
#include "game/units/component_body.h"
#include "game/units/unit_message.h"
#include "game/units/unit_services.h"

namespace {

const PropertyKey SOUND("sound");
const PropertyKey SHOT_CREATION_POINT("shotCreationPoint");
const PropertyKey RECOIL_VECTOR("recoilVector");
const PropertyKey TIME_BETWEEN_SHOTS("timeBetweenShots");
const PropertyKey SHOT_OBJECT_NAME("shotObjectName");
const PropertyKey RANDOMIZE_BARREL("randomizeBarrel");
const PropertyKey STOP_ON_STATIC("stopOnStatic");
const PropertyKey ALWAYS_ACTIVE("alwaysActive");
const PropertyKey DETECT_FRIENDLY("detectFriendly");
const PropertyKey SUPPRESS_MOVE_MESSAGE("suppressMoveMessage");
const PropertyKey MAKE_SHOT_ENEMY("makeShotEnemy");
const PropertyKey RANDOMIZE_BARREL_BY("randomizeBarrelBy");
const PropertyKey GEOMETRY("Geometry");

const PropertyKey STATIC_UNIT("mg_static_unit");

const PropertyKey GOOD_STOPPED("GoodVehicleStopped");
const PropertyKey GOOD_STOPPED_X("GoodVehicleStoppedAtX");
const PropertyKey GOOD_STOPPED_Y("GoodVehicleStoppedAtY");
const PropertyKey BAD_STOPPED("BadVehicleStopped");
const PropertyKey BAD_STOPPED_X("BadVehicleStoppedAtX");
const PropertyKey BAD_STOPPED_Y("BadVehicleStoppedAtY");

const float RADIANS_PER_DEGREE = 0.0174533f;
// A contact with an enemy building holds the unit for this many updates.
const int STOP_HOLD_UPDATES = 10;
// After this many contact points of one push against an enemy building the
// vehicle counts as stopped by it.
const int STOPPED_CONTACTS = 10;

void Require(const orvel::Properties& entry, PropertyKey key) {
    if (!entry.HasProperty(key)) {
        throw orvel::ExceptionStringNotFound(key.GetName(), "objectFile?");
    }
}

// Absent keys read as false.
bool OptionalBool(const orvel::Properties& entry, PropertyKey key) {
    return entry.HasProperty(key) && entry.GetBool(key);
}

// Unit length in x and y alone when the vector lies in the play plane.
orvel::Vector4 Normalised(const orvel::Vector4& d) {
    // Example: (3,4,0) has length 5 and gives (0.6,0.8,0). A zero vector returns zero with w kept.
    const float length = d.z == 0.0f ? std::sqrt(d.x * d.x + d.y * d.y)
                                     : std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length == 0.0f) {
        return orvel::Vector4(0.0f, 0.0f, 0.0f, d.w);
    }
    return orvel::Vector4(d.x / length, d.y / length, d.z / length, d.w);
}

}  // namespace

ComponentPtr ShooterComponent::Clone() const { return std::make_shared<ShooterComponent>(); }

void ShooterComponent::Load(const orvel::PropertiesPtr& entryPtr) {
    const orvel::Properties& entry = *entryPtr;
    if (entry.HasProperty(SOUND)) {
        sound = CreateUnitSound(PropertyKey::Intern(entry.GetString(SOUND)));
    }
    Require(entry, SHOT_CREATION_POINT);
    const orvel::PointI point = entry.GetPoint(SHOT_CREATION_POINT);
    const float scale = GetWorld()->GetScale();
    // Definition pixels become world units: point (40,10) at scale 20 gives (2,0.5), and a flipped
    // owner gives (-2,0.5).
    shotCreationPoint = orvel::Vector4(point.x / scale, point.y / scale, 0.0f, 1.0f);
    if (IsOwnerFlipped()) {
        shotCreationPoint.x = -shotCreationPoint.x;
    }
    if (entry.HasProperty(RECOIL_VECTOR)) {
        const orvel::PointF recoil = entry.GetPointF(RECOIL_VECTOR);
        recoilVector = orvel::Vector4(recoil.x, recoil.y, 0.0f, 1.0f);
        // Recoil runs only when a recoil vector is given.
        recoilEnabled = true;
    }
    Require(entry, TIME_BETWEEN_SHOTS);
    timeBetweenShots = entry.GetFloat(TIME_BETWEEN_SHOTS);
    Require(entry, SHOT_OBJECT_NAME);
    shotObjectName = PropertyKey::Intern(entry.GetString(SHOT_OBJECT_NAME));
    randomizeBarrel = OptionalBool(entry, RANDOMIZE_BARREL);
    stopOnStatic = OptionalBool(entry, STOP_ON_STATIC);
    alwaysActive = OptionalBool(entry, ALWAYS_ACTIVE);
    detectFriendly = OptionalBool(entry, DETECT_FRIENDLY);
    suppressMoveMessage = OptionalBool(entry, SUPPRESS_MOVE_MESSAGE);
    makeShotEnemy = OptionalBool(entry, MAKE_SHOT_ENEMY);
    if (entry.HasProperty(RANDOMIZE_BARREL_BY)) {
        // Degrees become radians: 10 gives about 0.1745.
        barrelSpread = entry.GetInt(RANDOMIZE_BARREL_BY) * RADIANS_PER_DEGREE;
    }
    if (entry.HasProperty(GEOMETRY)) {
        sensor = CreateSensorFromList(*GetOwner(), entryPtr, entry);
    }
}

void ShooterComponent::CopyFrom(const Component& prototypeComponent) {
    Component::CopyFrom(prototypeComponent);
    const auto& prototype = static_cast<const ShooterComponent&>(prototypeComponent);
    sensor = CopySensor(prototype.sensor);
    // The timer is copied too, so a copy keeps the prototype's progress towards its next shot.
    shotTimer = prototype.shotTimer;
    timeBetweenShots = prototype.timeBetweenShots;
    shotObjectName = prototype.shotObjectName;
    shotCreationPoint = prototype.shotCreationPoint;
    aimDirection = prototype.aimDirection;
    shotStart = prototype.shotStart;
    recoilVector = prototype.recoilVector;
    recoilEnabled = prototype.recoilEnabled;
    armed = prototype.armed;
    randomizeBarrel = prototype.randomizeBarrel;
    detectFriendly = prototype.detectFriendly;
    makeShotEnemy = prototype.makeShotEnemy;
    alwaysActive = prototype.alwaysActive;
    suppressMoveMessage = prototype.suppressMoveMessage;
    stopOnStatic = prototype.stopOnStatic;
    barrelSpread = prototype.barrelSpread;
    // A new sound is created from the prototype's sample name rather than reusing the prototype's
    // sound object.
    sound = prototype.sound ? CreateUnitSound(prototype.sound->GetSample()->GetName()) : nullptr;
}

bool ShooterComponent::HandleMessage(int id, intptr_t data, void*) {
    switch (id) {
        case MESSAGE_DIE:
        case MESSAGE_REMOVE:
            // Disarming stops both timed and sensor fire unless alwaysActive is set.
            armed = false;
            return true;
        case MESSAGE_SET_ARMED:
            armed = data != 0;
            return true;
        default:
            return false;
    }
}

bool ShooterComponent::OnContact(PhysMaterial*, PhysContact*, orvel::Body* other) {
    // Only enemy static units count, so team 0 and the owner's team are ignored. Each contact
    // point adds one to the count.
    if (stopOnStatic && other->GetMaterialGroup() == STATIC_UNIT && other->GetTeam() != 0 &&
        other->GetTeam() != GetOwnerTeam()) {
        stopHold = STOP_HOLD_UPDATES;
        ++staticContactCount;
    }
    return true;
}

void ShooterComponent::OnFreeze() { FreezeSensor(sensor); }

void ShooterComponent::OnUnfreeze() { UnfreezeSensor(sensor); }

void ShooterComponent::OnTransform(const orvel::Matrix4& matrix) { MoveSensor(sensor, matrix); }

void ShooterComponent::OnSetPosition(const orvel::Vector4& position) {
    PlaceSensor(sensor, position);
}

void ShooterComponent::PreStep() {
    shotTimer += GetFrameTime();
    // Because stopHold is zeroed here, a hold lasts only until the next PreStep unless OnContact
    // sets it again.
    if (stopHold > 0 && stopOnStatic) {
        SendOwnerMessage(MESSAGE_STOP, 0, this);
    }
    stopHold = 0;
}

void ShooterComponent::ClearSensed() {
    if (sensor) {
        sensor->ClearSensed();
    }
}

void ShooterComponent::RaiseVehicleStopped() {
    const int team = GetOwnerTeam();
    // Team 0 records nothing. Team 1 writes the good keys and every other team writes the bad
    // ones.
    if (team == 0) {
        return;
    }
    const bool good = team == 1;
    const orvel::Vector4 position = GetOwner()->GetPosition();
    orvel::Attributes& registry = orvel::GlobalProperties();
    registry.SetBool(good ? GOOD_STOPPED : BAD_STOPPED, true);
    registry[good ? GOOD_STOPPED_X : BAD_STOPPED_X] = position.x;
    registry[good ? GOOD_STOPPED_Y : BAD_STOPPED_Y] = position.y;
}

void ShooterComponent::Update() {
    // The contact points of one push add up over the updates that it lasts
    // (a resting box gives a few a step, never more than ten), and a broken
    // contact starts the count afresh.
    if (stopOnStatic && staticContactCount > STOPPED_CONTACTS) {
        // Example: four contact points a step for three steps give 12, which is above
        // STOPPED_CONTACTS, so the flag is raised and counting restarts.
        RaiseVehicleStopped();
        staticContactCount = 0;
    } else if (stopHold == 0) {
        staticContactCount = 0;
    }
    // While held, the shooter neither aims nor fires. engaged is set so that the first update
    // afterwards without a target sends MESSAGE_MOVE.
    if (stopHold > 0 && stopOnStatic) {
        SendOwnerMessage(MESSAGE_STOP, 0, this);
        ClearSensed();
        --stopHold;
        engaged = true;
        return;
    }
    if (!armed && !alwaysActive) {
        // Sensed records are still cleared so they do not carry over to when the shooter is armed
        // again.
        ClearSensed();
        return;
    }
    if (sensor) {
        UpdateWithSensor();
        return;
    }
    if (shotTimer >= timeBetweenShots) {
        // Without a sensor the shot goes straight up along +y from the transformed creation point,
        // and MESSAGE_EMIT is sent first.
        shotStart = GetOwner()->GetMatrix().TransformPoint(shotCreationPoint);
        aimDirection = orvel::Vector4(0.0f, 1.0f, 0.0f, 1.0f);
        SendOwnerMessage(MESSAGE_EMIT, 0, this);
        Fire();
    }
}

void ShooterComponent::UpdateWithSensor() {
    const int team = GetOwnerTeam();
    // With detectFriendly the sensor looks for a team-mate instead of an enemy.
    orvel::Body* target = detectFriendly ? sensor->FindFriend(team) : sensor->FindEnemy(team);
    if (!target) {
        // MESSAGE_MOVE is sent only on the change from engaged to not engaged, and never with
        // suppressMoveMessage.
        if (engaged && !suppressMoveMessage) {
            SendOwnerMessage(MESSAGE_MOVE, 0, this);
        }
        engaged = false;
        ClearSensed();
        return;
    }
    // The aim runs from the shot's start point, not from the owner's centre.
    shotStart = GetOwner()->GetMatrix().TransformPoint(shotCreationPoint);
    const orvel::Vector4 aim = target->GetPosition();
    aimDirection = Normalised(
        orvel::Vector4(aim.x - shotStart.x, aim.y - shotStart.y, aim.z - shotStart.z, aim.w));
    if (randomizeBarrel) {
        // The barrel turns by up to half the spread either way. The draw is
        // a share of RAND_MAX, which is far above 32767 on this platform.
        const float share = float(std::rand()) / float(RAND_MAX);
        // Example: a spread of 0.2 radians and a draw of 1.0 turn the aim by 0.1 radians, while a
        // draw of 0.5 leaves it unchanged. The turn is about z, so z is kept.
        const float angle = (share - 0.5f) * barrelSpread;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        aimDirection =
            orvel::Vector4(aimDirection.x * c - aimDirection.y * s,
                           aimDirection.x * s + aimDirection.y * c, aimDirection.z, aimDirection.w);
    }
    // MESSAGE_STOP goes out on every update that has a target, including those between shots.
    SendOwnerMessage(MESSAGE_STOP, 0, this);
    if (shotTimer >= timeBetweenShots) {
        Fire();
        SendOwnerMessage(MESSAGE_FIRE, 0, this);
    }
    engaged = true;
    ClearSensed();
}

void ShooterComponent::Fire() {
    ComponentBody* owner = GetOwner();
    auto shot = std::make_shared<ComponentBody>();
    shot->SpawnUnit(owner->GetWorld(), owner->GetCreationContext(), owner->GetLoadContext(),
                    owner->GetObjectDefinitions(), shotObjectName, 0);
    const int team = GetOwnerTeam();
    if (makeShotEnemy) {
        // The shot takes the opposite side: team 1 becomes -1, and any other team becomes 1.
        shot->SetTeam(team == 1 ? -1 : 1);
    } else {
        shot->SetTeam(team);
    }
    shot->SetPosition(shotStart);
    // Passes the address of aimDirection, which MoverComponent's MESSAGE_SET_TARGET handler reads
    // as two floats.
    shot->SendMessage(MESSAGE_SET_TARGET, reinterpret_cast<intptr_t>(&aimDirection), this);
    shot->SendMessage(MESSAGE_SET_FIRER, 0, owner);
    // The shot joins the world only after its team, position and target are set.
    owner->GetWorld()->AddBody(shot);
    if (sound) {
        sound->PlayAt(owner->GetMatrix().m);
    }
    if (recoilEnabled) {
        Recoil();
    }
    // The timer restarts at 0, so time beyond the interval is not carried into the next shot.
    shotTimer = 0.0f;
}

void ShooterComponent::Recoil() {
    ComponentBody* owner = GetOwner();
    orvel::Vector4 kick = recoilVector;
    // Team -1 mirrors the kick in x: (2,1,0) becomes (-2,1,0).
    if (GetOwnerTeam() == -1) {
        kick.x = -kick.x;
    }
    const orvel::Matrix4 matrix = owner->GetMatrix();
    const orvel::Vector4 row0 = matrix.GetRow(0);
    const orvel::Vector4 row1 = matrix.GetRow(1);
    const orvel::Vector4 row2 = matrix.GetRow(2);
    // The kick is turned by the owner's rotation rows, as a row vector times the matrix.
    const orvel::Vector4 turned(kick.x * row0.x + kick.y * row1.x + kick.z * row2.x,
                                kick.x * row0.y + kick.y * row1.y + kick.z * row2.y,
                                kick.x * row0.z + kick.y * row1.z + kick.z * row2.z, 0.0f);
    const orvel::Vector4 position = owner->GetPosition();
    // The impulse acts at the owner's position plus the unrotated creation point, so it can turn
    // the unit as well as push it.
    const orvel::Vector4 point(position.x + shotCreationPoint.x, position.y + shotCreationPoint.y,
                               position.z + shotCreationPoint.z, 1.0f);
    owner->AddImpulse(turned, point);
}

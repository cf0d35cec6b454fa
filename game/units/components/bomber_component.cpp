/*
 * Hangs a bomb unit under its carrier on a hinge and lets it go when the carrier dies or its
 * sensor finds an enemy. Load spawns the bomb from the definition and CopyFrom copies a
 * prototype's. Both pass it to Hang, which places it, adds it to the world, hinges it and records
 * its mass. A live bombJoint means the bomb still hangs; Drop releases the joint and sets dropped,
 * after which removal and leaving the world no longer touch the bomb. The carrier watches the
 * bomb, so its raw pointer is cleared when the bomb goes away and the drop sound is stopped on the
 * bomb's events.
 */
#include "game/units/components/bomber_component.h"

#include "engine/core/exception.h"
#include "engine/physics/joint.h"
#include "engine/physics/mechanica.h"
#include "engine/physics/multi_sensor_body.h"
#include "engine/sound/sound.h"
#include "game/units/component_body.h"
#include "game/units/components/unit_sensor.h"
#include "game/units/unit_message.h"
#include "game/units/unit_services.h"

namespace {

const PropertyKey BOMB_DROPPED_SOUND("bombDroppedSound");
const PropertyKey SHOT_CREATION_POINT("shotCreationPoint");
const PropertyKey SHOT_OBJECT_NAME("shotObjectName");
const PropertyKey GEOMETRY("Geometry");
const PropertyKey MATERIAL_GROUP_NAME("materialGroupName");
const PropertyKey BALLOON_BOMB("BalloonBomb");

const float HINGE_STIFFNESS = 0.9f;

// Throws ExceptionStringNotFound naming the key when the definition lacks it, so Load fails before
// anything is built.
void Require(const orvel::Properties& entry, PropertyKey key) {
    if (!entry.HasProperty(key)) {
        throw orvel::ExceptionStringNotFound(key.GetName(), "objectFile?");
    }
}

// Adds only x, y and z and keeps the position's w, so (10, 5, 0, 1) with offset (2, -1, 0, 1)
// gives (12, 4, 0, 1).
orvel::Vector4 Offset(const orvel::Vector4& position, const orvel::Vector4& offset) {
    return orvel::Vector4(position.x + offset.x, position.y + offset.y, position.z + offset.z,
                          position.w);
}

}  // namespace

ComponentPtr BomberComponent::Clone() const { return std::make_shared<BomberComponent>(); }

void BomberComponent::Load(const orvel::PropertiesPtr& entryPtr) {
    const orvel::Properties& entry = *entryPtr;
    Require(entry, SHOT_CREATION_POINT);
    Require(entry, SHOT_OBJECT_NAME);
    const bool hasSensor = entry.HasProperty(GEOMETRY);
    if (hasSensor) {
        Require(entry, MATERIAL_GROUP_NAME);
    }
    if (entry.HasProperty(BOMB_DROPPED_SOUND)) {
        dropSound = CreateUnitSound(PropertyKey::Intern(entry.GetString(BOMB_DROPPED_SOUND)));
    }
    const orvel::PointI point = entry.GetPoint(SHOT_CREATION_POINT);
    const float scale = GetWorld()->GetScale();
    // The shot point is divided by the world scale and mirrored for a flipped owner: (40, -20) at
    // scale 20 gives (2, -1), or (-2, -1) when flipped.
    bombOffset = orvel::Vector4(point.x / scale, point.y / scale, 0.0f, 1.0f);
    if (IsOwnerFlipped()) {
        bombOffset.x = -bombOffset.x;
    }
    bombObjectName = PropertyKey::Intern(entry.GetString(SHOT_OBJECT_NAME));

    ComponentBody* owner = GetOwner();
    auto newBomb = std::make_shared<ComponentBody>();
    newBomb->SpawnUnit(GetWorld(), owner->GetCreationContext(), owner->GetLoadContext(),
                       GetOwnerObjectDefinitions(), bombObjectName, GetOwnerTeam());
    newBomb->SetTeam(GetOwnerTeam());
    Hang(newBomb);

    if (hasSensor) {
        sensor = CreateSensorFromShape(*GetOwner(), entry.GetStruct(GEOMETRY), entry);
    }
}

void BomberComponent::CopyFrom(const Component& prototypeComponent) {
    Component::CopyFrom(prototypeComponent);
    const auto& prototype = static_cast<const BomberComponent&>(prototypeComponent);
    sensor = CopySensor(prototype.sensor);
    bombOffset = prototype.bombOffset;
    bombObjectName = prototype.bombObjectName;
    // Each copy gets its own sound made from the prototype's sample name, not the prototype's
    // sound object.
    if (prototype.dropSound) {
        dropSound = CreateUnitSound(prototype.dropSound->GetSample()->GetName());
    }
    // Only a bomb the prototype still points to is copied and hung; once the prototype's bomb has
    // gone away, the copy carries none.
    if (prototype.bomb != nullptr) {
        auto newBomb = std::make_shared<ComponentBody>();
        newBomb->CopyFrom(*prototype.bomb);
        Hang(newBomb);
    }
}

void BomberComponent::Hang(const std::shared_ptr<ComponentBody>& newBomb) {
    bomb = newBomb.get();
    bomb->AddWatcher(this);
    const orvel::Vector4 position = Offset(GetOwner()->GetPosition(), bombOffset);
    bomb->SetPosition(position);
    GetWorld()->AddBody(newBomb);
    // The hinge pivot lies halfway between carrier and bomb: a carrier at (10, 5) with offset (2,
    // -1) puts the bomb at (12, 4) and the pivot at (11, 4.5).
    const orvel::Vector4 pivot(position.x - bombOffset.x * 0.5f, position.y - bombOffset.y * 0.5f,
                               position.z - bombOffset.z * 0.5f, position.w);
    bombJoint = std::make_shared<orvel::Joint>(GetWorld());
    bombJoint->CreateHinge(pivot, bomb, GetOwner());
    bombJoint->SetStiffness(HINGE_STIFFNESS);
    // Kept for MESSAGE_ADD_MASS, which adds it to the carrier's weight while the bomb is carried.
    bombMass = bomb->GetMass();
}

// The joint may still be in use by the step under way, so the world keeps
// it until the frame is over.
void BomberComponent::Drop() {
    GetWorld()->KeepObject(bombJoint);
    bombJoint.reset();
    // From here on MESSAGE_REMOVE and OnLeaveWorld leave the bomb alone; the pointer stays, so
    // team changes and freezing still reach it.
    dropped = true;
    if (dropSound) {
        dropSound->PlayAt(GetOwner()->GetMatrix().m);
    }
}

void BomberComponent::ForgetBomb() {
    if (bomb != nullptr) {
        bomb->RemoveWatcher(this);
        bomb = nullptr;
    }
}

bool BomberComponent::HandleMessage(int id, intptr_t data, void*) {
    switch (id) {
        case MESSAGE_DIE:
            // Dying drops a bomb that still hangs, so the carrier's death releases it.
            if (bombJoint) {
                Drop();
            }
            return true;
        case MESSAGE_REMOVE:
            // A removed carrier takes a bomb that never dropped with it; a dropped bomb lives on.
            if (!dropped && bomb != nullptr && bomb->IsAlive()) {
                bomb->SetAlive(false);
            }
            return true;
        // data points to the float total being summed; the handler adds to it rather than setting
        // it.
        case MESSAGE_ADD_MASS:
            // A dropped bomb is no longer part of the carrier's weight.
            if (IsCarrying()) {
                *reinterpret_cast<float*>(data) += bombMass;
            }
            return true;
        case MESSAGE_SET_TEAM:
            if (bomb != nullptr) {
                bomb->SetTeam(static_cast<int>(data));
            }
            return true;
        default:
            return false;
    }
}

void BomberComponent::OnFreeze() {
    if (bomb != nullptr) {
        bomb->Freeze();
    }
    FreezeSensor(sensor);
}

void BomberComponent::OnUnfreeze() {
    if (bomb != nullptr) {
        bomb->Unfreeze();
    }
    UnfreezeSensor(sensor);
}

// The bomb is a unit of the world, which pre-steps and updates it like any
// other; the carrier only looks out for enemies.
void BomberComponent::Update() {
    // Without a sensor the bomb drops only when the carrier dies.
    if (!sensor) {
        return;
    }
    sensor->PruneOutsideWorld();
    if (bombJoint && sensor->FindEnemy(GetOwnerTeam()) != nullptr) {
        Drop();
    }
    sensor->ClearSensed();
}

void BomberComponent::OnTransform(const orvel::Matrix4& matrix) { MoveSensor(sensor, matrix); }

// Moving the carrier takes a hanging bomb along; a dropped one is on its own.
void BomberComponent::OnSetPosition(const orvel::Vector4& position) {
    if (IsCarrying()) {
        bomb->SetPosition(Offset(position, bombOffset));
    }
}

void BomberComponent::OnLeaveWorld() {
    if (dropped) {
        return;
    }
    // A bomb still hanging is killed along with the carrier that leaves, and is no longer watched.
    if (bomb != nullptr) {
        bomb->SetAlive(false);
        ForgetBomb();
    } else if (GetOwner()->GetObjectName() == BALLOON_BOMB) {
        // A balloon without a bomb that drifts off was no loss: take back
        // the loss that leaving the world counted.
        if (const std::shared_ptr<UnitStats> stats = CurrentUnitStats()) {
            stats->Decrement(UnitStats::KIND_LOST, BALLOON_BOMB, GetOwnerTeam());
        }
    }
}

void BomberComponent::OnWatchedEvent(orvel::Watched*) {
    // Any event of the bomb stops and discards the drop sound, so a later Drop plays nothing.
    if (dropSound) {
        dropSound->Stop();
        dropSound.reset();
    }
}

void BomberComponent::OnWatchedGoingAway(orvel::Watched* watched) {
    // The cast turns the bomb pointer into its Watched base so the two addresses compare; other
    // watched objects are ignored.
    if (watched == static_cast<orvel::Watched*>(bomb)) {
        bomb = nullptr;
    }
}

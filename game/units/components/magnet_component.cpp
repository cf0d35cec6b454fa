/*
 * Lets a unit pick up and carry other units. While active, each Update first drops held units that
 * have died, then joins up to maxStack bodies touching the contact sensor to the owner with ball
 * joints, and pulls bodies inside the attract sensor towards the owner. Each held unit sits at one
 * index across four parallel vectors (joints, heldBodies, heldWatched, heldMasses), and heldMass
 * is their running sum. The magnet watches every unit it takes, so watcher callbacks and the
 * dead-unit scan both end in LetGo, while Release empties everything at once. Sensors, force and
 * limits come from Load or CopyFrom; with neither, both sensors stay null and Update picks nothing
 * up.
 */
#include "game/units/components/magnet_component.h"

#include <algorithm>
#include <cmath>

#include "engine/core/exception.h"
#include "engine/physics/compound_collision.h"
#include "engine/physics/mechanica.h"
#include "engine/sound/sound.h"
#include "game/units/component_body.h"
#include "game/units/components/unit_physics.h"
#include "game/units/components/unit_sensor.h"
#include "game/units/unit_event.h"
#include "game/units/unit_message.h"

namespace {

const PropertyKey STICK_SOUND("stickSound");
const PropertyKey CONTACT_SENSOR("ContactSensor");
const PropertyKey CONTACT_GROUP("contactMaterialGroupName");
const PropertyKey ATTRACT_SENSOR("AttractSensor");
const PropertyKey ATTRACT_GROUP("attractMaterialGroupName");
const PropertyKey ATTRACT_FORCE("attractForce");
const PropertyKey MAX_STACK("maxStack");
const PropertyKey UNIT_TYPES_DEFLECTED("unitTypesDeflected");
const PropertyKey MOBILE_UNIT_GROUP("mg_mobile_unit");

// A definition without the key pulls more gently than a new magnet.
const float LOADED_ATTRACT_FORCE = 3.0f;
// Compared with the owner's team in PickUp: an owner on this side picks up without the stick
// sound.
const int BAD_SIDE = -1;

}  // namespace

// Empties the four held-unit lists before DisconnectAll; unlike Release, it sends the units no
// EVENT_DROPPED.
MagnetComponent::~MagnetComponent() {
    joints.clear();
    heldBodies.clear();
    heldWatched.clear();
    heldMasses.clear();
    DisconnectAll();
}

// Returns a default magnet; the prototype's settings reach it afterwards through CopyFrom.
ComponentPtr MagnetComponent::Clone() const { return std::make_shared<MagnetComponent>(); }

// Returns null when the sensor key is absent, so a magnet may lack either sensor. A sensor present
// without its group key throws. The sensor is built at the owner's current matrix, so it starts
// where the unit is.
std::shared_ptr<orvel::MultiSensorBody> MagnetComponent::MakeSensor(const orvel::Properties& entry,
                                                                    PropertyKey sensorKey,
                                                                    PropertyKey groupKey) const {
    if (!entry.HasProperty(sensorKey)) {
        return nullptr;
    }
    const orvel::PropertiesPtr definition = entry.GetStruct(sensorKey);
    if (!definition->HasProperty(groupKey)) {
        throw orvel::ExceptionStringNotFound(groupKey.GetName(), "MagnetComponent");
    }
    orvel::Mechanica* world = GetWorld();
    auto shape = std::make_shared<orvel::CompoundCollision>(world);
    shape->SetDepth(kSensorDepth);
    shape->LoadGeometry(definition, false);
    auto sensor = std::make_shared<orvel::MultiSensorBody>();
    sensor->CreateWithCollision(world, shape);
    sensor->SetMaterialGroup(PropertyKey::Intern(definition->GetString(groupKey)));
    sensor->SetMatrixDirect(GetOwner()->GetMatrix());
    return sensor;
}

void MagnetComponent::Load(const orvel::PropertiesPtr& entryPtr) {
    const orvel::Properties& entry = *entryPtr;
    stickSound = LoadComponentSound(entry, STICK_SOUND);
    contactSensor = MakeSensor(entry, CONTACT_SENSOR, CONTACT_GROUP);
    attractSensor = MakeSensor(entry, ATTRACT_SENSOR, ATTRACT_GROUP);
    // A value in the definition wins. Without one the pull is LOADED_ATTRACT_FORCE, while a magnet
    // that was never loaded keeps the member default of 8.
    attractForce =
        entry.HasProperty(ATTRACT_FORCE) ? entry.GetFloat(ATTRACT_FORCE) : LOADED_ATTRACT_FORCE;
    // Example: -2 becomes 0. With maxStack 0, Update neither picks up nor attracts, because
    // heldBodies.size() < 0 never holds.
    if (entry.HasProperty(MAX_STACK)) {
        // A negative stack holds nothing, as 0 does.
        maxStack = static_cast<uint32_t>(std::max(entry.GetInt(MAX_STACK), 0));
    }
    if (entry.HasProperty(UNIT_TYPES_DEFLECTED)) {
        const orvel::AnyVectorPtr names = entry.GetList(UNIT_TYPES_DEFLECTED);
        for (size_t i = 0; i < names->Size(); ++i) {
            // Names are interned so that IsDeflected can compare keys directly.
            unitTypesDeflected.push_back(PropertyKey::Intern(names->GetString(i)));
        }
    }
}

// maxStack stays the new magnet's: a copy holds at most the default stack.
void MagnetComponent::CopyFrom(const Component& prototypeComponent) {
    Component::CopyFrom(prototypeComponent);
    // The prototype must be a MagnetComponent for this cast to hold.
    const auto& prototype = static_cast<const MagnetComponent&>(prototypeComponent);
    attractForce = prototype.attractForce;
    stickSound = CopyComponentSound(prototype.stickSound);
    contactSensor = CopySensor(prototype.contactSensor);
    attractSensor = CopySensor(prototype.attractSensor);
    // The prototype's deflected types are appended to whatever this magnet already lists.
    unitTypesDeflected.insert(unitTypesDeflected.end(), prototype.unitTypesDeflected.begin(),
                              prototype.unitTypesDeflected.end());
}

bool MagnetComponent::HandleMessage(int id, intptr_t data, void*) {
    switch (id) {
        case MESSAGE_STOP:
        case MESSAGE_DIE:
        // A magnet whose unit leaves the world (an airship's corpse cleared
        // away, with its magnet switched on again) must not take the units it
        // holds along, still marked as held and disarmed.
        case MESSAGE_REMOVE:
            // Release also switches the magnet off, so it stays off until the next MESSAGE_FIRE.
            Release();
            return true;
        case MESSAGE_FIRE:
            Activate();
            return true;
        // data must hold the address of a float accumulator. The magnet adds its held mass to it,
        // so several components can sum into one total.
        case MESSAGE_ADD_CARRIED_MASS:
            *reinterpret_cast<float*>(data) += heldMass;
            return true;
        default:
            return false;
    }
}

bool MagnetComponent::IsDeflected(PropertyKey type) const {
    return std::find(unitTypesDeflected.begin(), unitTypesDeflected.end(), type) !=
           unitTypesDeflected.end();
}

bool MagnetComponent::IsHeld(const orvel::Body* body) const {
    return std::find(heldBodies.begin(), heldBodies.end(), body) != heldBodies.end();
}

// Returns false for bodies of a deflected type and for stowed ComponentBodies in the mobile-unit
// material group; every other body is accepted.
bool MagnetComponent::AcceptContact(PhysMaterial*, orvel::Body* other) {
    if (IsDeflected(other->GetObjectName())) {
        return false;
    }
    const auto* unit = dynamic_cast<const ComponentBody*>(other);
    return !(unit != nullptr && other->GetMaterialGroup() == MOBILE_UNIT_GROUP && unit->IsStowed());
}

bool MagnetComponent::CanTake(orvel::Body* body) {
    // A zero answer to EVENT_QUERY_GRAVITY rules the body out, and IsHeld keeps a unit from being
    // joined twice.
    return SendEventTo(body, EVENT_QUERY_GRAVITY, 0) != 0 && !IsHeld(body) &&
           !IsDeflected(body->GetObjectName());
}

// Bodies that are not ComponentBody are ignored. The ball joint is anchored at the sensed position
// with stiffness 0. The unit goes onto all four lists together so their indexes stay aligned. Its
// mass is stored at pick-up, so LetGo can subtract exactly that amount even while the unit is
// going away.
void MagnetComponent::PickUp(const orvel::SensedBody& record) {
    auto* unit = dynamic_cast<ComponentBody*>(record.body);
    if (unit == nullptr) {
        return;
    }
    ComponentBody* owner = GetOwner();
    auto joint = std::make_shared<orvel::Joint>(GetWorld());
    joint->CreateBall(record.position, unit, owner);
    joint->SetStiffness(0.0f);
    joints.push_back(joint);
    heldBodies.push_back(unit);
    heldWatched.push_back(unit);
    heldMasses.push_back(unit->GetMass());
    heldMass += unit->GetMass();
    unit->AddWatcher(this);
    SendEventTo(unit, EVENT_PICKED_UP, 0);
    // Plays only if a sound was loaded and the owner's team is not BAD_SIDE.
    if (stickSound && GetOwnerTeam() != BAD_SIDE) {
        stickSound->PlayAt(owner->GetMatrix().m);
    }
}

// Towards the airship, with the unit's weight carried as well.
void MagnetComponent::Attract(orvel::Body& body) const {
    // The force is mass times attractForce along the unit direction to the owner, minus mass times
    // gravity, which cancels the body's weight. Example: mass 2, attractForce 8, direction (1,0,0)
    // and gravity (0,-10,0) give (16,20,0). At zero distance d stays zero and only the gravity
    // term is applied.
    const orvel::Vector4 from = body.GetPosition();
    const orvel::Vector4 to = GetOwner()->GetPosition();
    orvel::Vector4 d(to.x - from.x, to.y - from.y, to.z - from.z, 0.0f);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f) {
        d = orvel::Vector4(d.x / length, d.y / length, d.z / length, 0.0f);
    }
    const float m = body.GetMass();
    const orvel::Vector4& g = GetWorld()->GetGravity();
    body.AddForce(orvel::Vector4(m * attractForce * d.x - m * g.x, m * attractForce * d.y - m * g.y,
                                 m * attractForce * d.z - m * g.z, 0.0f));
}

void MagnetComponent::Update() {
    // Dead units are dropped first so their slots count as free in this update's maxStack checks.
    DropTheDead();
    // Example: maxStack 4 with 3 held takes at most one touching body. The count check inside each
    // loop then stops further pick-ups, and once full it stops attraction too.
    if (active && heldBodies.size() < maxStack) {
        if (contactSensor) {
            const std::vector<orvel::SensedBody> touching = contactSensor->GetSensed();
            for (const orvel::SensedBody& record : touching) {
                if (heldBodies.size() >= maxStack) {
                    break;
                }
                if (CanTake(record.body)) {
                    PickUp(record);
                }
            }
        }
        // Attraction runs after pick-ups, so a body taken in this update is already held and
        // CanTake skips it.
        if (attractSensor) {
            const std::vector<orvel::SensedBody> inRange = attractSensor->GetSensed();
            for (const orvel::SensedBody& record : inRange) {
                if (heldBodies.size() >= maxStack) {
                    break;
                }
                if (CanTake(record.body)) {
                    Attract(*record.body);
                }
            }
        }
    }
    // Both sensors are cleared on every update, active or not, so this update's records are not
    // read again next time.
    if (contactSensor) {
        contactSensor->ClearSensed();
    }
    if (attractSensor) {
        attractSensor->ClearSensed();
    }
}

// A held unit that dies tells no watcher (it stays on the joint as a
// corpse), so the magnet looks for the dead itself and lets them fall.
void MagnetComponent::DropTheDead() {
    // Counting down lets LetGo erase index i without shifting the entries still to be checked.
    for (size_t i = heldBodies.size(); i-- > 0;) {
        if (heldBodies[i]->IsDead()) {
            LetGo(i, true);
        }
    }
}

void MagnetComponent::LetGo(size_t index, bool dropped) {
    // All four vectors lose the same index, which keeps them aligned.
    ComponentBody* unit = heldBodies[index];
    heldMass -= heldMasses[index];
    heldBodies.erase(heldBodies.begin() + index);
    heldWatched.erase(heldWatched.begin() + index);
    heldMasses.erase(heldMasses.begin() + index);
    joints.erase(joints.begin() + index);
    // Reset to exactly 0 when nothing is held, so repeated float subtraction leaves no residue.
    if (heldBodies.empty()) {
        heldMass = 0.0f;
    }
    // With dropped false the unit is going away and is left untouched: no watcher removal and no
    // event.
    if (dropped) {
        unit->RemoveWatcher(this);
        SendEventTo(unit, EVENT_DROPPED, 0);
    }
}

void MagnetComponent::Release() {
    // The lists are emptied before any EVENT_DROPPED is sent, so when a unit hears it the magnet
    // already holds nothing. The swap keeps the bodies that still need to be told.
    active = false;
    std::vector<ComponentBody*> dropped;
    dropped.swap(heldBodies);
    heldWatched.clear();
    heldMasses.clear();
    joints.clear();
    heldMass = 0.0f;
    for (ComponentBody* unit : dropped) {
        unit->RemoveWatcher(this);
        SendEventTo(unit, EVENT_DROPPED, 0);
    }
}

size_t MagnetComponent::IndexOf(const orvel::Watched* watched) const {
    // Returns heldWatched.size() when the object is not found; callers test against that.
    return std::find(heldWatched.begin(), heldWatched.end(), watched) - heldWatched.begin();
}

void MagnetComponent::OnWatchedEvent(orvel::Watched* watched) {
    const size_t index = IndexOf(watched);
    // Watched objects that are not held are ignored.
    if (index < heldWatched.size()) {
        LetGo(index, true);
    }
}

// The unit is being destroyed: only what was kept beside it is read.
void MagnetComponent::OnWatchedGoingAway(orvel::Watched* watched) {
    const size_t index = IndexOf(watched);
    if (index < heldWatched.size()) {
        LetGo(index, false);
    }
}

// Both sensors follow the owner's transform.
void MagnetComponent::OnTransform(const orvel::Matrix4& matrix) {
    MoveSensor(contactSensor, matrix);
    MoveSensor(attractSensor, matrix);
}

void MagnetComponent::OnSetPosition(const orvel::Vector4& position) {
    PlaceSensor(contactSensor, position);
    PlaceSensor(attractSensor, position);
}

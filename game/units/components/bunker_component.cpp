/*
 * Runs a bunker's garrison from its definition's counts, allowed and fatal types, flag and door
 * sensor. Update lets each sensed unit of an allowed type through EnterUnit. EnterUnit takes an
 * empty bunker for the unit's side (Garrison), adds a friend up to soldierCapacity, or removes a
 * defender for an enemy (LoseDefender). Every garrison change and every move of the bunker goes
 * through PlaceFlag, whose height is GetFlagOffset's share of a full garrison. OnContact remembers
 * the latest living unit of a fatal type, watched so its going away clears the pointer; Update
 * empties the garrison once that unit is dead.
 */
#include "game/units/components/bunker_component.h"

#include <algorithm>
#include <string>

#include "engine/core/exception.h"
#include "engine/physics/mechanica.h"
#include "engine/sound/sound.h"
#include "game/units/component_body.h"
#include "game/units/components/definition_check.h"
#include "game/units/unit_event.h"
#include "game/units/unit_message.h"
#include "game/units/unit_services.h"

namespace {

const PropertyKey FLAG_SOUND("flagSound");
const PropertyKey SOLDIER_CAPACITY("soldierCapacity");
const PropertyKey NUM_SOLDIERS("numSoldiers");
const PropertyKey UNIT_TYPES_ALLOWED("unitTypesAllowed");
const PropertyKey UNIT_TYPES_FATAL("unitTypesFatal");
const PropertyKey FLAG_NAME("flagName");
const PropertyKey FLAG_MIN_OFFSET("flagMinOffset");
const PropertyKey FLAG_MAX_OFFSET("flagMaxOffset");
const PropertyKey SENSOR_GEOMETRY("SensorGeometry");
const PropertyKey INFANTRY("Infantry");

// Appends each listed name; a missing key leaves the list as it was, so an empty allowed list lets
// no unit in through the sensor.
void LoadTypes(const orvel::Properties& entry, PropertyKey key, std::vector<PropertyKey>& types) {
    if (!entry.HasProperty(key)) {
        return;
    }
    const orvel::AnyVectorPtr names = entry.GetList(key);
    for (size_t i = 0; i < names->Size(); ++i) {
        types.push_back(PropertyKey::Intern(names->GetString(i)));
    }
}

// A garrison count of the object file. The counts are unsigned, so a
// negative one would turn into billions of soldiers: it is refused instead.
uint32_t ReadCount(const orvel::Properties& entry, PropertyKey key, const std::string& object) {
    return static_cast<uint32_t>(ReadNotNegativeInt(entry, key, "bunker", object));
}

}  // namespace

ComponentPtr BunkerComponent::Clone() const { return std::make_shared<BunkerComponent>(); }

// Runs the same count checks as Load and discards the values, so a bad count throws when the
// object file is checked.
void BunkerComponent::CheckDefinition(const orvel::Properties& entry,
                                      const std::string& object) const {
    for (PropertyKey key : {SOLDIER_CAPACITY, NUM_SOLDIERS}) {
        if (entry.HasProperty(key)) {
            ReadCount(entry, key, object);
        }
    }
}

void BunkerComponent::Load(const orvel::PropertiesPtr& entryPtr) {
    const orvel::Properties& entry = *entryPtr;
    if (entry.HasProperty(FLAG_SOUND)) {
        flagSound = CreateUnitSound(PropertyKey::Intern(entry.GetString(FLAG_SOUND)));
    }
    const std::string object = GetOwner()->GetObjectName().GetName();
    // The counts are read before LoadFlag, which refuses a soldierCapacity of 0 and so depends on
    // this order.
    if (entry.HasProperty(SOLDIER_CAPACITY)) {
        soldierCapacity = ReadCount(entry, SOLDIER_CAPACITY, object);
    }
    if (entry.HasProperty(NUM_SOLDIERS)) {
        soldiers = ReadCount(entry, NUM_SOLDIERS, object);
    }
    LoadTypes(entry, UNIT_TYPES_ALLOWED, unitTypesAllowed);
    LoadTypes(entry, UNIT_TYPES_FATAL, unitTypesFatal);
    if (entry.HasProperty(FLAG_NAME)) {
        LoadFlag(entry);
    }
    if (entry.HasProperty(SENSOR_GEOMETRY)) {
        const orvel::PropertiesPtr shape = entry.GetStruct(SENSOR_GEOMETRY);
        sensor = CreateSensorFromShape(*GetOwner(), shape, *shape);
    }
}

void BunkerComponent::LoadFlag(const orvel::Properties& entry) {
    if (soldierCapacity == 0) {
        throw orvel::ExceptionGeneral("The bunker " + GetOwner()->GetObjectName().GetName() +
                                      " has a flag but a soldierCapacity of 0");
    }
    // Offsets are divided by the world scale and x is mirrored for a flipped bunker: a
    // flagMaxOffset of (30, 60) at scale 20 becomes (-1.5, 3) when flipped.
    const float scale = GetWorld()->GetScale();
    const float side = IsOwnerFlipped() ? -1.0f : 1.0f;
    for (PropertyKey key : {FLAG_MIN_OFFSET, FLAG_MAX_OFFSET}) {
        if (!entry.HasProperty(key)) {
            throw orvel::ExceptionStringNotFound(key.GetName(), "objectFile?");
        }
        const orvel::PointI point = entry.GetPoint(key);
        (key == FLAG_MIN_OFFSET ? flagMinOffset : flagMaxOffset) =
            orvel::Vector4(side * point.x / scale, point.y / scale, 0.0f, 1.0f);
    }
    ComponentBody* owner = GetOwner();
    flag = std::make_shared<ComponentBody>();
    flag->SpawnUnit(owner->GetWorld(), owner->GetCreationContext(), owner->GetLoadContext(),
                    owner->GetObjectDefinitions(), PropertyKey::Intern(entry.GetString(FLAG_NAME)),
                    0);
    flag->SetTeam(GetOwnerTeam());
    // The flag starts at its lowest place with sprite value 0, the value a neutral flag gets in
    // LoseDefender; PlaceFlag lifts it on the next move or garrison change.
    const orvel::Vector4 position = owner->GetPosition();
    flag->SetPosition(orvel::Vector4(position.x + flagMinOffset.x, position.y + flagMinOffset.y,
                                     position.z + flagMinOffset.z));
    flag->HandleEvent(EVENT_SET_SPRITE_VALUE, 0, nullptr);
    owner->GetWorld()->AddBody(flag);
}

void BunkerComponent::CopyFrom(const Component& prototypeComponent) {
    Component::CopyFrom(prototypeComponent);
    const auto& prototype = static_cast<const BunkerComponent&>(prototypeComponent);
    // Neither soldierTypes nor fatalUnit is copied: a copy starts with no record of who entered
    // and no fatal unit to wait for.
    sensor = CopySensor(prototype.sensor);
    if (prototype.flag) {
        flag = std::make_shared<ComponentBody>();
        flag->CopyFrom(*prototype.flag);
    }
    flagSound = prototype.flagSound ? CreateUnitSound(prototype.flagSound->GetSample()->GetName())
                                    : nullptr;
    unitTypesAllowed = prototype.unitTypesAllowed;
    unitTypesFatal = prototype.unitTypesFatal;
    soldiers = prototype.soldiers;
    soldierCapacity = prototype.soldierCapacity;
    // A copy's flag rises over the same heights as the prototype's.
    flagMinOffset = prototype.flagMinOffset;
    flagMaxOffset = prototype.flagMaxOffset;
}

bool BunkerComponent::IsAllowed(PropertyKey type) const {
    // A linear search; with an empty list nothing is allowed.
    return std::find(unitTypesAllowed.begin(), unitTypesAllowed.end(), type) !=
           unitTypesAllowed.end();
}

void BunkerComponent::ForgetFatalUnit() {
    if (fatalUnit) {
        fatalUnit->RemoveWatcher(this);
        fatalUnit = nullptr;
    }
}

void BunkerComponent::OnWatchedGoingAway(orvel::Watched* watched) {
    if (watched == fatalUnit) {
        fatalUnit = nullptr;
    }
}

bool BunkerComponent::OnContact(PhysMaterial*, PhysContact*, orvel::Body* other) {
    if (!other->IsAlive()) {
        return false;
    }
    const PropertyKey type = other->GetObjectName();
    if (std::find(unitTypesFatal.begin(), unitTypesFatal.end(), type) != unitTypesFatal.end()) {
        auto* unit = dynamic_cast<ComponentBody*>(other);
        // Only the latest living fatal unit is kept: a new one replaces and unwatches the old, and
        // touching again does not add a second watch.
        if (unit && !unit->IsDead() && unit != fatalUnit) {
            ForgetFatalUnit();
            fatalUnit = unit;
            fatalUnit->AddWatcher(this);
        }
    }
    const int team = GetOwnerTeam();
    // A neutral bunker (team 0) and friends of the owner get false.
    if (team == 0 || other->GetTeam() == team) {
        return false;
    }
    // For a living enemy of a held bunker: true when its type is not allowed, or for any type when
    // the allowed list is empty.
    return unitTypesAllowed.empty() || !IsAllowed(type);
}

void BunkerComponent::Update() {
    if (sensor) {
        for (const orvel::SensedBody& record : sensor->GetSensed()) {
            orvel::Body* body = record.body;
            if (!body->IsAlive() || !IsAllowed(body->GetObjectName())) {
                continue;
            }
            // A unit that gets in is set not alive. A unit refused by a full bunker stays alive,
            // and since the sensed list is cleared, it is tried again only if sensed again.
            if (EnterUnit(body->GetTeam(), body->GetObjectName())) {
                if (flagSound) {
                    flagSound->PlayAt(GetOwner()->GetMatrix().m);
                }
                body->SetAlive(false);
            }
        }
        sensor->ClearSensed();
    }
    // A fatal unit that went away before being seen dead has already cleared the pointer and kills
    // nothing.
    if (fatalUnit && fatalUnit->IsDead()) {
        // Every defender is killed as if by an enemy: owner team 1 gives -1, any other gives 1.
        // Each EnterUnit call takes one defender, so the loop ends with soldiers at 0 and the
        // bunker neutral.
        const int enemy = GetOwnerTeam() == 1 ? -1 : 1;
        while (soldiers > 0) {
            EnterUnit(enemy, INFANTRY);
        }
        // Its work is done, even at an empty bunker: a corpse must not kill
        // the next garrison.
        ForgetFatalUnit();
    }
}

// With capacity 3: an empty bunker goes to whoever enters first, with 1 soldier. At 2 soldiers, a
// friend makes 3 and the flag reaches its top; the next friend is refused, and an enemy brings it
// back to 2.
bool BunkerComponent::EnterUnit(int side, PropertyKey type) {
    if (soldiers == 0) {
        // Garrison records no type in soldierTypes, so it holds only friends who joined a held
        // bunker, and LoseDefender counts a stats loss only while one is left.
        Garrison(side);
        return true;
    }
    if (side == GetOwnerTeam()) {
        if (soldiers >= soldierCapacity) {
            return false;
        }
        ++soldiers;
        soldierTypes.push_back(type);
        PlaceFlag(GetOwner()->GetMatrix());
        return true;
    }
    LoseDefender();
    return true;
}

void BunkerComponent::Garrison(int side) {
    // The owner and the flag change side, each is sent MESSAGE_MOVE, and the flag gets sprite
    // value 1; LoseDefender undoes this with MESSAGE_IDLE and value 0.
    GetOwner()->SetTeam(side);
    soldiers = 1;
    SendOwnerMessage(MESSAGE_MOVE);
    if (flag) {
        flag->SetTeam(side);
        flag->SendMessage(MESSAGE_MOVE);
        flag->HandleEvent(EVENT_SET_SPRITE_VALUE, 1, nullptr);
        PlaceFlag(GetOwner()->GetMatrix());
    }
}

void BunkerComponent::LoseDefender() {
    // Called only from EnterUnit with soldiers above 0, so the unsigned count cannot wrap here.
    --soldiers;
    if (!soldierTypes.empty()) {
        const PropertyKey lost = soldierTypes.back();
        soldierTypes.pop_back();
        if (const std::shared_ptr<UnitStats> stats = CurrentUnitStats()) {
            stats->Increment(UnitStats::KIND_LOST, lost, GetOwnerTeam());
        }
    }
    PlaceFlag(GetOwner()->GetMatrix());
    if (soldiers == 0) {
        GetOwner()->SetTeam(0);
        SendOwnerMessage(MESSAGE_IDLE);
        if (flag) {
            flag->SetTeam(0);
            flag->SendMessage(MESSAGE_IDLE);
            flag->HandleEvent(EVENT_SET_SPRITE_VALUE, 0, nullptr);
        }
    }
}

orvel::Vector4 BunkerComponent::GetFlagOffset() const {
    // The flag moves on a straight line from min to max by the garrison's share: min y 1, max y 4
    // and 2 of 3 soldiers give y 3. A capacity of 0 gives the min offset; the share is not
    // clamped, so soldiers above capacity put the flag past max.
    const float share = soldierCapacity == 0
                            ? 0.0f
                            : static_cast<float>(soldiers) / static_cast<float>(soldierCapacity);
    return orvel::Vector4(flagMinOffset.x + (flagMaxOffset.x - flagMinOffset.x) * share,
                          flagMinOffset.y + (flagMaxOffset.y - flagMinOffset.y) * share,
                          flagMinOffset.z + (flagMaxOffset.z - flagMinOffset.z) * share, 1.0f);
}

void BunkerComponent::PlaceFlag(const orvel::Matrix4& matrix) {
    if (!flag) {
        return;
    }
    const orvel::Vector4 offset = GetFlagOffset();
    orvel::Matrix4 placed = matrix;
    const orvel::Vector4 row0 = matrix.GetRow(0);
    const orvel::Vector4 row1 = matrix.GetRow(1);
    const orvel::Vector4 row2 = matrix.GetRow(2);
    // The offset is turned by the matrix's first three rows and added to the translation in m[12]
    // to m[14], so the flag keeps its place on a tilted bunker whose rotation it copies.
    placed.m[12] += offset.x * row0.x + offset.y * row1.x + offset.z * row2.x;
    placed.m[13] += offset.x * row0.y + offset.y * row1.y + offset.z * row2.y;
    placed.m[14] += offset.x * row0.z + offset.y * row1.z + offset.z * row2.z;
    flag->SetMatrix(placed);
}

void BunkerComponent::OnTransform(const orvel::Matrix4& matrix) {
    MoveSensor(sensor, matrix);
    PlaceFlag(matrix);
}

void BunkerComponent::OnSetPosition(const orvel::Vector4& position) {
    PlaceSensor(sensor, position);
    if (flag) {
        const orvel::Vector4 offset = GetFlagOffset();
        flag->SetPosition(
            orvel::Vector4(position.x + offset.x, position.y + offset.y, position.z + offset.z));
    }
}

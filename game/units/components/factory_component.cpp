/*
 * Sells and makes units for a factory. HoldBody parks a frozen template body in a slot; Buy takes
 * the unit's cost from dollars and queues the slot. While the factory stands and is not
 * infiltrated, PreStep spawns the queue's front once timeBetweenSpawns has passed and pays
 * deposits up to maxDollars. SpawnUnit gets the unit from MakeUnit, which copies a repeatable
 * slot's template or respawns a single-use one in place, and sets it at its release point or at
 * the door. An enemy of an allowed type that touches the factory infiltrates it, and Update counts
 * down to destruction and then to notifying the owner's watchers.
 */
#include "game/units/components/factory_component.h"

#include <algorithm>
#include <cmath>

#include "engine/core/attributes.h"
#include "engine/core/exception.h"
#include "engine/physics/mechanica.h"
#include "engine/sound/sound.h"
#include "game/units/component_body.h"
#include "game/units/components/definition_check.h"
#include "game/units/unit_event.h"
#include "game/units/unit_message.h"
#include "game/units/unit_services.h"

namespace {

const PropertyKey NO_MONEY_SOUND("noMoneySound");
const PropertyKey INFILTRATED_SOUND("infiltratedSound");
const PropertyKey DIE_SOUND("dieSound");
const PropertyKey TIME_BETWEEN_SPAWNS("timeBetweenSpawns");
const PropertyKey MAX_DOLLARS("maxDollars");
const PropertyKey DEPOSIT_AMOUNT("depositAmount");
const PropertyKey TIME_BETWEEN_DEPOSITS("timeBetweenDeposits");
const PropertyKey SPAWN_POINT("spawnPoint");
const PropertyKey SPAWN_VELOCITY("spawnVelocity");
const PropertyKey UNIT_TYPES_ALLOWED("unitTypesAllowed");
const PropertyKey UNIT_TYPES_DEFLECTED("unitTypesDeflected");

const PropertyKey DELTA_MONEY_BAGS("deltaMoneyBags");
const PropertyKey SPAWNED_UNIT("spawnedUnit");

// What the definition errors call this part.
const char* const FACTORY = "factory";

// Only the good side plays the no-money sound and writes the registry's money and spawn entries.
const int GOOD_SIDE = 1;
const int BAD_SIDE = -1;

// Gives a null sound when the key is absent; Play does nothing with one.
orvel::SoundPtr LoadSound(const orvel::Properties& entry, PropertyKey key) {
    if (!entry.HasProperty(key)) {
        return nullptr;
    }
    return CreateUnitSound(PropertyKey::Intern(entry.GetString(key)));
}

orvel::SoundPtr CopySound(const orvel::SoundPtr& sound) {
    return sound ? CreateUnitSound(sound->GetSample()->GetName()) : nullptr;
}

void Play(const orvel::SoundPtr& sound) {
    if (sound) {
        sound->Play();
    }
}

void LoadTypes(const orvel::Properties& entry, PropertyKey key, std::vector<PropertyKey>& types) {
    if (!entry.HasProperty(key)) {
        return;
    }
    const orvel::AnyVectorPtr names = entry.GetList(key);
    for (size_t i = 0; i < names->Size(); ++i) {
        types.push_back(PropertyKey::Intern(names->GetString(i)));
    }
}

// The factory's times and deposit. A time of 0 or less would spawn or pay
// every frame, and a negative deposit would drain the money: both are
// refused.
struct FactoryValues {
    float timeBetweenSpawns = 1.0f;
    int depositAmount = 1;
    float timeBetweenDeposits = 1.0f;
};

FactoryValues ReadValues(const orvel::Properties& entry, const std::string& object) {
    FactoryValues values;
    if (entry.HasProperty(TIME_BETWEEN_SPAWNS)) {
        values.timeBetweenSpawns = ReadPositiveFloat(entry, TIME_BETWEEN_SPAWNS, FACTORY, object);
    }
    if (entry.HasProperty(DEPOSIT_AMOUNT)) {
        values.depositAmount = ReadNotNegativeInt(entry, DEPOSIT_AMOUNT, FACTORY, object);
    }
    if (entry.HasProperty(TIME_BETWEEN_DEPOSITS)) {
        values.timeBetweenDeposits =
            ReadPositiveFloat(entry, TIME_BETWEEN_DEPOSITS, FACTORY, object);
    }
    return values;
}

}  // namespace

FactoryComponent::FactoryComponent() { repeatable.fill(false); }

void FactoryComponent::CheckDefinition(const orvel::Properties& entry,
                                       const std::string& object) const {
    // Reads the values only so that a bad one throws; they are discarded.
    ReadValues(entry, object);
}

ComponentPtr FactoryComponent::Clone() const { return std::make_shared<FactoryComponent>(); }

void FactoryComponent::Load(const orvel::PropertiesPtr& entryPtr) {
    const orvel::Properties& entry = *entryPtr;
    noMoneySound = LoadSound(entry, NO_MONEY_SOUND);
    infiltratedSound = LoadSound(entry, INFILTRATED_SOUND);
    dieSound = LoadSound(entry, DIE_SOUND);
    const FactoryValues values = ReadValues(entry, GetOwner()->GetObjectName().GetName());
    timeBetweenSpawns = values.timeBetweenSpawns;
    maxDollars = entry.HasProperty(MAX_DOLLARS) ? entry.GetInt(MAX_DOLLARS) : 50;
    depositAmount = values.depositAmount;
    timeBetweenDeposits = values.timeBetweenDeposits;

    if (!entry.HasProperty(SPAWN_POINT)) {
        throw orvel::ExceptionStringNotFound(SPAWN_POINT.GetName(), "objectFile?");
    }
    const orvel::PointI point = entry.GetPoint(SPAWN_POINT);
    const float scale = GetWorld()->GetScale();
    // The spawn point is divided by the world scale and mirrored with the factory, so (60, 20) at
    // scale 20 gives (3, 1), or (-3, 1) when flipped.
    spawnPoint = orvel::Vector4(point.x / scale, point.y / scale, 0.0f, 1.0f);
    const float side = IsOwnerFlipped() ? -1.0f : 1.0f;
    spawnPoint.x *= side;

    if (entry.HasProperty(SPAWN_VELOCITY)) {
        const orvel::PointF velocity = entry.GetPointF(SPAWN_VELOCITY);
        // Velocity parts are cut toward zero before mirroring: (3.7, -2.2) becomes (3, -2), or
        // (-3, -2) when flipped.
        spawnVelocity =
            orvel::Vector4(std::trunc(velocity.x) * side, std::trunc(velocity.y), 0.0f, 1.0f);
    }
    LoadTypes(entry, UNIT_TYPES_ALLOWED, unitTypesAllowed);
    LoadTypes(entry, UNIT_TYPES_DEFLECTED, unitTypesDeflected);
}

void FactoryComponent::CopyFrom(const Component& prototypeComponent) {
    Component::CopyFrom(prototypeComponent);
    const auto& prototype = static_cast<const FactoryComponent&>(prototypeComponent);
    // Held bodies, repeatable flags, release points, the queue and the infiltration state are not
    // copied, so a copy starts with empty slots.
    spawnTimer = prototype.spawnTimer;
    timeBetweenSpawns = prototype.timeBetweenSpawns;
    depositTimer = prototype.depositTimer;
    timeBetweenDeposits = prototype.timeBetweenDeposits;
    dollars = prototype.dollars;
    maxDollars = prototype.maxDollars;
    depositAmount = prototype.depositAmount;
    spawnPoint = prototype.spawnPoint;
    spawnVelocity = prototype.spawnVelocity;
    holdPosition = prototype.holdPosition;
    noMoneySound = CopySound(prototype.noMoneySound);
    infiltratedSound = CopySound(prototype.infiltratedSound);
    dieSound = CopySound(prototype.dieSound);
    // Appended rather than assigned; on a fresh Clone the lists are empty, so the result matches
    // the prototype's.
    unitTypesAllowed.insert(unitTypesAllowed.end(), prototype.unitTypesAllowed.begin(),
                            prototype.unitTypesAllowed.end());
    unitTypesDeflected.insert(unitTypesDeflected.end(), prototype.unitTypesDeflected.begin(),
                              prototype.unitTypesDeflected.end());
}

const std::shared_ptr<ComponentBody>& FactoryComponent::GetHeldBody(int slot) const {
    // An empty pointer with static storage, so that a bad slot can still be answered with a
    // reference.
    static const std::shared_ptr<ComponentBody> none;
    return IsSlot(slot) ? heldBodies[slot] : none;
}

void FactoryComponent::HoldBody(int slot, const std::shared_ptr<ComponentBody>& body,
                                bool slotRepeatable,
                                const std::optional<orvel::Vector4>& releasePoint) {
    if (!IsSlot(slot)) {
        return;
    }
    // A body is parked at holdPosition and frozen while it waits; a null body just empties the
    // slot.
    if (body) {
        body->SetPosition(holdPosition);
        body->HandleEvent(EVENT_SET_SPRITE_VALUE, 0, nullptr);
        body->HandleEvent(EVENT_REBUILD_SPRITE, -100, nullptr);
        body->Freeze();
    }
    heldBodies[slot] = body;
    repeatable[slot] = slotRepeatable;
    releasePoints[slot] = releasePoint;
}

bool FactoryComponent::IsQueued(int slot) const {
    return std::find(queue.begin(), queue.end(), slot) != queue.end();
}

bool FactoryComponent::CanBuy(int slot) const {
    // A single-use slot can be bought only while it is not already queued, and a repeatable one
    // can be queued any number of times; either way the slot must hold a body.
    if (!IsSlot(slot) || (!repeatable[slot] && IsQueued(slot))) {
        return false;
    }
    return heldBodies[slot] != nullptr;
}

bool FactoryComponent::CanAfford(int slot) const {
    // A cost equal to dollars is enough: 10 dollars buys a unit of cost 10.
    return CanBuy(slot) && heldBodies[slot]->GetUnitCost() <= dollars;
}

void FactoryComponent::Buy(int slot) {
    // The money is taken at purchase; the unit comes when PreStep reaches its slot in the queue.
    if (CanAfford(slot)) {
        dollars -= heldBodies[slot]->GetUnitCost();
        queue.push_back(slot);
    } else if (GetOwnerTeam() == GOOD_SIDE) {
        Play(noMoneySound);
    }
}

void FactoryComponent::PreStep() {
    // Nothing is spawned or paid while the owner is dead or the factory is destroyed or
    // infiltrated.
    if (!IsOwnerAlive() || destroyed || infiltrated) {
        return;
    }
    const float frameTime = GetFrameTime();
    // The spawn timer runs with an empty queue too, so after a long wait the first purchase spawns
    // on the next PreStep.
    spawnTimer += frameTime;
    if (!queue.empty() && spawnTimer > timeBetweenSpawns) {
        spawnTimer = 0.0f;
        // Taken off the queue before the unit is made, so that a unit whose
        // definition fails to load is not tried again every frame.
        const int slot = queue.front();
        queue.pop_front();
        SpawnUnit(slot);
    }
    depositTimer += frameTime;
    if (depositTimer > timeBetweenDeposits) {
        Deposit();
        // Subtracting keeps the remainder: with timeBetweenDeposits 1 and frames of 0.3, the
        // fourth frame reaches 1.2, pays and leaves 0.2. At most one deposit is paid per frame.
        depositTimer -= timeBetweenDeposits;
    }
}

void FactoryComponent::Deposit() {
    if (dollars < maxDollars) {
        // Paid only up to the cap: maxDollars 50, dollars 48 and depositAmount 5 pay 2.
        const int32_t amount = std::min(depositAmount, maxDollars - dollars);
        dollars += amount;
        if (GetOwnerTeam() == GOOD_SIDE) {
            orvel::Attributes& registry = orvel::GlobalProperties();
            // DELTA_MONEY_BAGS is added to rather than overwritten, so payments build up there.
            const int shown =
                registry.Contains(DELTA_MONEY_BAGS) ? registry.GetInt(DELTA_MONEY_BAGS) : 0;
            registry.SetInt(DELTA_MONEY_BAGS, shown + amount);
        }
    }
    // Also pulls dollars down when they already exceed maxDollars.
    dollars = std::min(dollars, maxDollars);
}

std::shared_ptr<ComponentBody> FactoryComponent::MakeUnit(int slot) {
    std::shared_ptr<ComponentBody> held = heldBodies[slot];
    // The slot must hold a body, which SpawnUnit checks. A repeatable slot keeps its template and
    // gives a copy; a single-use slot gives up the template itself, respawned from its definition.
    if (repeatable[slot]) {
        auto unit = std::make_shared<ComponentBody>();
        unit->CopyFrom(*held);
        return unit;
    }
    // The slot is emptied first: should the definition fail to load, no
    // part-made unit stays on offer.
    heldBodies[slot].reset();
    // Team, max hit points and name are read before Reset; the respawned unit gets the same team
    // and definition and keeps the max hit points the held body had.
    const int team = held->GetTeam();
    const int32_t maxHitPoints = held->GetMaxHitPoints();
    const PropertyKey name = held->GetObjectName();
    ComponentBody* owner = GetOwner();
    held->Reset();
    held->SpawnUnit(owner->GetWorld(), owner->GetCreationContext(), owner->GetLoadContext(),
                    GetOwnerObjectDefinitions(), name, team);
    held->SetMaxHitPoints(maxHitPoints);
    return held;
}

void FactoryComponent::SpawnUnit(int slot) {
    if (!IsSlot(slot) || !heldBodies[slot]) {
        return;
    }
    const std::optional<orvel::Vector4> releasePoint = releasePoints[slot];
    const std::shared_ptr<ComponentBody> unit = MakeUnit(slot);

    if (releasePoint) {
        unit->SetPosition(*releasePoint);
    } else {
        // The door: the spawn point (mirrored with the factory), raised or
        // moved by the unit's own offset, which turns round for the bad side.
        ComponentBody* owner = GetOwner();
        // At the door, a factory at (100, 0, 0) with spawnPoint (2, 1) and a unit offset of (0.5,
        // 0.2, 0) on the bad side puts the unit at (101.5, 1.2, 0).
        orvel::Vector4 offset = unit->GetSpawnOffset();
        if (owner->GetTeam() == BAD_SIDE) {
            offset.x = -offset.x;
        }
        orvel::Vector4 position = owner->GetPosition();
        position.x += spawnPoint.x + offset.x;
        position.y += spawnPoint.y + offset.y;
        position.z += offset.z;
        unit->SetPosition(position);
    }

    GetWorld()->AddBody(unit);
    unit->SendMessage(MESSAGE_FALL, 0);
    unit->SendMessage(MESSAGE_REBUILD_SPRITE, 4);
    if (!releasePoint) {
        // Pushed out of the door; a unit released elsewhere waits where it is.
        unit->AddImpulse(spawnVelocity, unit->GetPosition());
    }
    SendOwnerMessage(MESSAGE_EMIT, 0);
    // A unit's extra spawn time delays the next spawn: with extra 2 and timeBetweenSpawns 1, the
    // timer goes from 0 to -2 and must pass 1 again, more than 3 seconds later.
    spawnTimer -= unit->GetExtraSpawnTime();
    if (GetOwnerTeam() == GOOD_SIDE) {
        orvel::GlobalProperties().SetBool(SPAWNED_UNIT, true);
    }
    if (const std::shared_ptr<UnitStats> stats = CurrentUnitStats()) {
        stats->Increment(UnitStats::KIND_GOT, unit->GetObjectName(), unit->GetTeam());
    }
}

bool FactoryComponent::Lists(const std::vector<PropertyKey>& types, PropertyKey type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool FactoryComponent::IsLivingEnemy(const orvel::Body* other) const {
    // Any team but the owner's counts, team 0 included.
    return other->IsAlive() && other->GetTeam() != GetOwnerTeam();
}

bool FactoryComponent::AcceptContact(PhysMaterial*, orvel::Body* other) {
    if (!IsOwnerAlive() || destroyed || infiltrated) {
        return false;
    }
    const PropertyKey type = other->GetObjectName();
    return IsLivingEnemy(other) &&
           (Lists(unitTypesDeflected, type) || Lists(unitTypesAllowed, type));
}

bool FactoryComponent::OnContact(PhysMaterial*, PhysContact*, orvel::Body* other) {
    if (!IsLivingEnemy(other)) {
        return false;
    }
    const PropertyKey type = other->GetObjectName();
    if (Lists(unitTypesDeflected, type)) {
        return true;
    }
    if (Lists(unitTypesAllowed, type)) {
        // Only the first infiltrator starts the countdown and plays the sound; later ones are
        // removed without restarting it.
        if (!infiltrated) {
            infiltrated = true;
            countdown = kInfiltrationTime;
            Play(infiltratedSound);
        }
        SendEventTo(other, EVENT_REMOVE, 0);
    }
    return false;
}

void FactoryComponent::Update() {
    const float frameTime = GetFrameTime();
    // Two phases. kInfiltrationTime after infiltration, MESSAGE_LOSE and MESSAGE_SET_ARMED go to
    // the owner and the factory is destroyed. kDeathTime later the owner's watchers are notified,
    // and again on each update after that, since the countdown keeps falling.
    if (!destroyed && infiltrated) {
        countdown -= frameTime;
        if (countdown <= 0.0f) {
            Play(dieSound);
            SendOwnerMessage(MESSAGE_LOSE, 0, this);
            SendOwnerMessage(MESSAGE_SET_ARMED, 1);
            destroyed = true;
            countdown = kDeathTime;
        }
    } else if (destroyed) {
        countdown -= frameTime;
        if (countdown <= 0.0f) {
            NotifyOwnerWatchers();
        }
    }
}

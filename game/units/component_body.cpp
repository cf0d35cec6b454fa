/*
 * Builds a game unit as a physics body that owns an ordered list of components and keeps the state
 * all units share: hit points, team, facing, falling, death and corpse timing, and a line outline.
 * Loading reads the body keys, then the unit keys, then builds each listed component through the
 * registry. Messages are handled by the body first and then offered to every component. Physics
 * callbacks, freezing, positioning and drawing are forwarded to the components in list order after
 * the body's own work. Death runs through Die, CountLoss and OnDeath, and Update later removes the
 * corpse.
 */
#include "game/units/component_body.h"

#include <algorithm>

#include <GL/gl.h>

#include "engine/core/exception.h"
#include "engine/physics/mechanica.h"
#include "engine/physics/terrain_body.h"
#include "engine/sound/sound.h"
#include "game/units/component_registry.h"
#include "game/units/unit_event.h"
#include "game/units/unit_message.h"
#include "game/units/unit_services.h"

namespace {

const PropertyKey EXTRA_SPAWN_TIME("extraSpawnTime");
const PropertyKey HIT_POINTS("hitPoints");
const PropertyKey UNIT_COST("unitCost");
const PropertyKey DAMAGE_MULTIPLIER("damageMultiplier");
const PropertyKey APPLIES_GRAVITY("appliesGravity");
const PropertyKey NO_ROTATE("noRotate");
const PropertyKey KEEP_IN_WORLD("keepInWorld");
const PropertyKey BEGIN_AS_TEAM_NONE("beginAsTeamNone");
const PropertyKey USE_UP_VECTOR_JOINT("useUpVectorJoint");
const PropertyKey CAN_SHOOT_WHILE_MAGNETED("canShootWhileMagneted");
const PropertyKey NO_FLIP_LINES("noFlipLines");
const PropertyKey FALL_TO_DEATH("fallToDeath");
const PropertyKey SPAWN_OFFSET("spawnOffset");
const PropertyKey LINE_OFFSET("lineOffset");
const PropertyKey TEAM_NAME("teamName");
const PropertyKey HIT_SOUND("hitSound");
const PropertyKey LINES("Lines");
const PropertyKey COMPONENTS("Components");
const PropertyKey COMPONENT_NAME("componentName");

const PropertyKey NO_COLLIDE_GROUP("mg_no_collide");
const PropertyKey TERRAIN_GROUP("mg_terrain");
const PropertyKey STEAM_GROUP("mg_steam");

const PropertyKey INFANTRY("Infantry");
const PropertyKey ENGINEER("Engineer");
const PropertyKey TANK("Tank");
const PropertyKey FLAK_TRUCK("FlakTruck");
const PropertyKey BUSTER("Buster");

const char* const OBJECT_FILE = "objectFile?";

// Any other name, including an empty one, maps to team 0, which DrawLines colours grey and which
// spawning treats as "keep the definition's team".
int TeamOfName(const std::string& name) {
    if (name == "team_good") {
        return 1;
    }
    if (name == "team_bad") {
        return -1;
    }
    return 0;
}

// diag(-1, 1, -1, 1) x m: the x and z axes turned round.
orvel::Matrix4 Mirrored(orvel::Matrix4 m) {
    // Indices 12 to 14 hold the translation, as Draw's scaling shows, so the body keeps its place.
    // The y column is also kept, so it keeps its up direction while facing the other way.
    for (int i : {0, 1, 2, 3, 8, 9, 10, 11}) {
        m.m[i] = -m.m[i];
    }
    return m;
}

struct IconLayout {
    float scale;
    orvel::Vector4 offset;
};

// Shrink and shift for the icon outline by unit type; any other type draws at full size with no
// shift.
IconLayout IconLayoutOf(PropertyKey type) {
    if (type == INFANTRY || type == ENGINEER) {
        return {0.5f, orvel::Vector4(-6.0f, -18.0f, 0.0f)};
    }
    if (type == TANK) {
        return {0.65f, orvel::Vector4(-26.0f, -18.0f, 0.0f)};
    }
    if (type == FLAK_TRUCK) {
        return {0.65f, orvel::Vector4(-29.0f, -18.0f, 0.0f)};
    }
    if (type == BUSTER) {
        return {0.4f, orvel::Vector4(-10.0f, -10.0f, 0.0f)};
    }
    return {1.0f, orvel::Vector4(0.0f, 0.0f, 0.0f)};
}

}  // namespace

// Every field starts from the same defaults that Reset restores.
ComponentBody::ComponentBody() { ResetOwn(); }

ComponentBody::~ComponentBody() {
    hitSound.reset();
    lines.clear();
    joint.reset();
    components.clear();
}

// Starting damageMultiplier at 1 leaves damage unchanged when a definition names none. The offsets
// start with w = 1 so they act as points, not directions.
void ComponentBody::ResetOwn() {
    deathHandled = false;
    stowed = false;
    terrainContactNow = false;
    terrainContactBefore = false;
    fallToDeath = false;
    fallingToDeath = false;
    canShootWhileMagneted = true;
    appliesGravity = false;
    gravityOn = false;
    hasHitPoints = false;
    dead = false;
    noRotate = false;
    magneted = false;
    keepInWorld = false;
    beginAsTeamNone = false;
    useUpVectorJoint = true;
    noFlipLines = false;
    countedInUnitStats = false;
    hitPoints = 0;
    maxHitPoints = 0;
    unitCost = 0;
    damageMultiplier = 1;
    savedMass = 0.0f;
    corpseTime = kCorpseTime;
    extraSpawnTime = 0.0f;
    fallTimer = 0.0f;
    components.clear();
    spawnOffset = orvel::Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    lineOffset = orvel::Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    savedMaterialGroup = PropertyKey();
    facingBase = orvel::Matrix4::Identity();
    touchedDown = 0;
    landedOn.Set(nullptr);
    falling = 0;
    joint.reset();
    lines.clear();
    hitSound.reset();
}

void ComponentBody::Reset() {
    // The base body is reset before the unit fields, matching the order Load uses.
    FlatBody::Reset();
    ResetOwn();
}

void ComponentBody::Load(const orvel::PropertiesPtr& definition) {
    // LoadUnitKeys reads world for spawnOffset, so the world must be set before Load.
    FlatBody::Load(definition);
    LoadUnitKeys(*definition);
    LoadComponents(*definition);
}

void ComponentBody::LoadUnitKeys(const orvel::Properties& definition) {
    if (definition.HasProperty(EXTRA_SPAWN_TIME)) {
        extraSpawnTime = definition.GetFloat(EXTRA_SPAWN_TIME);
    }
    if (definition.HasProperty(HIT_POINTS)) {
        // Current and maximum hit points start equal. hasHitPoints becomes true only when the key
        // exists, and only then can hits kill the unit.
        hitPoints = maxHitPoints = definition.GetInt(HIT_POINTS);
        hasHitPoints = true;
    }
    if (definition.HasProperty(UNIT_COST)) {
        unitCost = definition.GetInt(UNIT_COST);
    }
    if (definition.HasProperty(DAMAGE_MULTIPLIER)) {
        damageMultiplier = definition.GetInt(DAMAGE_MULTIPLIER);
    }
    if (definition.HasProperty(APPLIES_GRAVITY)) {
        // Gravity starts on exactly when the unit is defined to apply it; gravityOn is later
        // switched by falling and death.
        appliesGravity = gravityOn = definition.GetBool(APPLIES_GRAVITY);
    }
    // These flags are rewritten on every load, and an absent key reads as false.
    // canShootWhileMagneted is the one that reads as true when absent.
    noRotate = definition.HasProperty(NO_ROTATE) && definition.GetBool(NO_ROTATE);
    keepInWorld = definition.HasProperty(KEEP_IN_WORLD) && definition.GetBool(KEEP_IN_WORLD);
    beginAsTeamNone =
        definition.HasProperty(BEGIN_AS_TEAM_NONE) && definition.GetBool(BEGIN_AS_TEAM_NONE);
    useUpVectorJoint =
        definition.HasProperty(USE_UP_VECTOR_JOINT) && definition.GetBool(USE_UP_VECTOR_JOINT);
    canShootWhileMagneted = !definition.HasProperty(CAN_SHOOT_WHILE_MAGNETED) ||
                            definition.GetBool(CAN_SHOOT_WHILE_MAGNETED);
    noFlipLines = definition.HasProperty(NO_FLIP_LINES) && definition.GetBool(NO_FLIP_LINES);
    fallToDeath = definition.HasProperty(FALL_TO_DEATH) && definition.GetBool(FALL_TO_DEATH);
    if (definition.HasProperty(SPAWN_OFFSET)) {
        const orvel::PointI offset = definition.GetPoint(SPAWN_OFFSET);
        const float scale = world->GetScale();
        // Converts an offset given in pixels to world units: offset (20, -10) with scale 10 gives
        // (2, -1).
        spawnOffset = orvel::Vector4(offset.x / scale, offset.y / scale, 0.0f, 1.0f);
    }
    if (definition.HasProperty(LINE_OFFSET)) {
        const orvel::PointF offset = definition.GetPointF(LINE_OFFSET);
        // Kept in pixels, because Draw works on a matrix already scaled to pixels.
        lineOffset = orvel::Vector4(offset.x, offset.y, 0.0f, 1.0f);
    }
    if (definition.HasProperty(TEAM_NAME)) {
        team = TeamOfName(definition.GetString(TEAM_NAME));
    }
    if (definition.HasProperty(HIT_SOUND)) {
        hitSound = CreateUnitSound(PropertyKey::Intern(definition.GetString(HIT_SOUND)));
    }
    if (definition.HasProperty(LINES)) {
        const orvel::AnyVectorPtr points = definition.GetList(LINES);
        // Every entry must be a PointF, or the whole load throws. DrawLines uses consecutive pairs
        // as segments, so points 0-1 make one line, 2-3 the next, and so on.
        for (const orvel::Property& point : *points) {
            if (point.type != orvel::PROPERTY_POINTF) {
                throw orvel::ExceptionPropertyIncorrectType(LINES, point.type);
            }
            const auto& p = boost::any_cast<const orvel::PointF&>(point.value);
            lines.push_back(orvel::Vector4(p.x, p.y, 0.0f, 1.0f));
        }
    }
}

void ComponentBody::LoadComponents(const orvel::Properties& definition) {
    // After a throw below, the unit is left with no components rather than its previous ones.
    components.clear();
    const std::string typeName = objectName.GetName();
    if (!definition.HasProperty(COMPONENTS)) {
        throw orvel::ExceptionValueNotFound(COMPONENTS.GetName(), typeName, OBJECT_FILE);
    }
    const orvel::AnyVectorPtr entries = definition.GetList(COMPONENTS);
    const ComponentRegistry& registry = ComponentRegistry::Instance();
    std::vector<ComponentPtr> loaded;
    for (const orvel::Property& element : *entries) {
        if (element.type != orvel::PROPERTY_STRUCT) {
            throw orvel::ExceptionValueNotFound("Component #", typeName, OBJECT_FILE);
        }
        const auto& entry = boost::any_cast<const orvel::PropertiesPtr&>(element.value);
        if (!entry->HasProperty(COMPONENT_NAME)) {
            throw orvel::ExceptionStringNotFound(COMPONENT_NAME.GetName(), "ComponentBody");
        }
        const std::string componentName = entry->GetString(COMPONENT_NAME);
        // An empty key means the registry knows no class for that name.
        const PropertyKey className = registry.ResolveClassName(componentName);
        if (className == PropertyKey()) {
            throw orvel::ExceptionStringNotFound(componentName, "ComponentBody");
        }
        ComponentPtr component = registry.Create(className);
        // The owner is set before Load so that the component can reach its unit while loading.
        component->SetOwner(this);
        component->SetType(className);
        component->Load(entry);
        loaded.push_back(component);
    }
    components.swap(loaded);
}

std::shared_ptr<orvel::Body> ComponentBody::Clone() const {
    // Returns a blank unit; all state arrives through CopyFrom afterwards.
    return std::make_shared<ComponentBody>();
}

void ComponentBody::CopyFrom(const orvel::Body& prototypeBody) {
    FlatBody::CopyFrom(prototypeBody);
    const auto* prototype = dynamic_cast<const ComponentBody*>(&prototypeBody);
    // A prototype that is not a ComponentBody only gives its base body fields.
    if (prototype == nullptr) {
        return;
    }
    std::vector<ComponentPtr> copies;
    for (const ComponentPtr& original : prototype->components) {
        ComponentPtr copy = original->Clone();
        // Each copy belongs to this unit before it copies its prototype's state, just as in
        // LoadComponents.
        copy->SetOwner(this);
        copy->CopyFrom(*original);
        copies.push_back(copy);
    }
    components.swap(copies);
    CopyUnitFields(*prototype);
    if (prototype->hitSound) {
        // The copy gets a sound of its own, made from the prototype's sample name, rather than
        // sharing the sound object.
        hitSound = CreateUnitSound(prototype->hitSound->GetSample()->GetName());
    }
    // Must follow CopyUnitFields, which sets the useUpVectorJoint and noRotate flags that
    // CreateJoints reads.
    CreateJoints();
    dead = false;
    lines.insert(lines.end(), prototype->lines.begin(), prototype->lines.end());
}

void ComponentBody::CopyUnitFields(const ComponentBody& prototype) {
    fallingToDeath = prototype.fallingToDeath;
    fallToDeath = prototype.fallToDeath;
    canShootWhileMagneted = prototype.canShootWhileMagneted;
    useUpVectorJoint = prototype.useUpVectorJoint;
    appliesGravity = prototype.appliesGravity;
    hasHitPoints = prototype.hasHitPoints;
    gravityOn = prototype.gravityOn;
    noRotate = prototype.noRotate;
    hitPoints = prototype.hitPoints;
    maxHitPoints = prototype.maxHitPoints;
    unitCost = prototype.unitCost;
    spawnOffset = prototype.spawnOffset;
    lineOffset = prototype.lineOffset;
    keepInWorld = prototype.keepInWorld;
    savedMaterialGroup = prototype.savedMaterialGroup;
    savedMass = prototype.savedMass;
    extraSpawnTime = prototype.extraSpawnTime;
}

// The up-vector joint is made by the base body. The no-rotate joint is kept in joint so that a
// fall to death can release it and let the body tumble.
void ComponentBody::CreateJoints() {
    if (useUpVectorJoint) {
        CreateUpVectorJoint();
    }
    if (noRotate) {
        joint = std::make_shared<orvel::Joint>(world);
        joint->CreateUpVector(orvel::Vector4(0.0f, 1.0f, 0.0f, 0.0f), this);
    }
}

void ComponentBody::SpawnUnit(orvel::Mechanica* inWorld, void* creationContext, void* loadContext,
                              const orvel::PropertiesPtr& objectDefinitions, PropertyKey name,
                              int requestedTeam) {
    // The definition's own team is read before Spawn so the unit can be marked flipped while Spawn
    // runs.
    int definitionTeam = 0;
    if (objectDefinitions->HasProperty(name) &&
        objectDefinitions->GetType(name) == orvel::PROPERTY_STRUCT) {
        const orvel::PropertiesPtr entry = objectDefinitions->GetStruct(name);
        if (entry->HasProperty(TEAM_NAME)) {
            definitionTeam = TeamOfName(entry->GetString(TEAM_NAME));
        }
    }
    // Example: a team_good definition spawned for team -1 is flipped. A team_bad definition
    // spawned for team -1 is not, since it already faces that way.
    if (definitionTeam != requestedTeam && requestedTeam == -1) {
        flipped = true;
    }
    Spawn(inWorld, creationContext, loadContext, objectDefinitions, name);
    // If the unit is not on team -1 after Spawn, the body's own flip is cleared. Team -1 is then
    // set on body and components, and only the components are turned round.
    if (requestedTeam == -1 && team != -1) {
        flipped = false;
        SendMessage(MESSAGE_SET_TEAM, -1);
        SendMessage(MESSAGE_TURN_AROUND_PARTS);
    }
    // A requested team of 0 keeps whatever team Spawn set.
    if (requestedTeam != 0) {
        team = requestedTeam;
    }
    CreateJoints();
    // beginAsTeamNone wins over both the definition and the requested team.
    if (beginAsTeamNone) {
        team = 0;
    }
    // Saved so that MESSAGE_RESET can restore the group and mass that death takes away.
    savedMaterialGroup = materialGroup;
    savedMass = mass;
    dead = false;
}

bool ComponentBody::SendMessage(int id, intptr_t data, void* arg) {
    switch (id) {
        case MESSAGE_MOVE:
            // A magneted unit swallows moves: components never see them, and the move counts as
            // answered.
            if (magneted) {
                return true;
            }
            break;
        case MESSAGE_FALL:
            fallTimer = kFallTime;
            break;
        case MESSAGE_FALL_TO_DEATH:
            // A stowed unit dies at once, and the components still receive the fall-to-death
            // message after the death.
            if (stowed) {
                SendMessage(MESSAGE_DIE);
            } else if (!fallToDeath) {
                // Units that cannot fall to death just die, and components are not offered this
                // message.
                SendMessage(MESSAGE_DIE);
                return false;
            } else if (!fallingToDeath) {
                // Starts the fall once. Gravity goes on and the no-rotate joint is dropped.
                // terrainContactBefore is set so that ground already touched at this moment does
                // not count as a landing in OnContact.
                falling = 1;
                fallingToDeath = true;
                fallToDeath = false;
                gravityOn = true;
                joint.reset();
                terrainContactBefore = true;
            }
            break;
        case MESSAGE_DIE:
            if (dead) {
                return true;
            }
            Die();
            break;
        case MESSAGE_REMOVE:
            alive = false;
            break;
        case MESSAGE_ADD_MASS:
            *reinterpret_cast<float*>(data) += mass;
            break;
        case MESSAGE_TURN_AROUND:
            // The first turn saves the current matrix as facingBase and mirrors it. The second
            // turn reapplies facingBase, which is no longer mirrored because flipped is false by
            // then.
            if (!flipped) {
                flipped = true;
                SetFacingMatrix(GetMatrix());
            } else {
                flipped = false;
                ClearFacing();
            }
            break;
        case MESSAGE_TURN_AROUND_PARTS:
            // Components receive an ordinary turn-around, but the body itself does not toggle its
            // flip.
            id = MESSAGE_TURN_AROUND;
            break;
        case MESSAGE_SET_TEAM:
            team = static_cast<int>(data);
            break;
        case MESSAGE_RESET:
            alive = true;
            // A unit brought back lives again: without this its old corpse
            // timer would remove it and it could never die a second time.
            dead = false;
            deathHandled = false;
            countedInUnitStats = false;
            corpseTime = kCorpseTime;
            // Restores the unit's sprite and full hit points, then its saved group and mass. The
            // group is kept as it is if none was saved at spawn.
            SendMessage(MESSAGE_MOVE);
            SendMessage(MESSAGE_REBUILD_SPRITE, 10);
            SendMessage(MESSAGE_SET_SPRITE_VALUE, 1);
            hitPoints = maxHitPoints;
            SetGroupIfNamed(savedMaterialGroup);
            SetMass(savedMass);
            break;
        case MESSAGE_DAMAGE:
            // The raw amount is used here, without damageMultiplier, unlike TakeHit. Example: 5
            // hit points hit for 7 go to -2, are clamped to 0, and the unit dies.
            hitPoints -= static_cast<int32_t>(data);
            if (hitPoints < 1 && hasHitPoints) {
                hitPoints = 0;
                SetMaterialGroup(NO_COLLIDE_GROUP);
                gravityOn = false;
                SendMessage(MESSAGE_DIE);
            }
            break;
        default:
            break;
    }
    bool answered = false;
    // The component call comes before the ||, so every component sees the message even after one
    // has answered.
    for (const ComponentPtr& component : components) {
        answered = component->HandleMessage(id, data, arg) || answered;
    }
    return answered;
}

void ComponentBody::Die() {
    // dead is set first, so any DIE message raised during the death returns early instead of dying
    // again.
    dead = true;
    SetMaterialGroup(NO_COLLIDE_GROUP);
    SendMessage(MESSAGE_SET_ARMED, 0);
    SendMessage(MESSAGE_STOP);
    gravityOn = false;
    // Every death is a loss to the side, however the unit died.
    CountLoss();
    OnDeath();
}

void ComponentBody::CountLoss() {
    if (countedInUnitStats) {
        return;
    }
    // The flag is set even when there are no current statistics, so the unit is never counted
    // later in the same life.
    if (const std::shared_ptr<UnitStats> stats = CurrentUnitStats()) {
        stats->Increment(UnitStats::KIND_LOST, objectName, team);
    }
    countedInUnitStats = true;
}

void ComponentBody::OnDeath() {
    StopMotion();
    // A magneted unit skips the event and any ground handling.
    if (magneted) {
        deathHandled = true;
        return;
    }
    NotifyEvent();
    // The link forgets a body that was freed, but a body that has left the
    // world may still exist: it is used only while the world holds it.
    orvel::Body* ground = landedOn.Get();
    if (ground != nullptr && world->Contains(ground)) {
        // Infantry and engineers with no hit points left are not settled onto the ground. Every
        // other type that has landed on a body still in the world drops its joint, loses its mass
        // and is aligned to a terrain surface if it is on one.
        const bool lightCorpse = objectName == INFANTRY || objectName == ENGINEER;
        if (!(hitPoints < 1 && lightCorpse)) {
            joint.reset();
            SetMass(0.0f);
            auto* terrain = dynamic_cast<orvel::TerrainBody*>(ground);
            if (terrain != nullptr && ground->GetMaterialGroup() == TERRAIN_GROUP) {
                SetMatrix(terrain->SurfaceMatrixAt(GetMatrix()));
            }
        }
    }
    deathHandled = true;
}

void ComponentBody::SetGroupIfNamed(PropertyKey name) {
    // The empty key means "no group recorded", as in a unit spawned before a group was set.
    if (name != PropertyKey()) {
        SetMaterialGroup(name);
    }
}

void ComponentBody::TakeHit(int damage) {
    if (hasHitPoints && !fallingToDeath) {
        if (hitSound) {
            hitSound->PlayAt(GetMatrix().m);
        }
        // Example: with damageMultiplier 2, a hit of 3 removes 6 hit points.
        hitPoints -= damageMultiplier * damage;
        if (hitPoints < 1) {
            hitPoints = 0;
            gravityOn = false;
            SendMessage(MESSAGE_DIE);
        }
    }
    // Sent for every hit, even when the unit has no hit points or is falling to death and took no
    // damage.
    SendMessage(MESSAGE_HURT, damage);
}

int ComponentBody::HandleEvent(int id, int value, orvel::Body*) {
    switch (id) {
        case EVENT_QUERY_TEAM:
            return team;
        case EVENT_QUERY_GRAVITY:
            return appliesGravity ? 1 : 0;
        case EVENT_HIT:
            TakeHit(value);
            return 1;
        case EVENT_QUERY_DAMAGED:
            // A dead unit never reports itself as damaged, so it is not picked for healing.
            return !dead && hitPoints < maxHitPoints ? 1 : 0;
        case EVENT_HEAL:
            hitPoints += value;
            // Healing stops at the maximum, and MESSAGE_HEALED is sent only when the unit is full
            // again.
            if (hitPoints >= maxHitPoints) {
                hitPoints = maxHitPoints;
                SetGroupIfNamed(materialGroup);
                SendMessage(MESSAGE_HEALED);
            }
            return 1;
        case EVENT_PICKED_UP:
            magneted = true;
            SendMessage(MESSAGE_STOP);
            SendMessage(MESSAGE_MAGNETED);
            // Only units that may not fire while carried are disarmed here and rearmed on
            // EVENT_DROPPED.
            if (!canShootWhileMagneted) {
                SendMessage(MESSAGE_SET_ARMED, 0);
            }
            return 0;
        case EVENT_DROPPED:
            magneted = false;
            SendMessage(MESSAGE_FALL);
            if (!canShootWhileMagneted) {
                SendMessage(MESSAGE_SET_ARMED, 1);
            }
            return 0;
        case EVENT_MAKE_NO_COLLIDE:
            SetMaterialGroup(NO_COLLIDE_GROUP);
            return 0;
        case EVENT_SIGNAL:
            SendMessage(MESSAGE_SIGNAL, value);
            return 0;
        case EVENT_REBUILD_SPRITE:
            SendMessage(MESSAGE_REBUILD_SPRITE, value);
            return 0;
        case EVENT_SET_SPRITE_VALUE:
            SendMessage(MESSAGE_SET_SPRITE_VALUE, value);
            return 0;
        case EVENT_STOWED:
            stowed = true;
            appliesGravity = false;
            SendMessage(MESSAGE_STOP);
            SendMessage(MESSAGE_PAUSE_ANIMATION);
            SendMessage(MESSAGE_SET_SPRITE_VALUE, 0);
            // Stowing cancels a fall to death and makes fallToDeath true again, so a later
            // EVENT_FALL_TO_DEATH can start a new fall.
            if (fallingToDeath) {
                falling = 0;
                fallingToDeath = false;
                fallToDeath = true;
                gravityOn = true;
            }
            return 0;
        case EVENT_UNSTOWED:
            stowed = false;
            SendMessage(MESSAGE_STOP);
            SendMessage(MESSAGE_FALL);
            SendMessage(MESSAGE_SET_SPRITE_VALUE, 1);
            return 0;
        case EVENT_STOP:
            SendMessage(MESSAGE_STOP);
            return 0;
        case EVENT_FALL:
            SendMessage(MESSAGE_FALL);
            // MESSAGE_FALL already sets the same timer, so this line only restarts it after the
            // components have run.
            fallTimer = kFallTime;
            return 0;
        case EVENT_FALL_TO_DEATH:
            SendMessage(MESSAGE_FALL_TO_DEATH);
            return 0;
        case EVENT_REMOVE:
            SendMessage(MESSAGE_REMOVE);
            return 0;
        default:
            return 0;
    }
}

intptr_t ComponentBody::GetLink(int i) const {
    switch (i) {
        case 0:
            return touchedDown;
        case 1:
            return reinterpret_cast<intptr_t>(landedOn.Get());
        default:
            // Any index other than 0 or 1 reads the falling value.
            return falling;
    }
}

void ComponentBody::SetLink(int i, intptr_t value) {
    switch (i) {
        case 0:
            touchedDown = value;
            break;
        case 1:
            // The address is kept through BodyLink, which reads as null once that body is freed.
            landedOn.Set(reinterpret_cast<orvel::Body*>(value));
            break;
        default:
            falling = value;
            break;
    }
}

void ComponentBody::SetTarget(orvel::Body* target) {
    // The target travels as the message's integer data, as a body address.
    SendMessage(MESSAGE_SET_TARGET, reinterpret_cast<intptr_t>(target));
}

void ComponentBody::SetFacingMatrix(const orvel::Matrix4& matrix) {
    // facingBase always keeps the unmirrored matrix; only the applied matrix is mirrored.
    facingBase = matrix;
    const orvel::Matrix4 facing = flipped ? Mirrored(matrix) : matrix;
    SetMatrix(facing);
    OnTransform(facing);
}

void ComponentBody::ClearFacing() { SetFacingMatrix(facingBase); }

Component* ComponentBody::GetComponent(PropertyKey typeName) const {
    for (const ComponentPtr& component : components) {
        // Components are searched in list order, and the first match wins.
        if (Component* found = component->GetIfType(typeName)) {
            return found;
        }
    }
    return nullptr;
}

void ComponentBody::SetPosition(const orvel::Vector4& position) {
    // In this and the next two methods the base body acts first, then each component in list
    // order.
    FlatBody::SetPosition(position);
    for (const ComponentPtr& component : components) {
        component->OnSetPosition(position);
    }
}

void ComponentBody::Freeze() {
    FlatBody::Freeze();
    for (const ComponentPtr& component : components) {
        component->OnFreeze();
    }
}

void ComponentBody::Unfreeze() {
    FlatBody::Unfreeze();
    for (const ComponentPtr& component : components) {
        component->OnUnfreeze();
    }
}

void ComponentBody::ApplyForces() {
    // Motion is flattened before any force is applied. Gravity then acts only while gravityOn,
    // which death and damage switch off.
    FlattenMotion();
    ApplyAccumulatedForce();
    if (gravityOn) {
        ApplyGravity();
    }
    for (const ComponentPtr& component : components) {
        component->ApplyForces();
    }
}

void ComponentBody::OnTransform(const orvel::Matrix4& matrix) {
    for (const ComponentPtr& component : components) {
        component->OnTransform(matrix);
    }
}

bool ComponentBody::AcceptContact(PhysMaterial* material, orvel::Body* other) {
    // Touching steam kills the unit, but the contact is still judged below.
    if (other->GetMaterialGroup() == STEAM_GROUP) {
        SendMessage(MESSAGE_DIE);
    }
    // Same group and same team means no contact, and the components are not asked.
    if (other->GetMaterialGroup() == materialGroup && other->GetTeam() == team) {
        return false;
    }
    bool accepted = true;
    for (const ComponentPtr& component : components) {
        // Every component is asked; the contact is accepted only if all of them accept it.
        accepted = component->AcceptContact(material, other) && accepted;
    }
    return accepted;
}

bool ComponentBody::OnContact(PhysMaterial* material, PhysContact* contact, orvel::Body* other) {
    if (other->GetMaterialGroup() == TERRAIN_GROUP) {
        // Set per contact and cleared in Update, so it means "touching terrain this frame".
        terrainContactNow = true;
    }
    // A landing is the first frame of terrain contact during a fall. With no terrain in frame N
    // and terrain in frame N+1, the unit records the ground and dies.
    if (fallingToDeath && terrainContactNow && !terrainContactBefore) {
        touchedDown = 1;
        landedOn.Set(other);
        SendMessage(MESSAGE_DIE);
    }
    const float tangent[3] = {1.0f, 1.0f, 0.0f};
    // These settings are made before the components run, so the components see them and may change
    // the material after.
    PhysMaterialSetContactTangentDirection(material, tangent);
    PhysMaterialSetContactFrictionState(material, 0, 0);
    bool kept = true;
    for (const ComponentPtr& component : components) {
        kept = component->OnContact(material, contact, other) && kept;
    }
    return kept;
}

void ComponentBody::OnContactEnd(PhysMaterial* material, orvel::Body* other) {
    for (const ComponentPtr& component : components) {
        component->OnContactEnd(material, other);
    }
}

bool ComponentBody::PreStep() {
    for (const ComponentPtr& component : components) {
        component->PreStep();
    }
    // False once MESSAGE_REMOVE has cleared alive.
    return alive;
}

bool ComponentBody::Update() {
    for (const ComponentPtr& component : components) {
        component->Update();
    }
    // Must run after every OnContact of the frame, so that the next frame can tell a new touch
    // from a lasting one.
    terrainContactBefore = terrainContactNow;
    terrainContactNow = false;
    const float frameTime = world->GetFrameTime();
    if (dead) {
        // Example: with kCorpseTime 4 and a 1/60 s frame, the corpse is removed after about 240
        // frames.
        corpseTime -= frameTime;
        if (corpseTime <= 0.0f) {
            SendMessage(MESSAGE_REMOVE);
        }
    }
    // Zero means no fall is being timed. When it runs out, it is set back to 0, so the sprite is
    // rebuilt once.
    if (fallTimer != 0.0f) {
        fallTimer -= frameTime;
        if (fallTimer <= 0.0f) {
            fallTimer = 0.0f;
            SendMessage(MESSAGE_REBUILD_SPRITE, 10);
        }
    }
    return alive;
}

bool ComponentBody::OnLeaveWorld() {
    orvel::Vector4 boxMin;
    orvel::Vector4 boxMax;
    world->GetWorldBox(boxMin, boxMax);
    if (keepInWorld) {
        orvel::Matrix4 matrix = GetMatrix();
        orvel::Vector4 position = matrix.GetPosition();
        // Clamps x and y into the world box, so x 130 in a box from -100 to 100 becomes 100. A z
        // outside the box is reset to the plane rather than clamped.
        position.x = std::min(std::max(position.x, boxMin.x), boxMax.x);
        position.y = std::min(std::max(position.y, boxMin.y), boxMax.y);
        if (position.z < boxMin.z || position.z > boxMax.z) {
            position.z = 0.0f;
        }
        matrix.SetPosition(position);
        SetMatrix(matrix);
        FlattenMotion();
        return alive;
    }
    // A unit that leaves the world is lost to its side, whichever edge it
    // crossed.
    CountLoss();
    for (const ComponentPtr& component : components) {
        component->OnLeaveWorld();
    }
    SendMessage(MESSAGE_REMOVE);
    return alive;
}

void ComponentBody::DrawLines(const orvel::Matrix4& model, float scale,
                              const orvel::Vector4& offset) const {
    // The current colour is saved and restored, so the team colour does not leak into later
    // drawing.
    glPushAttrib(GL_CURRENT_BIT);
    if (team == 1) {
        glColor4ub(131, 142, 110, 255);
    } else if (team == -1) {
        glColor4ub(160, 92, 162, 255);
    } else {
        glColor4ub(197, 197, 197, 255);
    }
    glPushMatrix();
    glMultMatrixf(model.m);
    // The translate comes after the scale, so the offset is scaled too. A tank icon's -26 at 0.65
    // moves the outline by -16.9.
    glScalef(scale, scale, 1.0f);
    glTranslatef(offset.x, offset.y, 0.0f);
    glBegin(GL_LINES);
    for (const orvel::Vector4& point : lines) {
        glVertex2f(point.x, point.y);
    }
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

void ComponentBody::DrawComponents() {
    for (const ComponentPtr& component : components) {
        component->Draw();
    }
}

// The outline in pixels: the body's matrix with its position scaled from
// world units, mirrored for the bad side unless the definition forbids it.
void ComponentBody::Draw() {
    // Dead units draw no outline, but their components are still drawn.
    if (!lines.empty() && !dead) {
        orvel::Matrix4 model = GetMatrix();
        const float scale = world->GetScale();
        model.m[12] *= scale;
        model.m[13] *= scale;
        model.m[14] *= scale;
        // The mirror is applied after the position has been scaled, so only the outline's axes
        // turn while its pixel position stays.
        if (team == -1 && !noFlipLines) {
            model = Mirrored(model);
        }
        DrawLines(model, 1.0f, lineOffset);
    }
    DrawComponents();
}

void ComponentBody::DrawIcon() {
    if (!lines.empty() && !dead) {
        orvel::Matrix4 model = GetMatrix();
        const float scale = world->GetScale();
        model.m[12] *= scale;
        model.m[13] *= scale;
        model.m[14] *= scale;
        if (team == -1 && !noFlipLines) {
            model = Mirrored(model);
        }
        // Same matrix as Draw, but the size and shift come from the unit type instead of
        // lineOffset.
        const IconLayout layout = IconLayoutOf(objectName);
        DrawLines(model, layout.scale, layout.offset);
    }
    DrawComponents();
}

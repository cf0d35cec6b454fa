/*
 * Each frame the sensor's contacts are pruned to those inside the world, scanned for a damaged
 * unit of the owner's team, then cleared. PreStep adds frame time to the repair timer. Update
 * stops the owner beside a patient and repairs once the timer reaches the interval, or tells the
 * owner to move when there is none. Load checks the definition and builds the sensor, and clones
 * copy the prototype's sensor, timer and stock. Freeze, transform and position notifications are
 * passed on to the sensor so it follows the unit.
 */
#include "game/units/components/fixer_component.h"

#include "engine/core/exception.h"
#include "engine/physics/multi_sensor_body.h"
#include "game/units/component_body.h"
#include "game/units/components/unit_sensor.h"
#include "game/units/unit_event.h"
#include "game/units/unit_message.h"

namespace {

const PropertyKey FIX_POINTS("fixPoints");
const PropertyKey TIME_BETWEEN_FIXES("timeBetweenFixes");
const PropertyKey GEOMETRY("Geometry");
const PropertyKey MATERIAL_GROUP_NAME("materialGroupName");

void Require(const orvel::Properties& entry, PropertyKey key) {
    if (!entry.HasProperty(key)) {
        throw orvel::ExceptionStringNotFound(key.GetName(), "objectFile?");
    }
}

}  // namespace

ComponentPtr FixerComponent::Clone() const { return std::make_shared<FixerComponent>(); }

void FixerComponent::Load(const orvel::PropertiesPtr& entry) {
    // All four keys are checked before any is read, so a definition missing one fails before any
    // field changes.
    for (PropertyKey key : {FIX_POINTS, TIME_BETWEEN_FIXES, GEOMETRY, MATERIAL_GROUP_NAME}) {
        Require(*entry, key);
    }
    fixPoints = entry->GetInt(FIX_POINTS);
    timeBetweenFixes = entry->GetFloat(TIME_BETWEEN_FIXES);
    sensor = CreateSensorFromList(*GetOwner(), entry, *entry);
}

// A bought engineer is a clone of the factory's prototype, so it takes the
// prototype's stock of fix points with the rest.
void FixerComponent::CopyFrom(const Component& prototypeComponent) {
    Component::CopyFrom(prototypeComponent);
    const auto& prototype = static_cast<const FixerComponent&>(prototypeComponent);
    sensor = CopySensor(prototype.sensor);
    timer = prototype.timer;
    timeBetweenFixes = prototype.timeBetweenFixes;
    fixPoints = prototype.fixPoints;
}

void FixerComponent::OnFreeze() { FreezeSensor(sensor); }

void FixerComponent::OnUnfreeze() { UnfreezeSensor(sensor); }

void FixerComponent::OnTransform(const orvel::Matrix4& matrix) { MoveSensor(sensor, matrix); }

void FixerComponent::OnSetPosition(const orvel::Vector4& position) {
    PlaceSensor(sensor, position);
}

// The timer keeps growing while nobody is repaired, so the first patient found after a pause is
// healed at once.
void FixerComponent::PreStep() { timer += GetFrameTime(); }

// A dead repairer lies still: its corpse neither repairs nor walks.
void FixerComponent::Update() {
    // Without a sensor, as before Load, the component does nothing at all.
    if (!sensor) {
        return;
    }
    if (!GetOwner()->IsDead()) {
        sensor->PruneOutsideWorld();
        if (orvel::Body* patient = FindPatient()) {
            SendOwnerMessage(MESSAGE_STOP);
            if (timer >= timeBetweenFixes) {
                Repair(patient);
            }
        } else {
            SendOwnerMessage(MESSAGE_MOVE, 0, this);
        }
    }
    // Cleared even for a dead unit, so each frame sees only that frame's contacts.
    sensor->ClearSensed();
}

orvel::Body* FixerComponent::FindPatient() {
    const int team = GetOwnerTeam();
    // A unit of team 0 repairs nobody.
    if (team == 0) {
        return nullptr;
    }
    // Sensed order decides which of several damaged units is healed first; a nonzero answer to
    // EVENT_QUERY_DAMAGED counts as damaged.
    for (const orvel::SensedBody& record : sensor->GetSensed()) {
        orvel::Body* body = record.body;
        if (body != GetOwner() && body->GetTeam() == team &&
            SendEventTo(body, EVENT_QUERY_DAMAGED, 0) != 0) {
            return body;
        }
    }
    return nullptr;
}

// One point healed, one fix point spent, and the interval starts again.
void FixerComponent::Repair(orvel::Body* patient) {
    SendEventTo(patient, EVENT_HEAL, 1);
    timer = 0.0f;
    --fixPoints;
    // With fixPoints 3, the third repair brings it to 0 and the unit dies; a stock of 0 or less
    // dies at its first repair.
    if (fixPoints <= 0) {
        SendOwnerMessage(MESSAGE_DIE);
    }
}

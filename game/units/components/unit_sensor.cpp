/*
 * Builds and copies the multi-body sensors that components attach to units, and passes unit
 * changes on to them. Both builders read the required material group first, so a missing group
 * throws before any shape is made. They then load a shape of fixed depth, mirrored with the owner,
 * and wrap it in a new sensor in the owner's world. The other helpers pass on freeze, unfreeze,
 * matrix and position, and do nothing for a null sensor.
 */
#include "game/units/components/unit_sensor.h"

#include "engine/core/exception.h"
#include "engine/physics/compound_collision.h"
#include "game/units/component_body.h"

namespace {

const PropertyKey MATERIAL_GROUP_NAME("materialGroupName");
const float SENSOR_DEPTH = 9.0f;

// The error names the missing key, and the group name is interned into a key.
PropertyKey RequiredGroup(const orvel::Properties& holder) {
    if (!holder.HasProperty(MATERIAL_GROUP_NAME)) {
        throw orvel::ExceptionStringNotFound(MATERIAL_GROUP_NAME.GetName(), "objectFile?");
    }
    return PropertyKey::Intern(holder.GetString(MATERIAL_GROUP_NAME));
}

SensorPtr MakeSensor(const ComponentBody& owner, const std::shared_ptr<orvel::Collision>& shape,
                     PropertyKey group) {
    SensorPtr sensor = std::make_shared<orvel::MultiSensorBody>();
    sensor->CreateWithCollision(owner.GetWorld(), shape);
    sensor->SetMaterialGroup(group);
    return sensor;
}

}  // namespace

SensorPtr CreateSensorFromList(const ComponentBody& owner, const orvel::PropertiesPtr& entry,
                               const orvel::Properties& groupHolder) {
    const PropertyKey group = RequiredGroup(groupHolder);
    auto shape = std::make_shared<orvel::CompoundCollision>(owner.GetWorld());
    shape->SetDepth(SENSOR_DEPTH);
    // The list loader takes the whole entry, while the single-shape builder below loads the
    // shape's own struct.
    shape->LoadGeometry(entry, owner.IsFlipped());
    return MakeSensor(owner, shape, group);
}

SensorPtr CreateSensorFromShape(const ComponentBody& owner, const orvel::PropertiesPtr& shapeEntry,
                                const orvel::Properties& groupHolder) {
    const PropertyKey group = RequiredGroup(groupHolder);
    auto shape = std::make_shared<orvel::Collision>(owner.GetWorld());
    shape->SetDepth(SENSOR_DEPTH);
    shape->Load(shapeEntry, owner.IsFlipped());
    return MakeSensor(owner, shape, group);
}

SensorPtr CopySensor(const SensorPtr& prototype) {
    if (!prototype) {
        return nullptr;
    }
    // A new body is made instead of sharing the prototype's, so freezing or moving this sensor
    // leaves the prototype's alone.
    SensorPtr sensor = std::make_shared<orvel::MultiSensorBody>();
    sensor->CopyFrom(*prototype);
    return sensor;
}

void FreezeSensor(const SensorPtr& sensor) {
    if (sensor) {
        sensor->Freeze();
    }
}

void UnfreezeSensor(const SensorPtr& sensor) {
    if (sensor) {
        sensor->Unfreeze();
    }
}

void MoveSensor(const SensorPtr& sensor, const orvel::Matrix4& matrix) {
    if (sensor) {
        sensor->SetMatrixDirect(matrix);
    }
}

void PlaceSensor(const SensorPtr& sensor, const orvel::Vector4& position) {
    if (sensor) {
        sensor->SetPosition(position);
    }
}

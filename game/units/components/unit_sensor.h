#pragma once

#include <memory>

#include "engine/core/properties.h"
#include "engine/physics/matrix4.h"
#include "engine/physics/multi_sensor_body.h"
#include "engine/physics/vector4.h"

class ComponentBody;

// The sensors that components hang on their unit: a shooter's sight, a
// warhead's blast area, a bunker's door. A sensor is a little thinner than
// the units (9 pixels, not 10) so that it sits inside what it watches, and
// it is mirrored with a flipped unit.
typedef std::shared_ptr<orvel::MultiSensorBody> SensorPtr;

// A sensor over the "Geometry" list of `entry`, in the material group named
// by `groupHolder`'s "materialGroupName". Throws ExceptionStringNotFound
// when that key is missing.
SensorPtr CreateSensorFromList(const ComponentBody& owner, const orvel::PropertiesPtr& entry,
                               const orvel::Properties& groupHolder);
// A sensor over one shape struct (its "type", "extent" and the rest), in the
// same way.
SensorPtr CreateSensorFromShape(const ComponentBody& owner, const orvel::PropertiesPtr& shape,
                                const orvel::Properties& groupHolder);
// A sensor of its own with the prototype's shape and group; null for null.
SensorPtr CopySensor(const SensorPtr& prototype);

// A sensor follows its unit: the part that owns it passes on the unit's
// freeze, unfreeze, transform and teleport through these, which leave a null
// sensor alone. The transform places the sensor with SetMatrixDirect, the
// plain placement of a body; SetMatrix is the one a body may give more work.
void FreezeSensor(const SensorPtr& sensor);
void UnfreezeSensor(const SensorPtr& sensor);
void MoveSensor(const SensorPtr& sensor, const orvel::Matrix4& matrix);
void PlaceSensor(const SensorPtr& sensor, const orvel::Vector4& position);

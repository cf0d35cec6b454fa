/*
 * Hangs a second unit, the spar, from its owner on a hinge joint and makes it behave as part of
 * the owner. Load spawns the spar from the object named under "magnet" and reads the pivot offset,
 * while CopyFrom clones a prototype's spar instead. Both end by calling OnSetPosition, which
 * places the spar against the pivot and builds the joint. After that, the owner's step, update,
 * draw, type lookups and most messages are passed on to the spar, so outside code sees one
 * combined unit.
 */
#include "game/units/components/spar_component.h"

#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/mechanica.h"
#include "game/units/component_body.h"
#include "game/units/unit_message.h"

namespace {

const PropertyKey MAGNET("magnet");
const PropertyKey SPAR_ATTACH_POINT("sparAttachPoint");

// Stiffness given to each hinge that OnSetPosition builds.
const float HINGE_STIFFNESS = 0.9f;

}  // namespace

ComponentPtr SparComponent::Clone() const { return std::make_shared<SparComponent>(); }

void SparComponent::Load(const orvel::PropertiesPtr& entry) {
    ComponentBody* owner = GetOwner();
    if (entry->HasProperty(MAGNET)) {
        spar = std::make_shared<ComponentBody>();
        // The spar is a full unit, built in the owner's world and contexts from the named object
        // definition, and it joins the owner's team.
        spar->SpawnUnit(GetWorld(), owner->GetCreationContext(), owner->GetLoadContext(),
                        GetOwnerObjectDefinitions(), PropertyKey::Intern(entry->GetString(MAGNET)),
                        0);
        spar->SetTeam(GetOwnerTeam());
    }
    if (entry->HasProperty(SPAR_ATTACH_POINT)) {
        const orvel::PointI point = entry->GetPoint(SPAR_ATTACH_POINT);
        const float scale = GetWorld()->GetScale();
        // Pixels become world units by dividing by the world scale, and w of 1 marks a point: at
        // scale 10, an attach point of (20, -10) becomes (2, -1).
        sparAttachPoint = orvel::Vector4(point.x / scale, point.y / scale, 0.0f, 1.0f);
        // A flipped owner mirrors the pivot across its own x axis, so (2, -1) becomes (-2, -1).
        if (IsOwnerFlipped()) {
            sparAttachPoint.x = -sparAttachPoint.x;
        }
    }
    // Places the spar and builds its hinge right away; without a magnet this returns at once.
    OnSetPosition(owner->GetPosition());
}

void SparComponent::CopyFrom(const Component& prototypeComponent) {
    Component::CopyFrom(prototypeComponent);
    const auto& prototype = static_cast<const SparComponent&>(prototypeComponent);
    if (prototype.spar) {
        // The copy gets a spar body of its own, filled from the prototype's, so the two units do
        // not share one spar.
        spar = std::make_shared<ComponentBody>();
        spar->CopyFrom(*prototype.spar);
    }
    sparAttachPoint = prototype.sparAttachPoint;
    OnSetPosition(GetOwner()->GetPosition());
}

Component* SparComponent::GetIfType(PropertyKey typeName) {
    // The component's own type wins; otherwise the search looks inside the spar, so a lookup on
    // the owner can return one of the spar's components.
    if (Component* self = Component::GetIfType(typeName)) {
        return self;
    }
    return spar ? spar->GetComponent(typeName) : nullptr;
}

bool SparComponent::HandleMessage(int id, intptr_t data, void* arg) {
    switch (id) {
        // These three count as handled and are not passed to the spar; every other message goes to
        // the spar, and without a spar nothing is handled.
        case MESSAGE_FALL_TO_DEATH:
        case MESSAGE_PAUSE_ANIMATION:
        case MESSAGE_RESUME_ANIMATION:
            return true;
        default:
            return spar ? spar->SendMessage(id, data, arg) : false;
    }
}

void SparComponent::PreStep() {
    if (spar) {
        spar->PreStep();
    }
}

void SparComponent::Update() {
    if (spar) {
        spar->Update();
    }
}

void SparComponent::Draw() {
    if (spar) {
        spar->Draw();
    }
}

// The spar's body lies back along x from the pivot by half its length, so
// that it swings down from its end.
void SparComponent::OnSetPosition(const orvel::Vector4& position) {
    if (!spar) {
        return;
    }
    const orvel::Vector4 pivot(position.x + sparAttachPoint.x, position.y + sparAttachPoint.y,
                               position.z + sparAttachPoint.z, position.w);
    // A spar without a collision shape gets no offset, so its centre sits on the pivot; with an x
    // extent of 4 and a pivot x of 10, the centre goes to 8.
    const float halfLength =
        spar->GetCollision() ? spar->GetCollision()->GetExtent().x * 0.5f : 0.0f;
    spar->SetPosition(orvel::Vector4(pivot.x - halfLength, pivot.y, pivot.z, pivot.w));
    // Each call replaces any earlier joint with a fresh one, so the hinge always sits at the
    // latest pivot.
    joint = std::make_shared<orvel::Joint>(GetWorld());
    joint->CreateHinge(pivot, spar.get(), GetOwner());
    joint->SetStiffness(HINGE_STIFFNESS);
}

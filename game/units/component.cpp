/*
 * Supplies the defaults that a Component subclass inherits and the helpers it uses to reach its
 * unit. By default the callbacks do nothing, messages report unhandled and contacts are accepted.
 * Every helper dereferences the owning ComponentBody without a check, so SetOwner must come before
 * any of them.
 */
#include "game/units/component.h"

#include "engine/physics/mechanica.h"
#include "game/units/component_body.h"

void Component::CheckDefinition(const orvel::Properties&, const std::string&) const {}

void Component::CopyFrom(const Component& prototype) { type = prototype.type; }

Component* Component::GetIfType(PropertyKey typeName) { return typeName == type ? this : nullptr; }

// Returning false reports the message as not handled by this component.
bool Component::HandleMessage(int, intptr_t, void*) { return false; }

// Returning true accepts every contact by default.
bool Component::AcceptContact(PhysMaterial*, orvel::Body*) { return true; }

bool Component::OnContact(PhysMaterial*, PhysContact*, orvel::Body*) { return true; }

void Component::OnContactEnd(PhysMaterial*, orvel::Body*) {}

void Component::OnTransform(const orvel::Matrix4&) {}

void Component::OnSetPosition(const orvel::Vector4&) {}

orvel::Mechanica* Component::GetWorld() const { return owner->GetWorld(); }

// The frame time is the world's, reached through the owner, so it also needs the owner to be in a
// world.
float Component::GetFrameTime() const { return owner->GetWorld()->GetFrameTime(); }

int Component::GetOwnerTeam() const { return owner->GetTeam(); }

bool Component::IsOwnerAlive() const { return owner->IsAlive(); }

bool Component::IsOwnerFlipped() const { return owner->IsFlipped(); }

orvel::PropertiesPtr Component::GetOwnerObjectDefinitions() const {
    return owner->GetObjectDefinitions();
}

bool Component::SendOwnerMessage(int id, intptr_t data, void* arg) {
    return owner->SendMessage(id, data, arg);
}

int Component::SendEventTo(orvel::Body* body, int id, int value) {
    return body->HandleEvent(id, value, owner);
}

void Component::NotifyOwnerWatchers() { owner->NotifyEvent(); }

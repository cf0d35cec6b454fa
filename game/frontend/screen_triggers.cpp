/*
 * Defines the shared trigger names and thin helpers over the state machine singleton. A query asks
 * the machine under the state's machine name. Firing a trigger hands the machine the state itself.
 */
#include "game/frontend/screen_triggers.h"

#include <memory>

#include "app/state_machine.h"
#include "engine/state/exit_state.h"

const PropertyKey TRIGGER_BACK("Back");
const PropertyKey TRIGGER_FORWARD("Forward");
const PropertyKey TRIGGER_SKIP("Skip");
const PropertyKey TRIGGER_PLAY("Play");

PropertyKey MachineNameOf(const orvel::State& state) {
    const PropertyKey stored = state.GetStoredName();
    // A stored name equal to the default PropertyKey counts as none, and GetName is used instead.
    return stored != PropertyKey() ? stored : state.GetName();
}

bool HasTriggerFor(const orvel::State& state, PropertyKey trigger) {
    return TarnmooreStateMachineImpl::Instance()->HasTrigger(MachineNameOf(state), trigger);
}

orvel::StatePtr FireTrigger(orvel::State& state, PropertyKey trigger) {
    return TarnmooreStateMachineImpl::Instance()->CreateStateForTrigger(state.shared_from_this(),
                                                                        trigger);
}

orvel::StatePtr FireTriggerOrEnd(orvel::State& state, PropertyKey trigger) {
    const orvel::StatePtr next = FireTrigger(state, trigger);
    // Failure is recognised by identity: the machine hands back the calling state itself.
    if (next.get() == &state) {
        return std::make_shared<orvel::ExitState>(true);
    }
    return next;
}

/*
 * Holds one non-owning body pointer, watching that body while it is set and nulling both pointers
 * when its watched part goes away.
 */
#include "engine/physics/body_link.h"

#include "engine/physics/body.h"

namespace orvel {

void BodyLink::Set(Body* target) {
    if (target == body) {
        return;
    }
    if (body != nullptr) {
        body->RemoveWatcher(this);
    }
    body = target;
    watched = target;
    if (body != nullptr) {
        body->AddWatcher(this);
    }
}

void BodyLink::OnWatchedGoingAway(Watched* gone) {
    if (gone == watched) {
        body = nullptr;
        watched = nullptr;
    }
}

}  // namespace orvel

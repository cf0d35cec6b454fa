#pragma once

#include "engine/core/watcher.h"

namespace orvel {

class Body;

// A pointer to a body that it does not own, for what a unit stands on or
// last touched. It watches the body while it points at it and becomes null
// when the body goes away, so it never points at a freed body.
class BodyLink : public Watcher {
public:
    // Points at `target` (null for none), letting go of the body before.
    void Set(Body* target);
    Body* Get() const { return body; }

    void OnWatchedGoingAway(Watched* watched) override;

private:
    Body* body = nullptr;
    // The body's watched part, taken while the body was whole: the going
    // away is heard from its destructor, when only the address may be used.
    Watched* watched = nullptr;
};

}  // namespace orvel

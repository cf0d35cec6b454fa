#pragma once

#include <initializer_list>

#include "engine/core/attributes.h"
#include "game/play/level_file.h"
#include "game/units/component_body.h"

// What the computer's pilots may do on a level. Pilots read it from the
// registry's "AI_COMPONENT_Capabilities" when their airships are made, so
// the level publishes it before that, and again on its first frame, when
// the difficulty is known.

// Puts the level's capabilities in the registry; a level without any takes
// the entry away, so that its opponent may do everything whatever the level
// before allowed. On the cadet difficulty ("difficulty" 0) the opponent
// leaves its flak trucks where they stand. The level's own set stays as the
// level gives it, so that publishing again with another difficulty starts
// from it.
void PublishCapabilities(const LevelFile& level, orvel::Attributes& registry);

// The loading screen builds the level before the player chooses the
// difficulty, so the first frame publishes the capabilities again with the
// difficulty chosen and hands them to the pilots of the airships already
// made. An empty airship is skipped.
void BriefPilots(const LevelFile& level, std::initializer_list<ComponentBody*> airships);

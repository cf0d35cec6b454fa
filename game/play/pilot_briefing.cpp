/*
 * Copies a level's AI capabilities into the global registry, turning off flak-truck carrying on
 * the cadet difficulty. It then reads the set back once and hands it to the AIComponent of each
 * airship given.
 */
#include "game/play/pilot_briefing.h"

#include <memory>

#include "game/units/components/ai_component.h"

namespace {

const PropertyKey KEY_AI_CAPABILITIES("AI_COMPONENT_Capabilities");
const PropertyKey KEY_DIFFICULTY("difficulty");
const PropertyKey AI_COMPONENT("AIComponent");
const int CADET = 0;

}  // namespace

void PublishCapabilities(const LevelFile& level, orvel::Attributes& registry) {
    if (!level.aiCapabilities) {
        registry.Erase(KEY_AI_CAPABILITIES);
        return;
    }
    const orvel::PropertiesPtr capabilities =
        std::make_shared<orvel::Properties>(*level.aiCapabilities);
    // Only the fresh copy made above is edited, so the level's own set keeps both flags for a
    // later call with another difficulty.
    if (registry.Contains(KEY_DIFFICULTY) && registry.GetInt(KEY_DIFFICULTY) == CADET) {
        capabilities->SetBool(PropertyKey("carryFlakTruckOffensively"), false);
        capabilities->SetBool(PropertyKey("carryFlakTruckDefensively"), false);
    }
    registry[KEY_AI_CAPABILITIES] = capabilities;
}

void BriefPilots(const LevelFile& level, std::initializer_list<ComponentBody*> airships) {
    PublishCapabilities(level, orvel::GlobalProperties());
    // Read back after publishing, so every pilot receives the same set that was just written,
    // adjusted for the current difficulty.
    const AICapabilities capabilities = AICapabilities::FromRegistry();
    for (ComponentBody* airship : airships) {
        if (airship == nullptr) {
            continue;
        }
        if (auto* pilot = static_cast<AIComponent*>(airship->GetComponent(AI_COMPONENT))) {
            pilot->SetCapabilities(capabilities);
        }
    }
}

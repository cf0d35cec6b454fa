#pragma once

// The campaign's levels, numbered from 0: resources/Level0 and on.
inline constexpr int CAMPAIGN_LEVELS = 17;

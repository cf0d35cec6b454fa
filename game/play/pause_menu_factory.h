#pragma once

#include <functional>
#include <memory>

#include "engine/state/state.h"

// Makes the pause menu for a game; the pause screen registers it, so that
// the in-game state needs nothing of the front end. Without one, Escape
// still pauses the game until Escape is pressed again.
typedef std::function<orvel::StatePtr(const std::weak_ptr<orvel::State>& game)> PauseMenuFactory;

// Registers the maker of pause menus; an empty factory takes it away.
void SetPauseMenuFactory(PauseMenuFactory factory);

// A pause menu for `game`; empty while no maker is registered.
orvel::StatePtr MakePauseMenu(const std::weak_ptr<orvel::State>& game);

/*
 * Keeps one process-wide maker of pause menus in a function-local static, and builds each menu
 * through it; with no maker registered the result is an empty state.
 */
#include "game/play/pause_menu_factory.h"

#include <utility>

namespace {

PauseMenuFactory& RegisteredFactory() {
    static PauseMenuFactory factory;
    return factory;
}

}  // namespace

void SetPauseMenuFactory(PauseMenuFactory factory) { RegisteredFactory() = std::move(factory); }

orvel::StatePtr MakePauseMenu(const std::weak_ptr<orvel::State>& game) {
    const PauseMenuFactory& factory = RegisteredFactory();
    return factory ? factory(game) : orvel::StatePtr();
}

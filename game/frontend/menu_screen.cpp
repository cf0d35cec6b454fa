#include "game/frontend/menu_screen.h"

MenuScreen::MenuScreen(PropertyKey kindName) : MenuScreen(kindName, kindName) {}

MenuScreen::MenuScreen(PropertyKey stateName, PropertyKey kindName)
    : orvel::ScreenMorph(stateName), kindName(kindName) {}

PropertyKey MenuScreen::GetName() const { return kindName; }

PropertyKey MenuScreen::GetTypeName() const { return kindName; }

void MenuScreen::UnloadTextures() {
    orvel::ScreenMorph::UnloadTextures();
    cursor.UnloadTextures();
}

void MenuScreen::ReloadTextures() {
    orvel::ScreenMorph::ReloadTextures();
    cursor.ReloadTextures();
}

/*
 * Checks two app-level behaviours: ReleaseServices takes the library-service keys out of the
 * global registry while an unrelated key survives, and ReportStartupFailure hands its message to
 * the installed handler only while an OpenGlSetUpWatch is alive.
 */
#include "app/services.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/program_constants.h"
#include "app/show_message.h"
#include "app/startup_failure.h"
#include "engine/core/attributes.h"

namespace {

TEST(ServicesTest, ReleaseTakesTheLibraryServicesOutOfTheRegistry) {
    orvel::Attributes& registry = orvel::GlobalProperties();
    auto objects = std::make_shared<orvel::Properties>();
    registry[KEY_OBJECT_PROPERTIES] = orvel::PropertiesPtr(objects);
    registry[KEY_SOUND_MANAGER] = std::shared_ptr<orvel::SoundManager>();
    registry[KEY_MUSIC_PLAYER] = std::shared_ptr<orvel::OggPlayer>();
    registry[KEY_GL_FONT] = static_cast<FONT*>(nullptr);
    const PropertyKey other("servicesTestOther");
    registry.SetInt(other, 7);

    ReleaseServices();

    for (PropertyKey key :
         {KEY_GL_FONT, KEY_SOUND_MANAGER, KEY_MUSIC_PLAYER, KEY_OBJECT_PROPERTIES}) {
        EXPECT_FALSE(registry.Contains(key)) << key.GetName();
    }
    // A use count of one means only the test's own pointer is left, so the registry let go of the
    // properties.
    EXPECT_EQ(objects.use_count(), 1);
    EXPECT_EQ(registry.GetInt(other), 7);
    registry.Erase(other);
}

TEST(StartupFailureTest, ReportedOnlyWhileOpenGlIsBeingSetUp) {
    std::vector<std::string> shown;
    // A collecting handler is put in place of the current one, which is restored at the end for
    // later tests.
    const MessageHandler previous =
        SetMessageHandler([&](const std::string& text) { shown.push_back(text); });

    ReportStartupFailure();
    EXPECT_TRUE(shown.empty());
    {
        const OpenGlSetUpWatch watch;
        ReportStartupFailure();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], ALLEGRO_GL_INSTALL_FAILED);
        // rfind with position 0 only matches at the start, so this checks that the message begins
        // with that sentence.
        EXPECT_EQ(shown[0].rfind("Installation of AllegroGL failed.  This probably\n", 0), 0u);
    }
    ReportStartupFailure();
    EXPECT_EQ(shown.size(), 1u);

    SetMessageHandler(previous);
}

}  // namespace

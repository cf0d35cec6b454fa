#include "platform/sound_library_messages.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

// Asks the sound library for a device that no configuration names: it
// complains on standard error, as it does for each device the game
// library's probing tries on a machine without a card.
void OpenMissingDevice() {
    void* library = dlopen("libasound.so.2", RTLD_NOW);
    ASSERT_NE(library, nullptr);
    typedef int (*OpenPcm)(void** pcm, const char* name, int stream, int mode);
    const auto open = reinterpret_cast<OpenPcm>(dlsym(library, "snd_pcm_open"));
    ASSERT_NE(open, nullptr);
    void* pcm = nullptr;
    EXPECT_LT(open(&pcm, "gearhaven_no_such_device", 0, 0), 0);
}

class SoundLibraryMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        void* library = dlopen("libasound.so.2", RTLD_NOW);
        if (library == nullptr) {
            GTEST_SKIP() << "the sound library is not installed";
        }
        dlclose(library);
    }
};

// Each case in a process of its own: the handler lasts for the process.
TEST_F(SoundLibraryMessagesTest, TheLibrarysComplaintsGoAndOtherWritesStay) {
    EXPECT_EXIT(
        {
            OpenMissingDevice();
            std::fflush(stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "ALSA lib .*gearhaven_no_such_device");
    EXPECT_EXIT(
        {
            QuietenSoundLibraryMessages();
            OpenMissingDevice();
            std::fprintf(stderr, "kept\n");
            std::fflush(stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "^kept\n$");
}

}  // namespace

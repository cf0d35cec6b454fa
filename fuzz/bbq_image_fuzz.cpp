// .bbq pictures as the game meets them: a level's picture is checked from its
// header first, and any picture goes through the frame-sheet reader, which
// bounds it again, up to the padded sheet.
#include <cstddef>
#include <cstdint>

#include "engine/core/exception.h"
#include "engine/resources/frame_sheet.h"
#include "engine/resources/picture_limits.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFile file("input.bbq");
    const std::string& name = file.Write(data, size);
    orvel::FrameSheet sheet;
    orvel::PixelBuffer buffer;
    try {
        orvel::CheckPicture(name, orvel::ANY_PICTURE_LIMITS);
    } catch (const orvel::Exception&) {
    }
    try {
        orvel::LoadImageByExtension(sheet, name, buffer);
        orvel::PadFrameSheetHeight(sheet, buffer);
    } catch (const orvel::Exception&) {
    }
    return 0;
}

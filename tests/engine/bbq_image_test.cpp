/*
 * Tests for reading and writing BBQ pictures: BbqBytes lays a BbqImage out as a 36-byte header
 * plus pixels, and ParseBbqImage, ReadBbqFrame, LoadImageByExtension and LoadFrames read such
 * files back. The three readers that take a FrameSheet and PixelBuffer append each file as one
 * more frame stacked below the earlier ones, and PadFrameSheetHeight is called after the last
 * frame to round the sheet to powers of two. The tests also check that bad headers, mismatched
 * frames, oversized pictures and oversized sheets are refused before pixels are allocated, leaving
 * earlier frames untouched.
 */
#include "engine/resources/bbq_image.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/resources/frame_sheet.h"
#include "engine/resources/picture_limits.h"
#include "tests/engine/damaged_images.h"
#include "tests/engine/error_text.h"
#include "tests/support/image_files.h"
#include "tests/support/temp_folder.h"

namespace {

using orvel::BbqImage;
using orvel::FrameSheet;
using orvel::PixelBuffer;

// Writes `value` little-endian: byte i takes bits 8i to 8i+7, so 0x0102 becomes 02 01 00 00. It is
// used to patch header fields in place, and the string must already hold offset+4 bytes.
void SetU32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = char(value >> (8 * i));
    }
}

// Two-byte little-endian counterpart of SetU32, used here for the bits-per-pixel field at offset
// 26.
void SetU16(std::string& bytes, size_t offset, uint16_t value) {
    bytes[offset] = char(value);
    bytes[offset + 1] = char(value >> 8);
}

// Within one test, successive reads into `sheet` and `buffer` accumulate frames, so the order of
// the reads decides the order of the rows.
class BbqImageTest : public ::testing::Test {
protected:
    TempFolder folder;
    FrameSheet sheet;
    PixelBuffer buffer;
};

TEST_F(BbqImageTest, WriterLaysOutTheHeaderLittleEndian) {
    BbqImage image = CountingBbq(3, 2, 32);
    image.tag = 0x0102;
    const std::string bytes = BbqBytes(image);
    // 36 header bytes plus 3×2 pixels at 4 bytes each makes 60 bytes.
    ASSERT_EQ(bytes.size(), 36u + 3 * 2 * 4);
    EXPECT_EQ(std::memcmp(bytes.data(), "BBQ Graphics Format\0", 20), 0);
    EXPECT_EQ(bytes.substr(20, 16),
              std::string("\x01\0\0\0\x02\x01\x20\0\x03\0\0\0\x02\0\0\0", 16));

    const std::vector<uint8_t> raw(bytes.begin(), bytes.end());
    const BbqImage read = orvel::ParseBbqImage(raw, "x.bbq");
    EXPECT_EQ(read.tag, image.tag);
    EXPECT_EQ(read.bpp, 32);
    EXPECT_EQ(read.width, 3u);
    EXPECT_EQ(read.height, 2u);
    EXPECT_EQ(read.pixels, image.pixels);
}

TEST_F(BbqImageTest, WriterRefusesPixelsThatDoNotMatchTheSize) {
    BbqImage image = CountingBbq(3, 2, 24);
    // One byte short of 3×2×3 is refused, and so is a depth of 16 over pixels sized for 24 bits.
    image.pixels.pop_back();
    EXPECT_THROW(BbqBytes(image), orvel::ExceptionGeneral);
    image = CountingBbq(3, 2, 24);
    image.bpp = 16;
    EXPECT_THROW(BbqBytes(image), orvel::ExceptionGeneral);
}

struct PaddingCase {
    uint32_t width;
    uint32_t height;
    uint32_t frames;
    uint32_t paddedWidth;
    uint32_t paddedHeight;
};

TEST_F(BbqImageTest, SheetsArePaddedToPowersOfTwo) {
    // Each frame's height is added to the sheet height before rounding up: 3 frames of 50×40 make
    // 50×120, padded to 64×128, and 2 frames of 65×3 make 65×6, padded to 128×8. A 1×1 picture
    // still pads to 2×2.
    const PaddingCase cases[] = {
        {100, 60, 1, 128, 64}, {1, 1, 1, 2, 2},     {50, 40, 3, 64, 128},
        {2, 2, 1, 2, 2},       {64, 64, 1, 64, 64}, {65, 3, 2, 128, 8},
    };
    for (const PaddingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " x" << c.frames);
        WriteFile("frame.bbq", BbqBytes(CountingBbq(c.width, c.height, 24)));
        FrameSheet padded;
        PixelBuffer pixels;
        // Reading the same file again appends it again, so `frames` copies make the sheet `frames`
        // heights tall.
        for (uint32_t f = 0; f < c.frames; ++f) {
            orvel::LoadImageByExtension(padded, "frame.bbq", pixels);
        }
        orvel::PadFrameSheetHeight(padded, pixels);
        EXPECT_EQ(padded.width, c.width);
        EXPECT_EQ(padded.frameHeight, c.height);
        EXPECT_EQ(padded.frameCount, c.frames);
        EXPECT_EQ(padded.paddedWidth, c.paddedWidth);
        EXPECT_EQ(padded.paddedHeight, c.paddedHeight);
        // The case pictures are 24-bit, so the buffer holds three bytes per padded pixel.
        EXPECT_EQ(pixels.size(), size_t(c.paddedWidth) * c.paddedHeight * 3);
    }
}

TEST_F(BbqImageTest, FramesAreStackedRowByRowWithZeroPadding) {
    const BbqImage first = CountingBbq(3, 2, 32, 1);
    const BbqImage second = CountingBbq(3, 2, 32, 101);
    WriteFile("a.bbq", BbqBytes(first));
    WriteFile("b.bbq", BbqBytes(second));
    orvel::ReadBbqFrame(sheet, "a.bbq", buffer);
    orvel::ReadBbqFrame(sheet, "b.bbq", buffer);
    orvel::PadFrameSheetHeight(sheet, buffer);
    ASSERT_EQ(sheet.paddedWidth, 4u);
    ASSERT_EQ(sheet.paddedHeight, 4u);

    // A padded width of 4 at 4 bytes per pixel gives 16 bytes per row, of which the 3-pixel frame
    // fills 12; the last 4 bytes of every row must be zero.
    const size_t stride = 4 * 4;
    const size_t rowBytes = 3 * 4;
    const BbqImage* frames[] = {&first, &second};
    for (size_t row = 0; row < 4; ++row) {
        // Rows 0 and 1 come from the first frame and rows 2 and 3 from the second; row % 2 selects
        // the row within that frame.
        const BbqImage& frame = *frames[row / 2];
        const uint8_t* expected = &frame.pixels[(row % 2) * rowBytes];
        EXPECT_EQ(std::memcmp(&buffer[row * stride], expected, rowBytes), 0) << row;
        for (size_t i = rowBytes; i < stride; ++i) {
            EXPECT_EQ(buffer[row * stride + i], 0) << row;
        }
    }
}

// An animation that shows a picture again names its file again.
TEST_F(BbqImageTest, AFrameNamedAgainRepeatsTheFrameRead) {
    const BbqImage first = CountingBbq(3, 2, 24, 1);
    const BbqImage second = CountingBbq(3, 2, 24, 101);
    WriteFile("a.bbq", BbqBytes(first));
    WriteFile("b.bbq", BbqBytes(second));
    orvel::LoadFrames(sheet, {"a.bbq", "b.bbq", "a.bbq", "a.bbq", "b.bbq"}, buffer);
    ASSERT_EQ(sheet.frameCount, 5u);

    // Even without PadFrameSheetHeight the rows already use the padded width of 4 as their stride
    // (12 bytes at 24 bits), with 9 bytes of picture in each.
    const size_t stride = 4 * 3;
    const size_t rowBytes = 3 * 3;
    const BbqImage* frames[] = {&first, &second, &first, &first, &second};
    for (size_t row = 0; row < 10; ++row) {
        const BbqImage& frame = *frames[row / 2];
        EXPECT_EQ(std::memcmp(&buffer[row * stride], &frame.pixels[(row % 2) * rowBytes], rowBytes),
                  0)
            << row;
    }
}

TEST_F(BbqImageTest, TagAndDepthComeFromTheFirstFrame) {
    BbqImage first = CountingBbq(2, 2, 32);
    first.tag = 7;
    BbqImage second = CountingBbq(2, 2, 32);
    second.tag = 9;
    WriteFile("a.bbq", BbqBytes(first));
    WriteFile("b.bbq", BbqBytes(second));
    orvel::ReadBbqFrame(sheet, "a.bbq", buffer);
    orvel::ReadBbqFrame(sheet, "b.bbq", buffer);
    // The second frame's tag of 9 is ignored; only the first frame sets the sheet's tag and depth.
    EXPECT_EQ(sheet.tag, 7);
    EXPECT_EQ(sheet.bpp, 32);
}

TEST_F(BbqImageTest, AMismatchedFrameIsRefusedAndEarlierFramesKept) {
    WriteFile("a.bbq", BbqBytes(CountingBbq(4, 4, 24)));
    WriteFile("wide.bbq", BbqBytes(CountingBbq(5, 4, 24)));
    WriteFile("tall.bbq", BbqBytes(CountingBbq(4, 5, 24)));
    WriteFile("deep.bbq", BbqBytes(CountingBbq(4, 4, 32)));
    orvel::ReadBbqFrame(sheet, "a.bbq", buffer);
    // Snapshots taken after one good frame; each refused frame must leave both exactly as they
    // were.
    const FrameSheet before = sheet;
    const PixelBuffer pixelsBefore = buffer;

    const std::pair<std::string, std::string> cases[] = {
        {"wide.bbq",
         "Frames from the sprite do not all have the same dimensions.\nSprite: wide.bbq"},
        {"tall.bbq",
         "Frames from the sprite do not all have the same dimensions.\nSprite: tall.bbq"},
        {"deep.bbq",
         "Sprite colour depth inconsistent. \nExpected: 24\nFound: 32\nIn file: deep.bbq\n"
         "In Sprite file: unknown_sprite"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorText([&] { orvel::ReadBbqFrame(sheet, c.first, buffer); }), c.second);
        EXPECT_EQ(sheet.frameCount, 1u);
        EXPECT_EQ(sheet.width, before.width);
        EXPECT_EQ(sheet.bpp, before.bpp);
        EXPECT_EQ(buffer, pixelsBefore);
    }
}

struct HeaderCase {
    const char* label;
    // Mutates a valid 3×2 24-bit file in place to produce the header under test.
    void (*change)(std::string& bytes);
    std::string error;  // empty: the file reads
};

const std::string INVALID = "Invalid File Format.\nFile: x.bbq";

std::string TooLarge(const std::string& size) {
    return "Picture Too Large: " + size +
           " pixels; the most is 4096x4096 and 4194304 pixels in all.\nFile: x.bbq";
}

// A failing header must leave the fresh sheet with no frame, so nothing is appended before the
// checks pass.
TEST_F(BbqImageTest, HeadersAreCheckedBeforeAnyPixelIsRead) {
    const HeaderCase cases[] = {
        {"intact", [](std::string&) {}, ""},
        {"version 0", [](std::string& b) { SetU32(b, 20, 0); }, ""},
        {"version 2", [](std::string& b) { SetU32(b, 20, 2); },
         "File format is newer than this utility can handle.  Try getting the latest version "
         "of this utility.\nFile: x.bbq\nVersion: 2"},
        {"magic", [](std::string& b) { b[3] = 'X'; }, INVALID},
        {"magic's zero byte", [](std::string& b) { b[19] = ' '; }, INVALID},
        {"empty", [](std::string& b) { b.clear(); }, INVALID},
        {"magic only", [](std::string& b) { b.resize(20); }, INVALID},
        {"header only", [](std::string& b) { b.resize(36); }, INVALID},
        {"one byte short", [](std::string& b) { b.pop_back(); }, INVALID},
        {"16 bits per pixel", [](std::string& b) { SetU16(b, 26, 16); }, INVALID},
        {"0 bits per pixel", [](std::string& b) { SetU16(b, 26, 0); }, INVALID},
        {"zero width", [](std::string& b) { SetU32(b, 28, 0); }, INVALID},
        {"zero height", [](std::string& b) { SetU32(b, 32, 0); }, INVALID},
        // The size is bounded before the bytes are counted.
        {"huge size",
         [](std::string& b) {
             // 2^31 × 2^31 must be reported as too large rather than as a byte-count mismatch, so
             // the size limit is applied first.
             SetU32(b, 28, 0x80000000u);
             SetU32(b, 32, 0x80000000u);
         },
         TooLarge("2147483648x2147483648")},
        {"size that wraps to a small one in 32 bits",
         [](std::string& b) {
             // Width 0x55555559 (1431655769) at 3 bytes per pixel is 0x10000000B bytes, which is
             // 11 in 32 bits, fewer than the 18 pixel bytes present. Only a bound on the size
             // refuses it correctly.
             SetU32(b, 28, 3 + 0x55555556u);
             SetU32(b, 32, 1);
         },
         TooLarge("1431655769x1")},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string bytes = BbqBytes(CountingBbq(3, 2, 24));
        c.change(bytes);
        WriteFile("x.bbq", bytes);
        FrameSheet fresh;
        PixelBuffer pixels;
        if (c.error.empty()) {
            orvel::ReadBbqFrame(fresh, "x.bbq", pixels);
            EXPECT_EQ(fresh.frameCount, 1u);
        } else {
            EXPECT_EQ(ErrorText([&] { orvel::ReadBbqFrame(fresh, "x.bbq", pixels); }), c.error);
            EXPECT_EQ(fresh.frameCount, 0u);
        }
    }
}

// The reader of whole files, which bounds no picture's size, counts the
// bytes of a huge size without wrapping around in 32 bits.
TEST_F(BbqImageTest, AWholeFileCountsThePixelBytesOfAnySize) {
    // ParseBbqImage has no size limit, so it must compute the byte count wide enough: 0x80000000 ×
    // 2 rows × 3 bytes is 3·2^32, which would wrap to 0 in 32 bits.
    for (const uint32_t width : {0x80000000u, 3 + 0x55555556u}) {
        std::string bytes = BbqBytes(CountingBbq(3, 2, 24));
        SetU32(bytes, 28, width);
        EXPECT_EQ(ErrorText([&] {
                      orvel::ParseBbqImage(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                           "x.bbq");
                  }),
                  INVALID)
            << width;
    }
}

// Pictures beyond the limits for any picture, refused alike from their
// header alone (as a level's pictures are checked), which reads no pixel,
// and by the reader before it allocates the sheet; pictures at the limits
// load. A refused picture claims its size in a header without pixels.
TEST_F(BbqImageTest, PicturesBeyondTheLimitsAreRefusedFromTheirHeader) {
    const struct {
        const char* label;
        uint32_t width;
        uint32_t height;
        bool refused;
    } cases[] = {
        {"too wide", 4097, 1, true},           {"too tall", 1, 4097, true},
        {"too many pixels", 2048, 2049, true}, {"as wide as any", 4096, 1, false},
        {"as tall as any", 1, 4096, false},    {"as many pixels as any", 4096, 1024, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A refused case is written as a 1×1 picture and then given a large header, so its file
        // holds only 3 pixel bytes. Any attempt to read the claimed pixels would fail differently
        // from the expected message.
        std::string bytes =
            BbqBytes(CountingBbq(c.refused ? 1 : c.width, c.refused ? 1 : c.height, 24));
        SetU32(bytes, 28, c.width);
        SetU32(bytes, 32, c.height);
        WriteFile("x.bbq", bytes);
        FrameSheet fresh;
        PixelBuffer pixels;
        if (!c.refused) {
            // CheckPicture looks only at the header, as a level's pictures are checked, before the
            // full load.
            orvel::CheckPicture("x.bbq", orvel::ANY_PICTURE_LIMITS);
            orvel::LoadImageByExtension(fresh, "x.bbq", pixels);
            EXPECT_EQ(fresh.frameCount, 1u);
            continue;
        }
        const std::string error =
            TooLarge(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(ErrorText([&] { orvel::CheckPicture("x.bbq", orvel::ANY_PICTURE_LIMITS); }),
                  error);
        EXPECT_EQ(ErrorText([&] { orvel::LoadImageByExtension(fresh, "x.bbq", pixels); }), error);
        EXPECT_EQ(fresh.frameCount, 0u);
        // An empty buffer shows the size was refused before the pixel buffer grew.
        EXPECT_TRUE(pixels.empty());
    }
}

TEST_F(BbqImageTest, ExtensionsAreComparedExactly) {
    WriteFile("a.BBQ", BbqBytes(CountingBbq(2, 2, 24)));
    const std::string names[] = {"a.BBQ", "a.JPG", "a.png", "bbq", "a.bbq.txt"};
    // The match is case-sensitive, so "a.BBQ" is refused by its name even though the file exists.
    for (const std::string& name : names) {
        EXPECT_EQ(ErrorText([&] { orvel::LoadImageByExtension(sheet, name, buffer); }),
                  "Filename must end in either .jpg .jpeg or .bbq\nFile: " + name);
    }
    // A correct extension gets past the name check, so a missing file is reported as not found
    // instead.
    EXPECT_EQ(ErrorText([&] { orvel::LoadImageByExtension(sheet, "missing.bbq", buffer); }),
              "File Not Found: missing.bbq");
}

// A sheet's frames together hold at most MAX_SHEET_PIXELS, whatever the
// largest texture allows: the frame past them is refused before its pixels
// are allocated, a JPEG's before it is decoded, and the frames before it
// are kept. Frames of one row of the widest picture make a sheet of many
// pixels from small files.
TEST_F(BbqImageTest, SheetsBeyondTheirPixelsAreRefusedByTheFramePastThem) {
    // A 4096×1 frame is 4096 pixels: 1024 of them are exactly 4194304, and the 1025th brings the
    // total to 4198400.
    WriteFile("row.bbq", BbqBytes(CountingBbq(4096, 1, 24)));
    const std::string grey = EncodeJpeg(8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64, 90));
    // Each JPEG's header claims 2048×2048, or 4194304 pixels, so the second one doubles the total
    // to 8388608 while its data is only 8×8.
    WriteFile("a.jpg", WithJpegSize(grey, 2048, 2048));
    WriteFile("b.jpg", WithJpegSize(grey, 2048, 2048));
    const auto tooLarge = [](const std::string& pixels, const std::string& file) {
        return "Sprite Sheet Too Large: " + pixels +
               " pixels in all its frames; the most is 4194304.\nFile: " + file;
    };
    const struct {
        const char* label;
        std::vector<std::string> names;
        std::string error;  // empty: the sheet loads
    } cases[] = {
        {"as many pixels as a sheet holds", std::vector<std::string>(1024, "row.bbq"), ""},
        {"a frame named again past them", std::vector<std::string>(1025, "row.bbq"),
         tooLarge("4198400", "row.bbq")},
        {"a JPEG frame past them", {"a.jpg", "b.jpg"}, tooLarge("8388608", "b.jpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FrameSheet fresh;
        PixelBuffer pixels;
        if (c.error.empty()) {
            orvel::LoadFrames(fresh, c.names, pixels);
            EXPECT_EQ(fresh.frameCount, c.names.size());
            continue;
        }
        EXPECT_EQ(ErrorText([&] { orvel::LoadFrames(fresh, c.names, pixels); }), c.error);
        EXPECT_EQ(fresh.frameCount, c.names.size() - 1);
        // The kept frames are unpadded: the buffer holds the row stride times the height of every
        // frame already read.
        EXPECT_EQ(pixels.size(), RowStride(fresh) * fresh.frameHeight * fresh.frameCount);
    }
}

TEST_F(BbqImageTest, PaddingBeyondTheTallestSheetIsRefused) {
    sheet.width = 1;
    sheet.paddedWidth = 2;
    sheet.bpp = 24;
    // Two frames of 0x40000001 rows are 0x80000002 in all, whose next power of two, 2^32, does not
    // fit in 32 bits.
    sheet.frameHeight = 0x40000001u;
    sheet.frameCount = 2;
    EXPECT_EQ(ErrorText([&] { orvel::PadFrameSheetHeight(sheet, buffer); }),
              "Error: BBQ_MAX_PADDED_HEIGHT exceeded.");
}

TEST_F(BbqImageTest, DamagedFilesNeverReadOutOfBounds) {
    // Every damaged copy that loads must leave a buffer exactly the size of the padded sheet at
    // its depth.
    LoadDamagedCopies(BbqBytes(CountingBbq(7, 5, 32)), "damaged.bbq", 20261210,
                      [](const FrameSheet& fresh, const PixelBuffer& pixels) {
                          EXPECT_EQ(pixels.size(),
                                    size_t(fresh.paddedWidth) * fresh.paddedHeight * fresh.bpp / 8);
                      });
}

}  // namespace

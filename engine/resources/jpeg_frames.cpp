#include "engine/resources/jpeg_frames.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "engine/core/exception.h"
#include "engine/resources/picture_limits.h"
#include "engine/resources/resource.h"

namespace orvel {

namespace {

// Marker codes, the byte after a 0xFF, that the walk over the markers tells
// apart: markers that stand alone and the start of a scan. Any other marker
// opens a segment whose length follows.
const uint8_t MARKER_TEM = 0x01;
const uint8_t MARKER_RST0 = 0xD0;
const uint8_t MARKER_RST7 = 0xD7;
const uint8_t MARKER_SOI = 0xD8;
const uint8_t MARKER_EOI = 0xD9;
const uint8_t MARKER_SOS = 0xDA;

// libjpeg's default error handler ends the process. This one jumps back to the
// guarded call, which turns the error into an engine exception.
struct JpegErrorHandler {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // Set when the jump gave up a picture of too many scans.
    bool tooManyScans = false;
};

void ErrorExit(j_common_ptr info) {
    JpegErrorHandler* handler = reinterpret_cast<JpegErrorHandler*>(info->err);
    std::longjmp(handler->jump, 1);
}

// Warnings about corrupt data are not printed; the picture still decodes.
void OutputMessage(j_common_ptr) {}

// Called while the decoder takes in a picture of several scans, before each
// row of blocks and each marker: a scan beyond MAX_JPEG_SCANS gives the
// picture up before its pass over the blocks, as an error does.
void MonitorScans(j_common_ptr common) {
    const j_decompress_ptr info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > int(MAX_JPEG_SCANS)) {
        JpegErrorHandler* handler = reinterpret_cast<JpegErrorHandler*>(info->err);
        handler->tooManyScans = true;
        std::longjmp(handler->jump, 1);
    }
}

// Reads a resource front to back through a window of a few kilobytes, so
// that a walk over a JPEG's markers holds little of it at a time and
// passes over a segment without reading it.
class ByteWalk {
public:
    explicit ByteWalk(const ResourceFile& file) : file(file) {}

    uint64_t Offset() const { return at; }
    // True when `count` more bytes follow the offset.
    bool Has(uint64_t count) const { return at < end && end - at >= count; }
    // The byte `ahead` bytes past the offset, which Has(ahead + 1) promises.
    uint8_t Peek(size_t ahead) {
        if (!Holds(at + ahead)) {
            Fill();
        }
        return Holds(at + ahead) ? uint8_t(window[size_t(at + ahead - start)]) : 0;
    }
    void Advance(uint64_t count) { at += count; }
    // Moves to the next 0xFF byte, or to the end.
    void AdvanceToMarkerByte() {
        while (Has(1)) {
            if (!Holds(at)) {
                Fill();
            }
            const char* from = window.data() + (at - start);
            const void* found = std::memchr(from, 0xFF, size_t(start + filled - at));
            if (found != nullptr) {
                at += uint64_t(static_cast<const char*>(found) - from);
                return;
            }
            at = start + filled;
        }
    }

private:
    bool Holds(uint64_t offset) const { return offset >= start && offset < start + filled; }

    // Reads the window from the offset on. A file that has shrunk since it
    // was opened ends where its bytes end.
    void Fill() {
        start = at;
        filled = file.ReadAt(start, window.size(), window.data());
        if (filled < window.size() && filled < end - at) {
            end = at + filled;
        }
    }

    const ResourceFile& file;
    std::array<char, 1 << 16> window;
    uint64_t start = 0;
    size_t filled = 0;
    uint64_t at = 0;
    uint64_t end = file.GetSize();
};

// What the walk over a JPEG's markers finds.
struct JpegMarkers {
    uint32_t scans = 0;
    // Where the first scan's header ends: the bytes that the decoder reads
    // for the picture's header. The whole file when it has no scan.
    uint64_t headerEnd = 0;
};

// Walks the markers as the decoder reads them and counts the start-of-scan
// markers. A marker segment is passed over by its length; entropy-coded
// data, where a 0xFF byte is followed by a zero byte or a restart marker,
// runs up to the next other marker. The walk ends at the end-of-image
// marker, where the decoder stops reading, or at the first scan beyond
// MAX_JPEG_SCANS, which refuses the picture whatever follows.
JpegMarkers WalkJpegMarkers(const ResourceFile& file) {
    ByteWalk walk(file);
    JpegMarkers found;
    found.headerEnd = file.GetSize();
    while (walk.Has(2)) {
        walk.AdvanceToMarkerByte();
        if (!walk.Has(2)) {
            break;
        }
        const uint8_t marker = walk.Peek(1);
        if (marker == 0xFF) {
            walk.Advance(1);
            continue;
        }
        walk.Advance(2);
        // A zero byte after 0xFF is a 0xFF of entropy-coded data.
        const bool standsAlone = marker == 0x00 || marker == MARKER_TEM || marker == MARKER_SOI ||
                                 (marker >= MARKER_RST0 && marker <= MARKER_RST7);
        if (marker == MARKER_EOI) {
            break;
        }
        if (standsAlone || !walk.Has(2)) {
            continue;
        }
        walk.Advance(uint64_t(walk.Peek(0)) << 8 | walk.Peek(1));
        if (marker == MARKER_SOS) {
            ++found.scans;
            if (found.scans == 1) {
                found.headerEnd = std::min(walk.Offset(), file.GetSize());
            }
            if (found.scans > MAX_JPEG_SCANS) {
                break;
            }
        }
    }
    return found;
}

// Owns one decompressor over a picture's bytes, which must outlive it.
// Where the bytes run out, libjpeg's memory source feeds an end-of-image
// marker, so a truncated picture ends early (its missing rows grey) instead
// of reading past the data.
class JpegDecoder {
public:
    explicit JpegDecoder(const std::vector<char>& bytes) : bytes(bytes) {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = ErrorExit;
        errors.manager.output_message = OutputMessage;
        jpeg_create_decompress(&info);
        progress.progress_monitor = MonitorScans;
        info.progress = &progress;
    }
    ~JpegDecoder() { jpeg_destroy_decompress(&info); }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // An empty picture is an error of the memory source.
    bool ReadHeader() {
        if (setjmp(errors.jump) != 0) {
            return false;
        }
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        return true;
    }

    // Asks for RGB output, which libjpeg makes from colour and greyscale only.
    bool Start() {
        const J_COLOR_SPACE space = info.jpeg_color_space;
        if (space != JCS_GRAYSCALE && space != JCS_YCbCr && space != JCS_RGB) {
            return false;
        }
        info.out_color_space = JCS_RGB;
        if (setjmp(errors.jump) != 0) {
            return false;
        }
        jpeg_start_decompress(&info);
        return info.output_components == 3;
    }

    // Decodes every row straight into the sheet, `stride` bytes apart.
    bool ReadRows(uint8_t* firstRow, size_t stride) {
        if (setjmp(errors.jump) != 0) {
            return false;
        }
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = firstRow + size_t(info.output_scanline) * stride;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        return true;
    }

    // The size the header claims, known before anything is allocated for it.
    uint32_t ClaimedWidth() const { return info.image_width; }
    uint32_t ClaimedHeight() const { return info.image_height; }
    uint32_t Width() const { return info.output_width; }
    uint32_t Height() const { return info.output_height; }

    // Throws the error of a failed step: too many scans, or bytes that are
    // no picture.
    [[noreturn]] void Refuse(const std::string& name) const {
        if (errors.tooManyScans) {
            throw ExceptionPictureTooManyScans(name);
        }
        throw InvalidResourceFormat(name);
    }

private:
    const std::vector<char>& bytes;
    jpeg_decompress_struct info;
    JpegErrorHandler errors;
    jpeg_progress_mgr progress = {};
};

}  // namespace

void ReadJpegFrame(FrameSheet& sheet, const std::string& name, PixelBuffer& buffer) {
    const std::vector<char> bytes = ReadResource(name, MAX_JPEG_FILE_BYTES);
    JpegDecoder decoder(bytes);
    if (!decoder.ReadHeader()) {
        decoder.Refuse(name);
    }
    // Decompression sets up buffers for the whole claimed size: a small file
    // may claim a picture of gigabytes.
    CheckPictureSize(name, decoder.ClaimedWidth(), decoder.ClaimedHeight(), ANY_PICTURE_LIMITS);
    CheckFrameFitsTexture(sheet, name, decoder.ClaimedWidth(), decoder.ClaimedHeight());
    if (!decoder.Start()) {
        decoder.Refuse(name);
    }
    const FrameSheet before = sheet;
    const size_t sizeBefore = buffer.size();
    const size_t offset = AddFrame(sheet, name, decoder.Width(), decoder.Height(), 24, buffer);
    if (!decoder.ReadRows(buffer.data() + offset, RowStride(sheet))) {
        sheet = before;
        buffer.resize(sizeBefore);
        decoder.Refuse(name);
    }
}

PictureHeader ReadJpegHeader(const std::string& name) {
    const ResourceFile file(name, MAX_JPEG_FILE_BYTES);
    const JpegMarkers markers = WalkJpegMarkers(file);
    std::vector<char> head(size_t(markers.headerEnd));
    head.resize(file.ReadAt(0, head.size(), head.data()));
    JpegDecoder decoder(head);
    if (!decoder.ReadHeader()) {
        decoder.Refuse(name);
    }
    PictureHeader header;
    header.width = decoder.ClaimedWidth();
    header.height = decoder.ClaimedHeight();
    header.scans = markers.scans;
    return header;
}

}  // namespace orvel

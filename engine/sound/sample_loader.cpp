/*
 * Turns a sound resource into a shared SAMPLE. A datafile sample object is shared with the object
 * that owns it, while a loose file must pass IsSoundWav before the library loads it from memory. A
 * missing resource or an unusable one gives an empty pointer. Other exceptions, such as too large
 * or not regular, reach the caller.
 */
#include "engine/sound/sample_loader.h"

#include <allegro.h>

#include "engine/core/exception.h"
#include "engine/resources/memory_packfile.h"
#include "engine/resources/resource.h"
#include "engine/sound/wav_walk.h"

namespace orvel {

namespace {

void DestroySample(SAMPLE* sample) {
    if (sample != nullptr) {
        destroy_sample(sample);
    }
}

}  // namespace

SampleDataPtr LoadWavFromMemory(const std::vector<char>& bytes) {
    if (!IsSoundWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        return SampleDataPtr();
    }
    const MemoryPackfile file(bytes);
    if (file.Get() == nullptr) {
        return SampleDataPtr();
    }
    // Runs only on bytes IsSoundWav accepted; the packfile reads from `bytes`, which outlive it
    // here.
    SAMPLE* sample = load_wav_pf(file.Get());
    if (sample == nullptr) {
        return SampleDataPtr();
    }
    return SampleDataPtr(sample, DestroySample);
}

SampleDataPtr LoadSampleResource(const std::string& name) {
    AccessInterfacePtr access;
    try {
        access = LoadDatafileObject(name);
    } catch (const ExceptionFileNotFound&) {
        return SampleDataPtr();
    }
    if (access->object) {
        // A plain data object is refused rather than tried as WAV.
        if (access->object->type != DAT_SAMPLE || access->object->dat == nullptr) {
            return SampleDataPtr();
        }
        // The sample lives inside the datafile object: share its ownership.
        return SampleDataPtr(access->object, static_cast<SAMPLE*>(access->object->dat));
    }
    return LoadWavFromMemory(access->bytes);
}

}  // namespace orvel

/*
 * Streams the mixer through one OpenAL source and a small set of recycled buffers. open() creates
 * the device, context, source and buffers on the calling thread, then lets go of the context so
 * that run() can make it current on its own thread. That loop refills played buffers until
 * shutdown() clears the flag and joins; the destructor frees the OpenAL objects only after that.
 */
#include "platform/audio/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace velkora {

struct OpenAlOutput::Al {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    ALuint buffers[BUFFERS] = {};

    // Also cleans up after an open() that failed halfway, hence the test on each handle. The
    // context must be current for the source and buffer calls, and is destroyed before its device
    // is closed.
    ~Al() {
        if (context) {
            alcMakeContextCurrent(context);
            if (source) {
                alSourceStop(source);
                // Detaches the queued buffers, since OpenAL refuses to delete a buffer that a
                // source still uses.
                alSourcei(source, AL_BUFFER, 0);
                alDeleteSources(1, &source);
            }
            if (buffers[0]) alDeleteBuffers(BUFFERS, buffers);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

std::unique_ptr<OpenAlOutput> OpenAlOutput::open(Mixer& mixer, std::string* error) {
    auto al = std::make_unique<Al>();
    al->device = alcOpenDevice(nullptr);
    if (!al->device) {
        if (error) *error = "Son désactivé : aucune sortie audio disponible.";
        return nullptr;
    }
    const ALCint attrs[] = {ALC_FREQUENCY, mixer.rate(), 0};
    al->context = alcCreateContext(al->device, attrs);
    if (!al->context || !alcMakeContextCurrent(al->context)) {
        if (error) *error = "Son désactivé : aucune sortie audio disponible.";
        return nullptr;
    }
    alGenSources(1, &al->source);
    alGenBuffers(BUFFERS, al->buffers);
    if (alGetError() != AL_NO_ERROR) {
        if (error) *error = "Son désactivé : la sortie audio refuse le flux.";
        return nullptr;
    }
    alSourcei(al->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(al->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alcMakeContextCurrent(nullptr); // the output thread takes the context
    return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(mixer, std::move(al)));
}

OpenAlOutput::OpenAlOutput(Mixer& mixer, std::unique_ptr<Al> al) : mixer_(mixer), al_(std::move(al)) {
    // Started in the body, once al_ and running_ are set, because run() reads both.
    thread_ = std::thread([this] { run(); });
}

OpenAlOutput::~OpenAlOutput() {
    // The thread keeps the context current while it runs, so it must end before al_ is released.
    shutdown();
    al_.reset();
}

void OpenAlOutput::shutdown() {
    running_ = false;
    // After the first join the thread is no longer joinable, so a second call does nothing.
    if (thread_.joinable()) thread_.join();
}

void OpenAlOutput::run() {
    alcMakeContextCurrent(al_->context);
    std::vector<float> mixed(BLOCK);
    std::vector<short> pcm(BLOCK);
    auto fill = [&](ALuint buffer) {
        mixer_.mix(mixed.data(), BLOCK);
        for (int i = 0; i < BLOCK; ++i)
            pcm[static_cast<std::size_t>(i)] = static_cast<short>(
                std::lround(std::clamp(mixed[static_cast<std::size_t>(i)], -1.0f, 1.0f) * 32767.0f));
        alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), BLOCK * static_cast<ALsizei>(sizeof(short)),
                     mixer_.rate());
        alSourceQueueBuffers(al_->source, 1, &buffer);
    };
    // Queues 4 x 512 = 2048 frames, about 46 ms at 44.1 kHz, before playback starts.
    for (ALuint b : al_->buffers)
        fill(b);
    alSourcePlay(al_->source);
    while (running_) {
        ALint done = 0;
        alGetSourcei(al_->source, AL_BUFFERS_PROCESSED, &done);
        while (done-- > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(al_->source, 1, &b);
            fill(b);
        }
        ALint state = AL_PLAYING;
        alGetSourcei(al_->source, AL_SOURCE_STATE, &state);
        // A source that has used up its queue stops, and queueing more buffers does not restart
        // it.
        if (state != AL_PLAYING) alSourcePlay(al_->source); // after an underrun
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    alSourceStop(al_->source);
    alcMakeContextCurrent(nullptr);
}

} // namespace velkora

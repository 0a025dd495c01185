#include "audio/tonalink_openal/device.h"

#include <AL/alext.h>
#include <AL/efx.h>

namespace tonalink_openal {

std::unique_ptr<Device> Device::OpenDefault() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return nullptr;
    // No effect sends: nothing is routed to effects, and each send costs every voice memory.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<Device>(new Device(device, context));
}

Device::Device(ALCdevice* device, ALCcontext* context) : m_device(device), m_context(context) {
    m_canReportDisconnect = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    if (rate > 0) m_sampleRate = rate;
    // Distances follow the sound's own minimum distance; each source sets its model values.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
}

Device::~Device() {
    if (alcGetCurrentContext() == m_context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
}

bool Device::IsLost() const {
    if (!m_canReportDisconnect) return false;
    ALCint connected = 1;
    alcGetIntegerv(m_device, ALC_CONNECTED, 1, &connected);
    return connected == 0;
}

}  // namespace tonalink_openal

#include "audio/tonalink_openal/device.h"

#include <AL/alext.h>
#include <AL/efx.h>

namespace tonalink_openal {

std::unique_ptr<Device> Device::Open(int sampleRate) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return nullptr;
    // No effect sends: nothing is routed to effects, and each send costs every voice memory.
    // A device opened again keeps the first one's rate, which the synthesizer renders at.
    ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0, 0, 0};
    if (sampleRate > 0) {
        attributes[2] = ALC_FREQUENCY;
        attributes[3] = sampleRate;
    }
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr) {
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<Device>(new Device(device, context));
}

std::unique_ptr<Device> Device::OpenDefault() {
    auto device = Open(0);
    if (!device || !device->MakeCurrent()) return nullptr;
    return device;
}

std::unique_ptr<Device> Device::Reopen(int sampleRate) { return Open(sampleRate); }

Device::Device(ALCdevice* device, ALCcontext* context) : m_device(device), m_context(context) {
    m_canReportDisconnect = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    if (rate > 0) m_sampleRate = rate;
}

bool Device::MakeCurrent() {
    if (alcMakeContextCurrent(m_context) == ALC_FALSE) return false;
    // Distances follow the sound's own minimum distance; each source sets its model values.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return true;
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
